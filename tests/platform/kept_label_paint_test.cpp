// Labels painting pictures of themselves kept from an earlier run: the same pixels as their own
// paint, a picture only where it still matches the label, and the file only when it is whole.
#include "platform/widgets/fonts.h"
#include "platform/widgets/kept_label_paint.h"
#include "platform/widgets/kept_pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Every Labels and both label tests use this one name, so a test can open, move, damage or copy
// exactly the file that a KeptLabelPaint reads and writes.
const QString file_name = QStringLiteral("labels.pictures");

// Everything that decides how one label looks. The tests copy a case, alter one property and build
// a new window from it.
struct LabelCase {
    const char* name;
    QString text;
    QFont font;
    QColor text_colour;
    QColor background;
    Qt::Alignment alignment;
    QRect place;
    bool raised = false;
};

// Returns fresh cases on each call, so a caller may alter its copy. The places lie inside the 330
// by 130 window and do not overlap. Index 1, "program", is the one the tests alter, and the only
// raised one, so clearing its frame does change it.
std::vector<LabelCase> cases()
{
    QFont arial(QStringLiteral("Arial"), 12);
    return {
        {"title", QStringLiteral("医院信息系统"), platform::song_ti(20, false, true), QColor(128, 0, 128),
         QColor(192, 192, 192), Qt::AlignCenter, QRect(10, 8, 202, 35)},
        {"program", QStringLiteral("病历阅读"), platform::song_ti(24, true), QColor(0, 0, 128), QColor(192, 192, 192),
         Qt::AlignCenter, QRect(10, 50, 306, 39), true},
        {"version", QStringLiteral("版 本"), arial, QColor(0, 0, 128), QColor(212, 208, 200),
         Qt::AlignLeft | Qt::AlignVCenter, QRect(10, 96, 46, 16)},
        {"date", QStringLiteral("2001年5月9日 v1.0"), platform::song_ti(12), QColor(0, 128, 0), QColor(192, 192, 192),
         Qt::AlignRight | Qt::AlignVCenter, QRect(60, 96, 160, 20)},
    };
}

// A window of labels, watched by a KeptLabelPaint reading and writing `folder`'s file.
struct Labels {
    // Members are destroyed in reverse order, so `kept` goes before the window, and the labels,
    // being the window's children, go with the window. The watcher thus never outlives the labels
    // it watches.
    QWidget window;
    std::unique_ptr<platform::KeptLabelPaint> kept;
    // Not owned. A label has the same index here as its case has in `made`.
    std::vector<QLabel*> labels;

    Labels(const QString& folder, const std::vector<LabelCase>& made, const QString& run_key = QStringLiteral("1"))
    {
        window.resize(330, 130);
        window.setAutoFillBackground(true);
        kept = std::make_unique<platform::KeptLabelPaint>(folder, file_name, run_key);
        for (const LabelCase& c : made) {
            auto* label = new QLabel(c.text, &window);
            label->setObjectName(QString::fromLatin1(c.name));
            label->setGeometry(c.place);
            label->setFont(c.font);
            label->setAlignment(c.alignment);
            // A child widget does not fill its background by default; without this the case's
            // background colour would not show, and changing it would alter no pixel.
            label->setAutoFillBackground(true);
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, c.text_colour);
            p.setColor(QPalette::Window, c.background);
            label->setPalette(p);
            if (c.raised) {
                label->setFrameStyle(QFrame::Panel | QFrame::Raised);
                label->setLineWidth(2);
            }
            // Called last, when the label's text, font, colours and frame already have their final
            // values.
            kept->watch(label);
            labels.push_back(label);
        }
    }
    // Paints the window and its child labels without showing them. The tests call this before
    // from_pictures() or keep(), which depend on a paint having taken place.
    QImage painted() { return window.grab().toImage(); }
    // Each label whose picture was used adds 1, so 4 means all of them and 0 means that each
    // painted itself.
    int from_pictures() const
    {
        int n = 0;
        for (const QLabel* label : labels)
            n += kept->painted_from_picture(label);
        return n;
    }
};

