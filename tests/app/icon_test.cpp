// The program's icon, at every size it ships (the desktop's PNGs, the Windows .ico): each the size
// it claims, drawn in the program's navy, and nowhere a red mark (an emblem whose use is
// restricted by law would keep the program off a hospital's machines).
#include <QImage>
#include <QImageReader>
#include <QString>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Colours {
    int navy = 0;  // pixels of the program's navy blue
    int red = 0;  // pixels where red stands out over green and blue
};

Colours colours_of(const QImage& image)
{
    Colours c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.alpha() < 128)
                continue;
            if (p.red() < 40 && p.green() < 40 && p.blue() > 100)
                ++c.navy;
            if (p.red() > 120 && p.red() > p.green() + 60 && p.red() > p.blue() + 60)
                ++c.red;
        }
    return c;
}

const QString resources = QStringLiteral(QUORLIN_SOURCE_DIR "/app/resources/");

}  // namespace

TEST(app_icon, every_size_is_the_record_sheet_in_navy_without_red)
{
    std::vector<std::pair<QString, QImage>> images;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("quorlin-%1.png").arg(size);
        const QImage image(resources + name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size)) << name.toStdString();
        images.emplace_back(name, image);
    }
    QImageReader ico(resources + QStringLiteral("quorlin.ico"));
    std::vector<int> ico_sizes;
    for (int i = 0; i < ico.imageCount(); ++i) {
        ico.jumpToImage(i);
        const QImage image = ico.read();
        ASSERT_FALSE(image.isNull()) << "quorlin.ico #" << i << ": " << ico.errorString().toStdString();
        ico_sizes.push_back(image.width());
        images.emplace_back(QStringLiteral("quorlin.ico %1").arg(image.width()), image);
    }
    EXPECT_EQ(ico_sizes, (std::vector<int>{16, 32, 48}));
    for (const auto& [name, image] : images) {
        const Colours c = colours_of(image.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(c.red, 0) << name.toStdString();
        EXPECT_GE(c.navy, image.width()) << name.toStdString() << ": the lens in navy";
    }
}

TEST(app_icon, the_splash_emblem_is_the_same_sheet_without_red)
{
    const QImage image(resources + QStringLiteral("appsymb.bmp"), "BMP");
    ASSERT_FALSE(image.isNull());
    const Colours c = colours_of(image.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(c.red, 0);
    EXPECT_GE(c.navy, image.width()) << "the lens in navy";
}
