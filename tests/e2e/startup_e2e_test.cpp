// quorlin's start-up as a user meets it on a real X server: no initialisation file, and three
// wrong passwords against the real PostgreSQL test server. And what a failed step says of a
// program that ended on its own before it.
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/test_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

using e2e::Session;

TEST_F(Session, WithoutIniTheStopMessageShowsAndTheProgramEnds)
{
    start();
    const QString box = expect_window("stop message", QStringLiteral("用户登录"));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(desktop.windows(QStringLiteral("病历阅读")).isEmpty()) << failed_step("no main window");
    desktop.key(QStringLiteral("Return"));
    EXPECT_EQ(quorlin.wait_for_exit(30000), 0) << failed_step("program ends");
}

TEST_F(Session, ThreeWrongPasswordsEndTheProgram)
{
    test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::hospital, "2301");
    start();
    const QString login = expect_window("login dialog", QStringLiteral("用户登录"));
    ASSERT_FALSE(login.isEmpty());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        desktop.focus(login);
        // The user name is filled in; the focus is in the password box at first and in the
        // user-name box after a failure.
        if (attempt > 1)
            desktop.key(QStringLiteral("Tab"));
        desktop.type(QStringLiteral("wrong-password"));
        desktop.key(QStringLiteral("Return"));
        const QString error = expect_window("database error window", QStringLiteral("数据库错误"));
        ASSERT_FALSE(error.isEmpty());
        desktop.key(QStringLiteral("Return"));
    }
    const QString last = expect_window("three failures message", QStringLiteral("用户登录"), {login});
    ASSERT_FALSE(last.isEmpty());
    desktop.key(QStringLiteral("Return"));
    EXPECT_EQ(quorlin.wait_for_exit(30000), 0) << failed_step("program ends");
    EXPECT_TRUE(quorlin.opened_documents().isEmpty());
}

// A start that fails (quorlin that cannot reach its display says so and aborts) ends while the
// test only polls the screen: the step's message must say so, not "running, said nothing".
TEST(QuorlinProcess, AProgramThatEndedUnwatchedIsToldAsEndedWithWhatItSaid)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("ends"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho cannot reach the display\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    e2e::QuorlinProcess ends;
    ends.start(program, QStringLiteral(":0"));
    const QDeadlineTimer deadline(30000);
    while (ends.running() && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(ends.running());
    EXPECT_EQ(ends.output(), QStringLiteral("cannot reach the display\n [exited with 3]"));
}

}  // namespace