// The window as its labels paint themselves, nothing kept.
QImage own_paint(const std::vector<LabelCase>& made)
{
    QTemporaryDir nothing_kept;
    Labels own(nothing_kept.path(), made);
    const QImage image = own.painted();
    EXPECT_EQ(own.from_pictures(), 0);
    return image;
}

}  // namespace

// Each Labels stands for one run of the program over the same folder: the first fills the file,
// the second paints from it, then come runs with one label altered, and finally a pair in which
// the altered label is itself kept.
TEST(KeptLabelPaint, PicturesPaintWhatTheLabelsPaintAndOnlyWhileTheyMatch)
{
    QTemporaryDir folder;
    const QImage own = own_paint(cases());
    {
        Labels first(folder.path(), cases());
        EXPECT_EQ(first.painted(), own);
        EXPECT_EQ(first.from_pictures(), 0) << "nothing kept yet";
        ASSERT_TRUE(first.kept->keep());
    }
    const QString file = folder.filePath(file_name);
    ASSERT_TRUE(QFileInfo::exists(file));
#ifndef _WIN32
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0)
        << "the owner's alone";
#endif
    {
        Labels second(folder.path(), cases());
        EXPECT_EQ(second.painted(), own) << "the kept pictures draw the labels' own pixels";
        EXPECT_EQ(second.from_pictures(), int(cases().size()));
        // With the file out of the way, any write by keep() would show as a new file under the old
        // name. It is moved back afterwards because the runs below read it.
        ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".aside")));
        EXPECT_TRUE(second.kept->keep());
        EXPECT_FALSE(QFileInfo::exists(file)) << "nothing new, nothing written";
        ASSERT_TRUE(QFile::rename(file + QStringLiteral(".aside"), file));
    }

    // Each change of what a label shows sends that label, and it alone, back to its own paint.
    const std::vector<std::pair<const char*, std::function<void(LabelCase&)>>> changes = {
        {"text", [](LabelCase& c) { c.text = QStringLiteral("病历阅读 2"); }},
        {"colour", [](LabelCase& c) { c.text_colour = QColor(255, 0, 0); }},
        {"background", [](LabelCase& c) { c.background = QColor(255, 255, 255); }},
        {"font", [](LabelCase& c) { c.font = platform::song_ti(24, false); }},
        {"alignment", [](LabelCase& c) { c.alignment = Qt::AlignLeft | Qt::AlignVCenter; }},
        {"size", [](LabelCase& c) { c.place.setWidth(c.place.width() - 40); }},
        {"frame", [](LabelCase& c) { c.raised = false; }},
    };
    // None of these runs calls keep(), so the file still holds the first run's pictures and each
    // change is judged against the same state.
    for (const auto& [what, change] : changes) {
        std::vector<LabelCase> changed = cases();
        change(changed[1]);
        Labels again(folder.path(), changed);
        // The reference is painted anew from the altered cases, since `own` shows only the
        // unaltered ones.
        EXPECT_EQ(again.painted(), own_paint(changed)) << what;
        EXPECT_FALSE(again.kept->painted_from_picture(again.labels[1])) << what;
        EXPECT_EQ(again.from_pictures(), int(cases().size()) - 1) << what;
    }

    // A change kept, the next run paints it from its picture.
    std::vector<LabelCase> changed = cases();
    changed[1].text = QStringLiteral("病历");
    {
        Labels changed_once(folder.path(), changed);
        changed_once.painted();
        EXPECT_TRUE(changed_once.kept->keep());
    }
    Labels changed_twice(folder.path(), changed);
    EXPECT_EQ(changed_twice.painted(), own_paint(changed));
    // All four must come from pictures: the rewrite has to hold the new picture of label 1 and
    // still have the three that did not change.
    EXPECT_EQ(changed_twice.from_pictures(), int(cases().size()));
}

