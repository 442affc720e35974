#include "tests/e2e/x_display.h"

#include <QDeadlineTimer>

namespace e2e {

XDisplay::XDisplay()
{
    // The display number arrives on standard output once the server accepts clients. -noreset:
    // by default the server resets whenever its last client leaves, as each xdotool call of a
    // test does before quorlin has connected; a client that connects during such a reset has its
    // connection dropped or never answered, and the program under test shows no window. A desktop
    // never resets under its user's programs either: its session holds the server.
    xvfb_.setProgram(QStringLiteral("Xvfb"));
    xvfb_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    xvfb_.start();
    if (!xvfb_.waitForStarted(10000)) {
        error_ = QStringLiteral("Xvfb did not start: ") + xvfb_.errorString();
        return;
    }
    QByteArray out;
    const QDeadlineTimer deadline(20000);
    while (!out.contains('\n') && !deadline.hasExpired() && xvfb_.state() == QProcess::Running) {
        xvfb_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        out += xvfb_.readAllStandardOutput();
    }
    bool number = false;
    const int display = out.trimmed().toInt(&number);
    if (!out.contains('\n') || !number) {
        error_ = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(xvfb_.readAllStandardError());
        return;
    }
    name_ = QStringLiteral(":") + QString::number(display);
}

void XDisplay::kill_server()
{
    xvfb_.kill();
    xvfb_.waitForFinished(10000);
}

XDisplay::~XDisplay()
{
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(10000)) {
            xvfb_.kill();
            xvfb_.waitForFinished(5000);
        }
    }
}

}  // namespace e2e
