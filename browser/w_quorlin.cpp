#include "browser/w_quorlin.h"

#include "platform/units.h"

w_quorlin::w_quorlin(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("w_quorlin"));
    setWindowTitle(QStringLiteral("病历阅读"));
    resize(platform::x_pixels(2953), platform::y_pixels(1920));
}
