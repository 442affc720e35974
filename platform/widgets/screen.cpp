/*
 * Converts between the screen's pixels and layout units to centre and place windows. The centring
 * works in units throughout, and pixels return only when the window is moved.
 */
#include "platform/widgets/screen.h"

#include "platform/core/units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

std::optional<QSize> screen_size()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QSize size = screen->size();
    // A width or height of zero or less counts as no screen, so callers never centre on an empty
    // area.
    if (size.isEmpty())
        return std::nullopt;
    return size;
}

std::optional<QPoint> centred_units(QSize window_units)
{
    const auto screen = screen_size();
    if (!screen)
        return std::nullopt;
    return centred_units(*screen, window_units);
}

// A window 3501 units wide on a screen of 3000 gives -501 / 2 = -250.
QPoint centred_units(QSize screen_pixels, QSize window_units)
{
    // Half the difference, truncated toward zero (integer division does so for negatives too).
    return QPoint((x_units(screen_pixels.width()) - window_units.width()) / 2,
                  (y_units(screen_pixels.height()) - window_units.height()) / 2);
}

void move_to_units(QWidget& window, QPoint units)
{
    window.move(x_pixels(units.x()), y_pixels(units.y()));
}

}  // namespace platform
