#pragma once
// The 3D lowered edge of a box sunk into the silver window, as the widget's picture shows it:
// grey then black at the top and left, white then silver at the bottom and right.

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace test_support {

inline void expect_lowered_edge(const QImage& image)
{
    const int w = image.width(), h = image.height();
    EXPECT_EQ(image.pixelColor(w / 2, 0), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(0, h / 2), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(w / 2, 1), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(1, h / 2), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(w / 2, h - 1), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(w - 1, h / 2), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(w / 2, h - 2), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(w - 2, h / 2), QColor(192, 192, 192));
}

}  // namespace test_support
