#pragma once
// A private X server (Xvfb) for one test, on a display number the server picks itself
// (-displayfd), so tests and desktops on the same machine never meet. Stopped with the object.

#include <QProcess>
#include <QString>

namespace e2e {

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool running() const { return !name_.isEmpty(); }
    const QString& name() const { return name_; }  // ":N"
    const QString& error() const { return error_; }
    // The server dies at once (SIGKILL), as a dropped remote display does to its clients.
    void kill_server();

private:
    QProcess xvfb_;
    QString name_;
    QString error_;
};

}  // namespace e2e
