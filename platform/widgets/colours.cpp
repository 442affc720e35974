/*
 * Copies the application palette, changes only its Button role and sets the copy application-wide.
 */
#include "platform/widgets/colours.h"

#include <QApplication>
#include <QPalette>

namespace platform {

void install_button_face()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, qcolor(button_face));
    QApplication::setPalette(palette);
}

}  // namespace platform