// One good file is made once, then each variant of its bytes goes through two runs: the first must
// ignore it and write a whole file, the second must paint from that file.
TEST(KeptLabelPaint, ADamagedOrForeignFileIsIgnoredAndWrittenAnew)
{
    QTemporaryDir source;
    QByteArray good;
    {
        Labels first(source.path(), cases());
        first.painted();
        ASSERT_TRUE(first.kept->keep());
        QFile file(source.filePath(file_name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        good = file.readAll();
    }
    const QImage own = own_paint(cases());
    const std::vector<std::pair<const char*, std::function<QByteArray()>>> files = {
        {"empty", [] { return QByteArray(); }},
        {"cut short", [&] { return good.left(good.size() / 2); }},
        {"one pixel byte changed",
         [&] {
             // Works on a copy, so `good` stays intact for the later variants. XOR with a non-zero
             // value changes the byte whatever it was, and the length stays the same.
             QByteArray b = good;
             b[b.size() - 100] ^= 0x01;
             return b;
         }},
        {"its checksum changed",
         [&] {
             QByteArray b = good;
             b[b.size() - 1] ^= 0x40;
             return b;
         }},
        {"a byte more", [&] { return good + '\0'; }},
        {"another file", [] { return QByteArray("[DataBase]\r\ndbms=ODBC\r\n"); }},
        {"a mark of another layout",
         [&] {
             QByteArray b = good;
             b[7] = '2';
             return b;
         }},
    };
    for (const auto& [what, bytes] : files) {
        // A folder for each variant, so a file rewritten for one cannot serve the next.
        QTemporaryDir folder;
        QFile file(folder.filePath(file_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes());
        // Closing flushes the bytes to disk before Labels looks for the file.
        file.close();
        {
            Labels damaged(folder.path(), cases());
            EXPECT_EQ(damaged.painted(), own) << what;
            EXPECT_EQ(damaged.from_pictures(), 0) << what;
            EXPECT_TRUE(damaged.kept->keep()) << what;
        }
        Labels after(folder.path(), cases());
        EXPECT_EQ(after.painted(), own) << what;
        EXPECT_EQ(after.from_pictures(), int(cases().size())) << what << ": written whole again";
    }

    // Pictures kept for another run (another version of the program) are not used.
    QTemporaryDir folder;
    // The copy is undamaged and was written under run key "1"; only the key "2" below sets this
    // run apart.
    QFile::copy(source.filePath(file_name), folder.filePath(file_name));
    Labels other_run(folder.path(), cases(), QStringLiteral("2"));
    EXPECT_EQ(other_run.painted(), own);
    EXPECT_EQ(other_run.from_pictures(), 0);
}

TEST(KeptPictures, ReadBackAsWrittenWithTheirScale)
{
    QImage red(3, 2, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    QImage half(4, 4, QImage::Format_RGB32);
    half.fill(QColor(0, 0, 128));
    // One odd pixel off the diagonal: if rows and columns were swapped, (1, 2) would read back as
    // the fill colour.
    half.setPixelColor(1, 2, QColor(1, 2, 3));
    half.setDevicePixelRatio(2);
    const QByteArray bytes = platform::kept_pictures_bytes(QStringLiteral("run"),
                                                           {{QStringLiteral("a"), red}, {QStringLiteral("键"), half}});
    const auto read = platform::read_kept_pictures(bytes, QStringLiteral("run"));
    // Stops the test here if nothing was read, as the lines below dereference the result; the size
    // check guards the indexing in the same way.
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].key, QStringLiteral("a"));
    EXPECT_EQ((*read)[0].image, red);
    EXPECT_EQ((*read)[1].key, QStringLiteral("键"));
    // Checked by itself because comparing two QImages does not take their scale into account.
    EXPECT_EQ((*read)[1].image.devicePixelRatio(), 2.0);
    EXPECT_EQ((*read)[1].image.pixelColor(1, 2), QColor(1, 2, 3));
    // QImage's comparison also requires equal formats, so the image is brought back to RGB32
    // first; the test thereby leaves open which format the reader returns.
    EXPECT_EQ((*read)[1].image.convertToFormat(QImage::Format_RGB32), half);
    // The same intact bytes under another run key give no result at all, not an empty list.
    EXPECT_FALSE(platform::read_kept_pictures(bytes, QStringLiteral("other run")));
}
