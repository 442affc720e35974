#pragma once
// The Qt application of `mr`. A run-time error (a C++ exception) that leaves an event handler
// reaches notify(), which runs the system-error handler and then ends the program: without its
// database connection every list would only show empty, which a reader would take for "no
// patients" or "no records". The user is told what failed first. The exit code is then 1.

#include <QApplication>
#include <string>

class mr_application : public QApplication {
    Q_OBJECT
public:
    mr_application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The system-error handler, then the end: what failed (UTF-8) goes to standard error and into
    // a message box "系统错误"; then every window closes (modal ones too, so a waiting caller
    // returns) and the event loop, once running or when it starts, ends with code 1.
    void system_error(const std::string& what);
    bool ended_by_system_error() const { return ended_by_system_error_; }

private:
    bool ended_by_system_error_ = false;
};
