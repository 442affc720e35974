#pragma once
// The screen as the windows see it: its size in pixels, and centring a window laid out in
// layout units (platform/core/units.h).

#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

namespace platform {

// The primary screen's size in pixels; nullopt when there is no screen to ask.
std::optional<QSize> screen_size();

// Where a window of the given size in layout units stands centred on the screen, in layout
// units: (screen − window) / 2 on each axis, cut toward zero, so a window larger than the screen
// gets a negative place. nullopt when the screen's size cannot be read.
std::optional<QPoint> centred_units(QSize window_units);
// The same for a screen of the given size in pixels.
QPoint centred_units(QSize screen_pixels, QSize window_units);

// Moves a top-level widget to a place given in layout units.
void move_to_units(QWidget& window, QPoint units);

}  // namespace platform
