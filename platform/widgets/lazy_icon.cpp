/*
 * An icon engine that holds file names with their sizes and passes drawing on to an inner QIcon,
 * built by read() at the first call that needs it. availableSizes() answers from the given list
 * and leaves the files alone, while actualSize() and the drawing methods build the inner icon.
 */
#include "platform/widgets/lazy_icon.h"

#include <QIconEngine>
#include <optional>

namespace platform {

namespace {

class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::vector<std::pair<QString, QSize>> files) : files_(std::move(files)) {}

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto& file : files_)
            sizes.append(file.second);
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return read().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return read().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        read().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // The copy takes the inner icon along if it is already built, so a copied engine does not add
    // the files again.
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("quorlin-lazy"); }
    // `size` in device pixels, as QIcon asks.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // QIcon::pixmap wants logical pixels and applies the scale itself: 64 device pixels at
        // scale 2 are asked for as 32.
        return read().pixmap(size / scale, scale, mode, state);
    }

private:
    // Every size at once, the first time any is needed: a window system that takes the icon
    // takes all its sizes.
    const QIcon& read()
    {
        if (!icon_) {
            // Set before the loop, so even an empty list of files counts as read.
            icon_.emplace();
            for (const auto& [name, size] : files_)
                icon_->addFile(name, size);
        }
        return *icon_;
    }

    std::vector<std::pair<QString, QSize>> files_;
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon lazy_icon(std::vector<std::pair<QString, QSize>> files)
{
    return QIcon(new LazyIconEngine(std::move(files)));
}

}  // namespace platform
