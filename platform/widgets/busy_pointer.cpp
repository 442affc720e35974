#include "platform/widgets/busy_pointer.h"

#include "platform/core/waiting.h"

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

void show_waits_with_busy_pointer()
{
    // Qt keeps override pointers as a stack, so waits inside a handler's wait nest.
    show_waits_with([](bool waiting) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        if (waiting)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    });
}

}  // namespace platform
