#include "app/mr_application.h"

#include "app/mr_events.h"

#include "platform/gbk.h"
#include "platform/gbk_literal.h"
#include "platform/message_box.h"

#include <QTimer>
#include <cstdio>
#include <exception>

mr_application::mr_application(int& argc, char** argv) : QApplication(argc, argv) {}

bool mr_application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        system_error(error.what());
        return false;
    } catch (...) {
        system_error("未知的运行时错误");
        return false;
    }
}

void mr_application::system_error(const std::string& what)
{
    mr_systemerror();
    if (ended_by_system_error_)
        return;
    ended_by_system_error_ = true;
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(stderr);
    platform::message_box(platform::gbk_text(u"系统错误"), platform::to_text(QString::fromStdString(what)),
                          platform::MessageIcon::stop);
    closeAllWindows();
    // Ends the main event loop if it runs; queued so that it also ends one that starts later.
    QCoreApplication::exit(1);
    QTimer::singleShot(0, this, [] { QCoreApplication::exit(1); });
}
