#pragma once
// The named colours (platform/core/rgb.h) as Qt draws them, and the application's button face.

#include "platform/core/rgb.h"

#include <QColor>

namespace platform {

inline QColor qcolor(const Rgb& rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

// Makes silver the button face of the whole application (its palette's button colour).
void install_button_face();

}  // namespace platform
