// quorlin's start-up as a user meets it on a real X server: no initialisation file, and three
// wrong passwords against the real PostgreSQL test server.
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/test_database.h"

#include <QDir>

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

}  // namespace
