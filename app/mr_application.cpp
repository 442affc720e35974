#include "app/mr_application.h"

#include "app/mr_events.h"

#include <QTimer>
#include <exception>

mr_application::mr_application(int& argc, char** argv) : QApplication(argc, argv) {}

bool mr_application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        system_error();
        return false;
    }
}

void mr_application::system_error()
{
    mr_systemerror();
    if (ended_by_system_error_)
        return;
    ended_by_system_error_ = true;
    closeAllWindows();
    // Ends the main event loop if it runs; queued so that it also ends one that starts later.
    QCoreApplication::exit(1);
    QTimer::singleShot(0, this, [] { QCoreApplication::exit(1); });
}
