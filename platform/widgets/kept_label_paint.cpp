/*
 * Spares watched labels their own drawing by painting them from pictures saved by an earlier run.
 * The first paint of a watched label makes eventFilter() read the file; a paint whose
 * label_paint_key() matches a picture is then answered with that picture, and otherwise the label
 * draws itself. The outcome is left in last_paint, from which keep() decides whether to write and
 * which labels to grab anew. So watch() must come before the paints that count, and keep() after
 * them.
 */
#include "platform/widgets/kept_label_paint.h"

#include "platform/core/private_folder.h"
#include "platform/widgets/kept_pictures.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QStyle>
#include <algorithm>

namespace platform {

namespace {

// Far more than a window's labels ever take; a larger file is not ours.
constexpr qint64 largest_file = 64 << 20;

// A control character that ordinary texts and font names do not hold, so the parts "ab", "c" and
// "a", "bc" join to different keys.
const QChar separator(0x1f);

}  // namespace

// Whatever changes how a watched label looks has to be part of this key, or an outdated picture
// would be shown. A label that grows from 120 to 130 pixels wide gets another key and so draws
// itself again.
QString label_paint_key(const QLabel& label)
{
    QStringList parts = {label.objectName(),
                         QString::fromLatin1(label.metaObject()->className()),
                         label.text(),
                         label.font().toString(),
                         label.font().families().join(QLatin1Char(',')),
                         QString::number(label.alignment().toInt()),
                         QString::number(label.frameStyle()),
                         QString::number(label.lineWidth()),
                         QString::number(label.midLineWidth()),
                         QString::number(label.margin()),
                         QString::number(label.indent()),
                         QString::number(label.wordWrap()),
                         QString::number(label.textFormat()),
                         QString::number(label.width()),
                         QString::number(label.height()),
                         QString::number(label.devicePixelRatioF()),
                         QString::number(label.logicalDpiX()),
                         QString::number(label.logicalDpiY()),
                         QString::number(label.layoutDirection()),
                         QString::number(label.isEnabled())};
    // The colours of the group in use (it follows the window's state), not the group's name: a
    // window that is active at its paint and inactive when its picture is taken draws the same
    // where the two groups' colours are the same.
    const QPalette& palette = label.palette();
    const QPalette::ColorGroup group = palette.currentColorGroup();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        parts.append(QString::number(palette.color(group, QPalette::ColorRole(role)).rgba(), 16));
    return parts.join(separator);
}

KeptLabelPaint::KeptLabelPaint(QString folder, QString name, QString run_key)
    : folder_(std::move(folder)), name_(std::move(name)), run_key_(std::move(run_key))
{
}

KeptLabelPaint::~KeptLabelPaint() = default;

// Null, already watched and non-filling labels are passed over. A picture covers the label's whole
// rectangle, and the key records nothing of what lies behind a label that does not fill its own
// background.
void KeptLabelPaint::watch(QLabel* label)
{
    if (!label || !label->autoFillBackground() || find(label))
        return;
    watched_.push_back({label});
    label->installEventFilter(this);
}

// False also for a label that is not watched or has not been painted yet.
bool KeptLabelPaint::painted_from_picture(const QLabel* label) const
{
    for (const Watched& w : watched_) {
        if (w.label == label)
            return w.last_paint == Watched::from_picture;
    }
    return false;
}

KeptLabelPaint::Watched* KeptLabelPaint::find(const QObject* label)
{
    for (Watched& w : watched_) {
        if (w.label == label)
            return &w;
    }
    return nullptr;
}

const KeptPicture* KeptLabelPaint::picture_for(const QString& key) const
{
    for (const KeptPicture& picture : pictures_) {
        if (picture.key == key)
            return &picture;
    }
    return nullptr;
}

// Covers what the labels' own keys cannot see. It is computed afresh at the read and again in
// keep(), so font substitutes, style and application font should be settled before the first
// watched paint; otherwise the file is written under another key than the next run's first paint
// asks for.
QString KeptLabelPaint::full_run_key() const
{
    // Installing or removing a face can change what a font draws with; the list of families
    // (read anyway at a process's first text) tells.
    QCryptographicHash families(QCryptographicHash::Sha256);
    for (const QString& family : QFontDatabase::families()) {
        families.addData(family.toUtf8());
        // The newline ends each name, so that "ab" followed by "c" does not hash like "a" followed
        // by "bc".
        families.addData(QByteArrayView("\n"));
    }
    QStringList substitutes;
    for (const QString& family : QFont::substitutions())
        substitutes.append(family + QLatin1Char('=') + QFont::substitutes(family).join(QLatin1Char(',')));
    return QStringList{run_key_,
                       QString::fromLatin1(qVersion()),
                       QGuiApplication::platformName(),
                       QApplication::style()->name(),
                       QGuiApplication::font().toString(),
                       substitutes.join(u';'),
                       QString::fromLatin1(families.result().toHex())}
        .join(separator);
}

bool KeptLabelPaint::eventFilter(QObject* watched, QEvent* event)
{
    // grab() in keep() sends the label a paint event of its own. Letting it through untouched
    // makes the label really draw itself and leaves last_paint as the screen's paint set it.
    if (event->type() != QEvent::Paint || grabbing_)
        return false;
    Watched* w = find(watched);
    if (!w || !w->label)
        return false;
    if (!read_) {
        // Set before the attempt, so a missing or refused file is tried once and not again at
        // every paint.
        read_ = true;
        const PrivateFolder folder(folder_);
        QFile file(folder.file_path(name_));
        if (folder.trusted() && file.open(QIODevice::ReadOnly) && file.size() <= largest_file)
            bytes_ = file.readAll();
        // Bytes that yield no pictures for this run key are dropped, and every label then draws
        // itself.
        if (auto pictures = read_kept_pictures(bytes_, full_run_key()))
            pictures_ = std::move(*pictures);
        else
            bytes_.clear();
    }
    if (const KeptPicture* picture = picture_for(label_paint_key(*w->label))) {
        // The label's background is filled already; the picture covers it whole.
        QPainter painter(w->label);
        painter.drawImage(QPoint(0, 0), picture->image);
        w->last_paint = Watched::from_picture;
        // Returning true ends the event here: the label's own paintEvent does not run.
        return true;
    }
    w->last_paint = Watched::by_itself;
    return false;
}

bool KeptLabelPaint::keep()
{
    const bool anything_new = std::any_of(watched_.begin(), watched_.end(), [](const Watched& w) {
        return w.label && w.last_paint == Watched::by_itself;
    });
    // When every painted label came from its picture, the file already holds what is needed and is
    // left alone.
    if (!anything_new)
        return true;
    std::vector<KeptPicture> pictures;
    for (const Watched& w : watched_) {
        // The file is rewritten whole from this run's labels. With A painted from its picture, B
        // by itself and C unpainted, A's picture is copied, B is grabbed, and an older picture of
        // C is not carried over.
        if (!w.label || w.last_paint == Watched::unpainted)
            continue;
        const QString key = label_paint_key(*w.label);
        // The key is taken now, not at the paint: a label changed since it was drawn from its
        // picture finds none under the new key and is grabbed instead.
        if (const KeptPicture* kept = picture_for(key); kept && w.last_paint == Watched::from_picture) {
            pictures.push_back(*kept);
            continue;
        }
        grabbing_ = true;
        const QPixmap own = w.label->grab();
        grabbing_ = false;
        pictures.push_back({key, own.toImage()});
    }
    const QByteArray bytes = kept_pictures_bytes(full_run_key(), pictures);
    const PrivateFolder folder(folder_);
    if (!folder.trusted())
        return false;
    QSaveFile file(folder.file_path(name_));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Only the owner may read or write the file, set before any content goes in.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile writes to a temporary file and replaces the old one at commit(). After a short
    // write commit() is not reached, so the previous file stays as it was and the caller gets
    // false.
    return file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace platform
