// An icon whose picture files are read when a size is first asked for.
#include "platform/widgets/lazy_icon.h"

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LazyIcon, KnowsItsSizesBeforeReadingAndReadsAtTheFirstPixmap)
{
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.png"));
    const QString large = folder.filePath(QStringLiteral("large.png"));
    const QIcon icon = platform::lazy_icon({{small, QSize(16, 16)}, {large, QSize(256, 256)}});
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(256, 256)}));

    // The files are made only now: an icon that read them when it was made would be empty.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(small));
    QImage blue(256, 256, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(large));

    const QPixmap sixteen = icon.pixmap(QSize(16, 16));
    ASSERT_EQ(sixteen.size(), QSize(16, 16));
    EXPECT_EQ(sixteen.toImage().pixelColor(8, 8), QColor(255, 0, 0));
    const QPixmap big = icon.pixmap(QSize(256, 256));
    ASSERT_EQ(big.size(), QSize(256, 256));
    EXPECT_EQ(big.toImage().pixelColor(100, 100), QColor(0, 0, 255));
    EXPECT_EQ(icon.pixmap(QSize(32, 32), 2.0).toImage().pixelColor(30, 30), QColor(0, 0, 255))
        << "a screen of twice the pixels takes the large picture";
}
