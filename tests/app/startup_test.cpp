// Start-up against the real test databases: login, the three look-ups and the main window, and
// each way start-up ends the program instead.
#include "app/mr.h"
#include "app/mr_events.h"
#include "app/w_cover.h"
#include "browser/w_quorlin.h"
#include "platform/core/gbk.h"
#include "tests/support/application_state.h"
#include "tests/support/login_ui.h"
#include "tests/support/modal.h"
#include "tests/support/test_database.h"
#include "tests/support/work_dir.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using platform::Text;
using test_db::Database;
using test_db::gbk;

namespace {

// Each test sets up a workstation, scripts the windows it expects and then calls mr_open. TearDown
// closes the program even when an assertion left the test early, and closes before the global
// state is reset, so that one test's connection does not reach the next.
struct startup : ::testing::Test {
    test_support::WorkDir dir;
    test_support::ModalScript script;

    void SetUp() override { reset_application_state(); }
    void TearDown() override
    {
        mr_close();
        reset_application_state();
    }

    // Writes the initialisation file into the test's folder. It has to be called before mr_open,
    // which otherwise ends with the message about the missing file.
    void workstation(Database database, const std::string& login = test_db::user())
    {
        test_db::write_ini(dir.path().toStdString(), database, "1201", login);
    }

    // Types the user name as given and the right password, and presses OK.
    void log_in_as(const QString& typed)
    {
        // Only queued here: the login window appears later, inside mr_open. That is why `typed` is
        // captured by value; a reference would dangle once this method has returned.
        script.window(QStringLiteral("w_login"), [typed](QWidget* w) {
            test_support::log_in(w, typed, QString::fromStdString(test_db::password()));
        });
    }

