// A logged-in quorlin whose X server dies ends as Qt ends it then, through exit(1): with status 1,
// not killed by a signal from its own clean-up of the database connection. The optimised build
// users run is the one where a handle freed at that end crashes (the sanitizers' allocator hides
// it), so it is tried there several times, and once in this build. And the tests' own X server
// lives on unchanged between its clients.
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/test_database.h"

#include <QProcess>
#include <QThread>

#include <set>

#ifndef QUORLIN_RELEASE_PATH
#error "QUORLIN_RELEASE_PATH: the path of the optimised quorlin"
#endif

namespace {

using e2e::Session;

class DisplayLoss : public Session {
protected:
    void lose_the_display_after_login(const QString& program)
    {
        test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::hospital, "2301");
        start(program);
        const QString login = expect_window("login dialog", QStringLiteral("用户登录"));
        ASSERT_FALSE(login.isEmpty());
        const QStringList before = desktop.windows(QStringLiteral("病历阅读"));
        desktop.focus(login);
        desktop.type(QString::fromStdString(test_db::password()));
        desktop.key(QStringLiteral("Return"));
        ASSERT_FALSE(
            expect_window("main window", QStringLiteral("病历阅读"), std::set<QString>(before.begin(), before.end()))
                .isEmpty());

        x.kill_server();
        EXPECT_EQ(quorlin.wait_for_exit(30000), 1) << quorlin.output().toStdString();
    }
};

TEST_F(DisplayLoss, EndsALoggedInProgramWithStatusOne)
{
    lose_the_display_after_login(QStringLiteral(QUORLIN_PATH));
}

class OptimisedDisplayLoss : public DisplayLoss, public ::testing::WithParamInterface<int> {};

TEST_P(OptimisedDisplayLoss, EndsALoggedInProgramWithStatusOne)
{
    lose_the_display_after_login(QStringLiteral(QUORLIN_RELEASE_PATH));
}

INSTANTIATE_TEST_SUITE_P(Run, OptimisedDisplayLoss, ::testing::Range(1, 9));

// Every xdotool call of a test is the server's only client while the program under test starts.
// A server that reset when such a call left would drop or never answer the program's connection
// if it came just then (no window, nothing said); a reset also clears the root window's name.
TEST(XDisplay, KeepsServingUnchangedWhenItsLastClientLeaves)
{
    const e2e::XDisplay x;
    ASSERT_TRUE(x.running()) << x.error().toStdString();
    const auto xdotool = [&x](const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.name());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), arguments);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // The pointer rests on the bare root window.
    const QString location = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    const qsizetype at = location.indexOf(QStringLiteral("WINDOW="));
    ASSERT_GE(at, 0) << location.toStdString();
    const QString root = location.mid(at + 7).section(QLatin1Char('\n'), 0, 0);
    xdotool({QStringLiteral("set_window"), QStringLiteral("--name"), QStringLiteral("quorlin-mark"), root});
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        QThread::msleep(300);  // time for a reset, had the last call's leaving started one
        EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), root}), QStringLiteral("quorlin-mark"));
    }
}

}  // namespace
