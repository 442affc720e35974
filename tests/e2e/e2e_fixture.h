#pragma once
// One user's session for an end-to-end test: a private X server, the desktop seen through it and
// the built quorlin about to start there. A step that does not show what it should keeps a
// picture of the screen in the build folder (screenshots/<test>-<step>.png) and says which
// windows were up instead.

#include "tests/e2e/desktop.h"
#include "tests/e2e/quorlin_process.h"
#include "tests/e2e/x_display.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#ifndef QUORLIN_PATH
#error "QUORLIN_PATH: the path of the built quorlin"
#endif
#ifndef E2E_SCREENSHOT_DIR
#error "E2E_SCREENSHOT_DIR: where failing steps keep their screenshots"
#endif

namespace e2e {

class Session : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.running()) << x.error().toStdString(); }

    void start(const QString& program = QStringLiteral(QUORLIN_PATH)) { quorlin.start(program, x.name()); }
    // Another run of the program, under the login of `quorlin`, on the same display.
    void start_beside(QuorlinProcess& run)
    {
        run.share_login(quorlin);
        run.start(QStringLiteral(QUORLIN_PATH), x.name());
    }

    // What a failed step leaves behind: the screen and the windows that were up.
    std::string failed_step(const char* step)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QDir().mkpath(QStringLiteral(E2E_SCREENSHOT_DIR));
        const QString file = QDir(QStringLiteral(E2E_SCREENSHOT_DIR))
                                 .filePath(QString::fromLatin1(info->name()) + QLatin1Char('-') +
                                           QString::fromLatin1(step).replace(QLatin1Char(' '), QLatin1Char('_')) +
                                           QStringLiteral(".png"));
        const bool saved = desktop.screenshot(file);
        return std::string("step '") + step + "': windows up: [" +
               desktop.titles().join(QStringLiteral(" | ")).toStdString() + "]; screenshot " +
               (saved ? file.toStdString() : std::string("could not be taken")) +
               "; quorlin said: " + quorlin.output().toStdString();
    }

    // Waits for a window titled `title` that was not up before; an empty id fails the step.
    QString expect_window(const char* step, const QString& title, const std::set<QString>& known = {},
                          int timeout_ms = 30000)
    {
        const QString id = desktop.wait_for_new_window(title, known, timeout_ms);
        EXPECT_FALSE(id.isEmpty()) << "no window '" << title.toStdString() << "' appeared; " << failed_step(step);
        return id;
    }

    // Logs in through the dialog, whose user name quorlin.ini fills in (the focus is then in the
    // password box); the id of the main window (not one of `known`, other runs' windows), or empty.
    QString log_in(const QString& password, const std::set<QString>& known = {})
    {
        const QString login = expect_window("login dialog", QStringLiteral("用户登录"));
        if (login.isEmpty())
            return {};
        desktop.type(password);
        desktop.key(QStringLiteral("Return"));
        return expect_window("main window", QStringLiteral("病历阅读"), known);
    }

    // Where a user points in the main window, in pixels from its top left corner: the layout's
    // units (x 7/32, y 1/4 of a pixel) below a menu bar of about 20 pixels, at the middle of
    // each target, so a few pixels either way still hit it.
    static constexpr int read_button_x = 306, read_button_y = 414;  // 阅读病历
    static constexpr int patient_list_x = 170, empty_rows_y = 345;  // below a ward's few beds
    static constexpr int record_list_x = 489;  // below a visit's documents

    // The file the stand-in word processor was given as n-th (from 1), or what went wrong.
    QByteArray opened(int n)
    {
        const QStringList files = quorlin.opened_documents();
        if (files.size() < n)
            return QByteArray("(not opened)");
        QFile f(files.at(n - 1));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }

    XDisplay x;
    Desktop desktop{x.name()};
    QuorlinProcess quorlin;
};

}  // namespace e2e
