/*
 * Drives one X display by starting xdotool for each action or question and reading what it prints.
 * Searches, focus, keys and clicks all go through run(), while pictures come from a separate
 * screenshot program and dark_share() measures them. The object keeps only the display's name, so
 * each query sees the windows as they are at that moment. key() and type() name no window: the
 * caller must first give the focus to the right one, through focus(), raise(), click() or
 * wait_for_new_window().
 */
#include "tests/e2e/desktop.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#ifndef QUORLIN_SCREENSHOT_PATH
#error "QUORLIN_SCREENSHOT_PATH: the path of quorlin-screenshot"
#endif

namespace e2e {

namespace {

// Changes a copy of the environment, so only the child process sees this display and the test's
// own DISPLAY stays as it was.
QProcessEnvironment with_display(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

}  // namespace

QString Desktop::run(const QStringList& arguments, int* exit_code) const
{
    QProcess p;
    p.setProcessEnvironment(with_display(display_));
    p.start(QStringLiteral("xdotool"), arguments);
    // Also false when xdotool cannot be started. The second wait reaps the killed process, and the
    // empty result reads as "no window" to the searches.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        if (exit_code)
            *exit_code = -1;
        return {};
    }
    if (exit_code)
        *exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList Desktop::windows(const QString& title) const
{
    // xdotool takes a regular expression; escaping and anchoring make it match the whole title, so
    // "Error" does not find "Error log".
    const QString pattern = QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$");
    return run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Desktop::wait_for_new_window(const QString& title, const std::set<QString>& known, int timeout_ms) const
{
    const QDeadlineTimer deadline(timeout_ms);
    // Looks once before testing the deadline, so even a time-out of 1 ms gets one real search.
    do {
        for (const QString& id : windows(title)) {
            // Skipping known ids finds a second window of the same title while the first is still
            // up.
            if (!known.count(id)) {
                focus(id);
                return id;
            }
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return {};
}

QString Desktop::wait_for_window_matching(const QString& pattern, int timeout_ms) const
{
    const QDeadlineTimer deadline(timeout_ms);
    do {
        const QStringList ids =
            run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            return ids.first();
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    return {};
}

QStringList Desktop::titles() const
{
    QStringList out;
    // The pattern "." needs one character, so windows without a title are left out.
    const QStringList ids =
        run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids)
        out << run({QStringLiteral("getwindowname"), id}).trimmed();
    return out;
}

void Desktop::focus(const QString& window) const
{
    run({QStringLiteral("windowfocus"), window});
    const QDeadlineTimer deadline(5000);
    // The focus may arrive later than the request, and keys sent too early would go elsewhere.
    // After 5 seconds it gives up without telling the caller.
    while (run({QStringLiteral("getwindowfocus")}).trimmed() != window && !deadline.hasExpired())
        QThread::msleep(50);
}

void Desktop::raise(const QString& window) const
{
    run({QStringLiteral("windowraise"), window});
    focus(window);
}

void Desktop::key(const QString& keys) const
{
    run({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), keys});
}

void Desktop::type(const QString& text) const
{
    run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void Desktop::click(const QString& window, int x, int y, int count) const
{
    focus(window);
    // One xdotool call moves and then clicks, with x and y counted from the window's corner;
    // repeats follow 80 ms apart, close enough for a double-click.
    run({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
         QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
         QStringLiteral("80"), QStringLiteral("1")});
}

bool Desktop::screenshot(const QString& file) const
{
    QProcess p;
    p.setProcessEnvironment(with_display(display_));
    p.start(QStringLiteral(QUORLIN_SCREENSHOT_PATH), {file});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace e2e

namespace e2e {

double Desktop::dark_share() const
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    QImage image;
    // -1 lies outside the range of shares, so a missing picture cannot pass for a bright screen.
    if (!screenshot(file) || !image.load(file) || image.isNull())
        return -1;
    // RGB32 stores one QRgb per pixel, which the cast of each scan line below relies on.
    image = image.convertToFormat(QImage::Format_RGB32);
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // qGray weighs red, green and blue 11:16:5 out of 32, so pure red gives 87 and is not
            // dark, while pure blue gives 39 and just counts.
            if (qGray(line[x]) < 40)
                ++dark;
        }
    }
    // For example, 131,072 dark pixels on a 1280 by 1024 screen give 0.1.
    return static_cast<double>(dark) / (static_cast<double>(image.width()) * image.height());
}

}  // namespace e2e