    static bool window_of_kind_visible(const char* name)
    {
        // A hidden window does not count, so a splash that still exists but is no longer shown
        // gives false.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QLatin1String(name))
                return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(startup, logs_in_reads_the_configuration_and_opens_the_main_window)
{
    workstation(Database::hospital);
    // The blanks on both sides are there for the trimming check on g_db_user below.
    log_in_as(QStringLiteral("  ") + QString::fromStdString(test_db::user()) + QStringLiteral("  "));
    const std::unique_ptr<w_quorlin> main_window = mr_open();
    EXPECT_TRUE(script.done());
    // An assertion rather than an expectation, because the lines below dereference the pointer.
    ASSERT_NE(main_window, nullptr);
    EXPECT_TRUE(main_window->isVisible());
    EXPECT_EQ(main_window->windowTitle(), QStringLiteral("病历阅读"));
    EXPECT_FALSE(window_of_kind_visible("w_cover")) << "the splash is closed";
    EXPECT_TRUE(sqlca.is_connected());

    EXPECT_EQ(app_ini, Text("quorlin.ini"));
    EXPECT_EQ(g_db_user, Text("DOCTOR1")) << "trimmed and upper case";
    EXPECT_EQ(g_operator, gbk("王建国"));
    EXPECT_EQ(g_user_id, Text("1001"));
    EXPECT_EQ(hospital_name, gbk("市第一人民医院"));
    EXPECT_EQ(gu_filesystem.mr_path, Text("D:\\MRDATA\\")) << "a backslash appended";
    EXPECT_EQ(gu_filesystem.templet_path, Text("D:\\TEMPLET\\")) << "already ending in one: unchanged";
    EXPECT_EQ(gu_filesystem.user, Text("mrfile"));
    EXPECT_EQ(gu_filesystem.password, Text("mrfile"));
    EXPECT_EQ(gu_filesystem.ip, Text("127.0.0.1"));
    EXPECT_EQ(platform::to_qstring(gs_remote_file), main_window->findChild<QLabel*>(QStringLiteral("st_path"))->text())
        << "the main window's current document";
}

// The login succeeds while the look-up of the user finds no row: the operator's name and id stay
// empty, and start-up carries on.
TEST_F(startup, a_user_absent_from_users_still_reaches_the_main_window)
{
    workstation(Database::hospital, test_db::stranger());
    log_in_as(QString::fromStdString(test_db::stranger()));
    const std::unique_ptr<w_quorlin> main_window = mr_open();
    EXPECT_TRUE(script.done());
    ASSERT_NE(main_window, nullptr);
    EXPECT_EQ(g_db_user, Text("STRANGER"));
    EXPECT_EQ(g_operator, Text());
    EXPECT_EQ(g_user_id, Text());
}

TEST_F(startup, work_path_configuration_variants)
{
    // In the first case the null address brings up the message and the path keeps its missing
    // final backslash, so the paths are not completed there. In the other two there is no message,
    // and an empty path becomes a lone backslash.
    const struct {
        Database database;
        bool message;  // "配置表为空"
        Text mr_path, templet_path, ip;
    } cases[] = {
        {Database::null_ip, true, Text("D:\\MRDATA"), Text("D:\\TEMPLET\\"), Text::null()},
        {Database::empty_paths, false, Text("\\"), Text("\\"), Text("127.0.0.1")},
        {Database::no_work_path_row, false, Text("\\"), Text("\\"), Text()},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole test, so each case has to clear what the one before it
        // left in the globals.
        reset_application_state();
        workstation(c.database);
        log_in_as(QString::fromStdString(test_db::user()));
        // Queued after the login, in the order in which the two windows appear.
        if (c.message)
            script.message(QStringLiteral("配置表为空"),
                           QStringLiteral("请退出工作站，配置当前病历路径描述表mr_work_path。"));
        const std::unique_ptr<w_quorlin> main_window = mr_open();
        const std::string what = test_db::database_name(c.database);
        EXPECT_TRUE(script.done()) << what;
        // An expectation, not an assertion: a failing case still reaches mr_close() below, and the
        // remaining cases still run.
        EXPECT_NE(main_window, nullptr) << what;
        EXPECT_EQ(gu_filesystem.mr_path, c.mr_path) << what;
        EXPECT_EQ(gu_filesystem.templet_path, c.templet_path) << what;
        EXPECT_EQ(gu_filesystem.ip, c.ip) << what;
        EXPECT_EQ(hospital_name, gbk("市第一人民医院")) << what << ": start-up went on";
        mr_close();
    }
}

TEST_F(startup, a_failing_work_path_statement_shows_the_error_window_and_ends)
{
    workstation(Database::no_work_path_table);
    log_in_as(QString::fromStdString(test_db::user()));
    QString report;
    // The report is read before Return is pressed, as the key closes the window and mr_open then
    // goes on.
    script.window(QStringLiteral("w_db_error"), [&report](QWidget* w) {
        report = w->findChild<QPlainTextEdit*>(QStringLiteral("mle_message"))->toPlainText();
        QTest::keyClick(w, Qt::Key_Return);
    });
    const std::unique_ptr<w_quorlin> main_window = mr_open();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(main_window, nullptr);
    // Only the fixed beginning is compared; what follows depends on the database.
    EXPECT_TRUE(report.startsWith(QStringLiteral("SELECT语句错误\n\nTransaction Error Code : -1\n")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QString::fromStdString(test_db::password())));
    EXPECT_FALSE(window_of_kind_visible("w_cover"));
    EXPECT_FALSE(window_of_kind_visible("w_quorlin"));
    // The hospital's name is looked up after the work paths, so an empty one shows that the later
    // look-up was not made.
    EXPECT_EQ(hospital_name, Text()) << "start-up stopped there";
    // Called here so that the disconnection can be checked; TearDown calls it again, so mr_close
    // has to bear being called twice.
    mr_close();
    EXPECT_FALSE(sqlca.is_connected());
}

TEST_F(startup, a_cancelled_login_ends_the_program_without_a_message)
{
    workstation(Database::hospital);
    bool splash_was_up = false;
    QString splash_version;
    // The splash can only be observed from inside this handler: mr_open has not returned yet, and
    // by the time it does the splash is gone.
    script.window(QStringLiteral("w_login"), [&](QWidget* w) {
        splash_was_up = window_of_kind_visible("w_cover");
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("w_cover"))
                splash_version = top->findChild<QLabel*>(QStringLiteral("st_version"))->text();
        }
        QTest::mouseClick(test_support::button_of(w, "cb_cancel"), Qt::LeftButton);
    });
    const std::unique_ptr<w_quorlin> main_window = mr_open();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(splash_was_up) << "the splash stays up during the login";
    EXPECT_EQ(splash_version, QStringLiteral(QUORLIN_VERSION));
    EXPECT_EQ(main_window, nullptr);
    // Cancelling must not leave a half-made login behind, so the user name stays empty.
    EXPECT_EQ(g_db_user, Text());
    EXPECT_FALSE(window_of_kind_visible("w_cover"));
    EXPECT_FALSE(sqlca.is_connected());
    // Lets the event loop run for a while, so that a message box opened with a delay would be up
    // when the next line looks for one.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no message from start-up";
}

TEST_F(startup, no_initialisation_file_ends_the_program_after_the_stop_message)
{
    // Neither workstation() nor log_in_as() is called: there is no initialisation file, and this
    // message is the only window the script expects.
    script.message(
        QStringLiteral("用户登录"),
        QStringLiteral(
            "无法打开程序的初始化文件(quorlin.ini)。请检查该文件是否存在并位于程序所运行的目录或在PATH包含的目录下。"),
        QMessageBox::Critical);
    const std::unique_ptr<w_quorlin> main_window = mr_open();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(main_window, nullptr);
    EXPECT_FALSE(window_of_kind_visible("w_cover"));
    EXPECT_FALSE(sqlca.is_connected());
}
