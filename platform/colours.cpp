/*
 * Changes only the Button role in a copy of the application palette; other colours stay.
 */
#include "platform/colours.h"

#include <QApplication>
#include <QPalette>

namespace platform {

void install_button_face()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, button_face.color());
    QApplication::setPalette(palette);
}

}  // namespace platform
