#pragma once
// Layout units to pixels by one rule for the system font at 96 dpi. Qt scales for the screen.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

constexpr int x_pixels(int units)
{
    return units * 7 / 32;
}
constexpr int y_pixels(int units)
{
    return units / 4;
}
constexpr int x_units(int pixels)
{
    return pixels * 32 / 7;
}
constexpr int y_units(int pixels)
{
    return pixels * 4;
}

inline QRect unit_rect(int x, int y, int width, int height)
{
    return QRect(x_pixels(x), y_pixels(y), x_pixels(width), y_pixels(height));
}

}  // namespace platform
