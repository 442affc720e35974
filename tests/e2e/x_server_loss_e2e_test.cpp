// A logged-in quorlin whose X server dies ends as Qt ends it then, through exit(1): with status 1,
// not killed by a signal from its own clean-up of the database connection.
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/test_database.h"

#include <set>

namespace {

using e2e::Session;

TEST_F(Session, LosingTheXServerEndsALoggedInProgramWithStatusOne)
{
    test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::hospital, "2301");
    start();
    const QString login = expect_window("login dialog", QStringLiteral("用户登录"));
    ASSERT_FALSE(login.isEmpty());
    const QStringList before = desktop.windows(QStringLiteral("病历阅读"));
    desktop.focus(login);
    desktop.type(QString::fromStdString(test_db::password()));
    desktop.key(QStringLiteral("Return"));
    ASSERT_FALSE(expect_window("main window", QStringLiteral("病历阅读"), std::set<QString>(before.begin(), before.end())).isEmpty());

    x.kill_server();
    EXPECT_EQ(quorlin.wait_for_exit(30000), 1) << quorlin.output().toStdString();
}

}  // namespace
