#pragma once
// One user's session for an end-to-end test: a private X server, the desktop seen through it and
// the built quorlin about to start there. A step that does not show what it should keeps a
// picture of the screen in the build folder (screenshots/<test>-<step>.png) and says which
// windows were up instead.

#include "e2e/desktop.h"
#include "e2e/quorlin_process.h"
#include "e2e/x_display.h"

#include <gtest/gtest.h>

#include <QDir>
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

    void start() { quorlin.start(QStringLiteral(QUORLIN_PATH), x.name()); }

    // What a failed step leaves behind: the screen and the windows that were up.
    std::string failed_step(const char* step)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QDir().mkpath(QStringLiteral(E2E_SCREENSHOT_DIR));
        const QString file = QDir(QStringLiteral(E2E_SCREENSHOT_DIR))
                                 .filePath(QString::fromLatin1(info->name()) + QLatin1Char('-') + QString::fromLatin1(step).replace(QLatin1Char(' '), QLatin1Char('_')) +
                                           QStringLiteral(".png"));
        const bool saved = desktop.screenshot(file);
        return std::string("step '") + step + "': windows up: [" + desktop.titles().join(QStringLiteral(" | ")).toStdString() +
               "]; screenshot " + (saved ? file.toStdString() : std::string("could not be taken")) + "; quorlin said: " +
               quorlin.output().toStdString();
    }

    // Waits for a window titled `title` that was not up before; an empty id fails the step.
    QString expect_window(const char* step, const QString& title, const std::set<QString>& known = {}, int timeout_ms = 30000)
    {
        const QString id = desktop.wait_for_new_window(title, known, timeout_ms);
        EXPECT_FALSE(id.isEmpty()) << "no window '" << title.toStdString() << "' appeared; " << failed_step(step);
        return id;
    }

    XDisplay x;
    Desktop desktop{x.name()};
    QuorlinProcess quorlin;
};

}  // namespace e2e
