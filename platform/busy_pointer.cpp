#include "platform/busy_pointer.h"

#include <QApplication>
#include <QCursor>

namespace platform {

BusyPointer::BusyPointer()
{
    // Without a window system (a tool, a test of the database layer) there is no pointer.
    active_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (active_)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
    release();
}

void BusyPointer::release()
{
    if (active_) {
        QApplication::restoreOverrideCursor();
        active_ = false;
    }
}

}  // namespace platform
