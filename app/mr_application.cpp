#include "app/mr_application.h"

#include "app/mr_events.h"

#include "platform/core/gbk.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/large_blocks.h"
#include "platform/widgets/lazy_icon.h"
#include "platform/widgets/message_box.h"

#include <QTimer>
#include <cstdio>
#include <exception>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void register_app_resources()
{
    Q_INIT_RESOURCE(app);
}

mr_application::mr_application(int& argc, char** argv) : QApplication(argc, argv)
{
    platform::give_back_large_blocks();  // before the first list is fetched
    // The record sheet of the desktop entry on every window (Windows takes it from the .exe).
    register_app_resources();
    std::vector<std::pair<QString, QSize>> files;
    for (int size : {16, 32, 48, 256})
        files.emplace_back(QStringLiteral(":/app/quorlin-%1.png").arg(size), QSize(size, size));
    setWindowIcon(platform::lazy_icon(std::move(files)));
}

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
