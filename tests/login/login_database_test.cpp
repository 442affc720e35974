// Logging in against the real PostgreSQL server through "odbc".
#include "login/db_profile.h"
#include "login/w_login.h"
#include "tests/support/login_ui.h"
#include "tests/support/modal.h"
#include "tests/support/test_database.h"
#include "tests/support/text_print.h"
#include "tests/support/work_dir.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using platform::Text;

namespace {

// The dialog works on the fixture's transaction, so a test can check the connection in t after
// exec has returned.
struct login_database : ::testing::Test {
    test_support::WorkDir dir;
    platform::Transaction t;

    // The initialisation file must be written before the dialog opens, and open_event has to
    // succeed before a test runs exec.
    std::unique_ptr<w_login> open()
    {
        test_db::write_ini(dir.path().toStdString(), test_db::Database::hospital);
        auto dialog = std::make_unique<w_login>(t, Text("quorlin.ini"));
        EXPECT_TRUE(dialog->open_event());
        return dialog;
    }
};

}  // namespace

TEST_F(login_database, a_name_typed_with_blanks_connects_and_comes_back_without_them)
{
    auto d = open();
    test_support::ModalScript script;
    script.window(QStringLiteral("w_login"), [](QWidget* w) {
        test_support::log_in(w, QStringLiteral("  ") + QString::fromStdString(test_db::user()) + QStringLiteral(" "),
                             QStringLiteral(" ") + QString::fromStdString(test_db::password()) + QStringLiteral("  "));
    });
    d->exec();
    EXPECT_TRUE(script.done());
    // The blanks are gone from both places that keep the name, the dialog's result and LogID.
    EXPECT_EQ(d->result_text(), Text(test_db::user()));
    EXPECT_TRUE(t.is_connected());
    EXPECT_EQ(t.SQLCode, 0);
    EXPECT_EQ(t.LogID, Text(test_db::user()));
}

// Each failure shows its report before the login dialog is used again. The third also shows its
// report first, and only then the message that ends the login.
TEST_F(login_database, three_wrong_passwords_are_each_reported_then_the_login_ends)
{
    auto d = open();
    QStringList reports;
    // Every attempt types its own password, wrong1 to wrong3, so that each report can be searched
    // for exactly the one that led to it.
    auto wrong = [](int n) {
        return [n](QWidget* w) {
            test_support::log_in(w, QString::fromStdString(test_db::user()), QStringLiteral("wrong%1").arg(n));
        };
    };
    auto read_report = [&reports](QWidget* w) {
        // The text is copied before Return is sent, since that key closes the window.
        reports << w->findChild<QPlainTextEdit*>(QStringLiteral("mle_message"))->toPlainText();
        QTest::keyClick(w, Qt::Key_Return);
    };
    test_support::ModalScript script;
    script.window(QStringLiteral("w_login"), wrong(1))
        .window(QStringLiteral("w_db_error"), read_report)
        .window(QStringLiteral("w_login"), wrong(2))
        .window(QStringLiteral("w_db_error"), read_report)
        .window(QStringLiteral("w_login"), wrong(3))
        .window(QStringLiteral("w_db_error"), read_report)
        .message(QStringLiteral("用户登录"), QStringLiteral("三次登录失败，退出登录"));
    d->exec();
    EXPECT_TRUE(script.done());
    // An empty result is how the dialog tells that nobody logged in.
    EXPECT_EQ(d->result_text(), Text());
    EXPECT_FALSE(t.is_connected());
    // Stops here on a wrong count, as the loop below indexes three reports.
    ASSERT_EQ(reports.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString& report = reports[i];
        EXPECT_TRUE(report.startsWith(QStringLiteral("用户登录\n\nTransaction Error Code : -1\n")))
            << report.toStdString();
        EXPECT_TRUE(
            report.contains(QStringLiteral("Login ID               : ") + QString::fromStdString(test_db::user())));
        EXPECT_TRUE(report.contains(QStringLiteral("DBMS                   : odbc\n")));
        EXPECT_FALSE(report.contains(QStringLiteral("wrong%1").arg(i + 1))) << "the typed password is never shown";
        EXPECT_FALSE(report.contains(QString::fromStdString(test_db::password())));
    }
}

TEST_F(login_database, after_a_success_no_second_connection_is_made)
{
    test_db::use(t);
    // The same value a freshly loaded profile leaves, for here no loader runs before connect_db.
    t.SQLCode = 1;
    ASSERT_TRUE(connect_db(t, Text(test_db::user()), Text(test_db::password()), not_yet_connected(t)));
    // The name identifies the connection: if it is still the same after the second call, nothing
    // was reopened.
    const QString first = t.database().connectionName();
    // Not connecting again: even a wrong password succeeds, on the same connection.
    EXPECT_TRUE(connect_db(t, Text(test_db::user()), Text("wrong"), not_yet_connected(t)));
    EXPECT_EQ(t.database().connectionName(), first);
    EXPECT_TRUE(t.is_connected());
}

TEST_F(login_database, after_a_failure_the_next_attempt_connects_afresh)
{
    test_db::use(t);
    t.SQLCode = 1;
    test_support::ModalScript script;
    // Closes the error window, without which the failing connect_db would not return.
    script.window(QStringLiteral("w_db_error"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_FALSE(connect_db(t, Text(test_db::user()), Text("wrong"), not_yet_connected(t)));
    EXPECT_TRUE(script.done());
    // A refused attempt leaves -1, and not_yet_connected, asked again for the next call, must
    // still let that one connect. After a success it must not, as the test above shows.
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_TRUE(connect_db(t, Text(test_db::user()), Text(test_db::password()), not_yet_connected(t)));
    EXPECT_TRUE(t.is_connected());
}
