// The whole run: start-up, the event loop while the main window is open, and shutdown, however
// the program is ended. Runs under the program's own application object.
#include "app/mr.h"
#include "app/mr_application.h"
#include "app/mr_run.h"
#include "tests/support/application_state.h"
#include "tests/support/login_ui.h"
#include "tests/support/modal.h"
#include "tests/support/test_database.h"
#include "tests/support/work_dir.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Prepares a working folder with an SQLite configuration and a scripted login before each test.
// Both have to be in place before mr_run, which returns only when the program has ended; the
// watcher timer is what ends it from inside.
struct run : ::testing::Test {
    test_support::WorkDir dir;
    test_support::ModalScript script;
    QTimer watcher;
    bool main_window_ran = false;
    bool connected_while_running = false;

    void SetUp() override
    {
        reset_application_state();
        test_db::write_ini(dir.path().toStdString(), test_db::Database::sqlite);
        script.window(QStringLiteral("w_login"), [](QWidget* w) {
            test_support::log_in(w, QString::fromStdString(test_db::user()), QStringLiteral("unused-by-sqlite"));
        });
    }
    void TearDown() override { reset_application_state(); }

    // Once the main window is up and the program's event loop runs, `end` ends the program.
    void when_running(std::function<void(QWidget*)> end)
    {
        QObject::connect(&watcher, &QTimer::timeout, [this, end] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Visibility alone is not enough: loop level 1 means that exactly one event loop
                // is running, with no dialog's loop nested in it. The flag lets `end` run once,
                // although the timer keeps firing every 20 ms.
                if (w->objectName() == QLatin1String("w_quorlin") && w->isVisible() &&
                    QThread::currentThread()->loopLevel() == 1 && !main_window_ran) {
                    main_window_ran = true;
                    // Recorded before `end` is called, because shutting down disconnects sqlca.
                    connected_while_running = sqlca.is_connected();
                    end(w);
                }
            }
        });
        watcher.start(20);
    }

    // The cast is valid only because main() below creates an mr_application as the application
    // object.
    static mr_application& app() { return *static_cast<mr_application*>(QCoreApplication::instance()); }
};

}  // namespace

TEST_F(run, runs_until_the_main_window_closes_then_disconnects)
{
    when_running([](QWidget* main_window) { main_window->close(); });
    EXPECT_EQ(mr_run(app()), 0);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(main_window_ran);
    EXPECT_TRUE(connected_while_running);
    EXPECT_FALSE(sqlca.is_connected());
    EXPECT_EQ(g_db_user, platform::Text("DOCTOR1"));
}

TEST_F(run, a_termination_signal_ends_it_in_the_ordinary_way)
{
    // SIGTERM's default action would kill the process, so reaching the expectations at all shows
    // that the signal was handled and the event loop left normally.
    when_running([](QWidget*) { std::raise(SIGTERM); });
    EXPECT_EQ(mr_run(app()), 0);
    EXPECT_TRUE(main_window_ran);
    EXPECT_TRUE(connected_while_running);
    EXPECT_FALSE(sqlca.is_connected());
}

int main(int argc, char** argv)
{
    mr_application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
