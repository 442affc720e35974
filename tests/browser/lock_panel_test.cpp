// The idle lock's panel against the real PostgreSQL test database: the password is checked by a
// connection of its own, refusals are reported as at the login, the third one gives up.
#include "browser/lock_panel.h"
#include "tests/support/modal.h"
#include "tests/support/test_database.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using platform::Text;

namespace {

// Types passwords into a lock_panel through its own widgets and checks its signals, its failure
// count and the dialogs it raises. The fixture connects sqlca, builds the panel for DOCTOR1 and
// calls begin(), which starts the count at 0. Expected dialogs must be queued in a ModalScript
// before unlock_with(), because they open and are answered while the click is still running. After
// tests that try passwords to the end, expect_sqlca_untouched() checks that the fixture's
// connection was left alone.
struct lock_panel_database : ::testing::Test {
    platform::Transaction sqlca;
    std::unique_ptr<lock_panel> panel;

    void SetUp() override
    {
        test_db::use(sqlca);
        sqlca.connect();
        ASSERT_EQ(sqlca.SQLCode, 0) << sqlca.SQLErrText.bytes();
        panel = std::make_unique<lock_panel>(sqlca, Text("DOCTOR1"), test_db::gbk("王建国"));
        panel->show();
        panel->begin();
    }

    // setText() replaces what an earlier attempt left in the field. click() returns after the
    // connected slots have run, so callers can check counts straight away.
    void unlock_with(const QString& password)
    {
        panel->findChild<QLineEdit*>(QStringLiteral("sle_password"))->setText(password);
        panel->findChild<QPushButton*>(QStringLiteral("cb_unlock"))->click();
    }

    // The program's own connection still answers.
    void expect_sqlca_untouched()
    {
        Text user;
        // The query shows that the session still works; the LogPass check below shows that no
        // typed password was written over the stored one.
        EXPECT_EQ(sqlca.select_into({"SELECT db_user FROM users WHERE db_user = ?"}, {Text("DOCTOR1")}, {&user}), 0);
        EXPECT_EQ(user, Text("DOCTOR1"));
        EXPECT_EQ(sqlca.LogPass, Text(test_db::password()));
    }
};

// The text is copied before Return closes the dialog, as its widgets may be gone afterwards.
// Reports gather in the order the dialogs appear.
QString wrong_password_report(QWidget* w, QStringList& reports)
{
    reports << w->findChild<QPlainTextEdit*>(QStringLiteral("mle_message"))->toPlainText();
    QTest::keyClick(w, Qt::Key_Return);
    return reports.back();
}

}  // namespace

TEST_F(lock_panel_database, names_the_user_and_the_right_password_unlocks)
{
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("st_user"))->text(), QStringLiteral("用户：王建国（DOCTOR1）"));
    QSignalSpy unlocked(panel.get(), &lock_panel::unlocked);
    QSignalSpy given_up(panel.get(), &lock_panel::given_up);
    // A script with no entries: unlocking with the right password is expected to raise no dialog.
    test_support::ModalScript none;
    // Spaces around it are dropped, as at the login.
    unlock_with(QStringLiteral(" ") + QString::fromStdString(test_db::password()) + QStringLiteral(" "));
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_EQ(given_up.count(), 0);
    EXPECT_TRUE(none.done());
    // The password must not stay in the field once the panel has been unlocked.
    EXPECT_TRUE(panel->findChild<QLineEdit*>(QStringLiteral("sle_password"))->text().isEmpty());
    expect_sqlca_untouched();
}

TEST_F(lock_panel_database, a_wrong_password_shows_the_database_message_and_the_third_gives_up)
{
    QSignalSpy unlocked(panel.get(), &lock_panel::unlocked);
    QSignalSpy given_up(panel.get(), &lock_panel::given_up);
    QStringList reports;
    auto report = [&reports](QWidget* w) { wrong_password_report(w, reports); };

    test_support::ModalScript first;
    first.window(QStringLiteral("w_db_error"), report);
    unlock_with(QStringLiteral("wrong1"));
    EXPECT_TRUE(first.done());
    EXPECT_EQ(panel->failures(), 1);

    // An empty password is not an attempt.
    test_support::ModalScript empty;
    // Two spaces are trimmed to nothing, so this message appears in place of a database report.
    empty.message(QStringLiteral("登录"), QStringLiteral("口令为空。\n\n请输入口令后点取确认按钮。"));
    unlock_with(QStringLiteral("  "));
    EXPECT_TRUE(empty.done());
    // Still 1, which makes wrong2 the second failure and wrong3 the third.
    EXPECT_EQ(panel->failures(), 1);

    test_support::ModalScript rest;
    // Three dialogs over two attempts: wrong2 uses the first entry, wrong3 the second and then the
    // closing message.
    rest.window(QStringLiteral("w_db_error"), report)
        .window(QStringLiteral("w_db_error"), report)
        .message(QStringLiteral("用户登录"), QStringLiteral("三次登录失败，退出登录"));
    unlock_with(QStringLiteral("wrong2"));
    EXPECT_EQ(given_up.count(), 0);
    unlock_with(QStringLiteral("wrong3"));
    EXPECT_TRUE(rest.done());
    EXPECT_EQ(given_up.count(), 1);
    EXPECT_EQ(unlocked.count(), 0);

    ASSERT_EQ(reports.size(), 3);
    for (const QString& r : reports) {
        EXPECT_TRUE(r.contains(QStringLiteral("password authentication failed"))) << r.toStdString();
        // All three typed passwords contain "wrong", so this one check shows that no report
        // repeats what was typed.
        EXPECT_FALSE(r.contains(QStringLiteral("wrong"))) << r.toStdString();
    }
    expect_sqlca_untouched();
}

TEST_F(lock_panel_database, a_new_lock_counts_afresh)
{
    QStringList reports;
    test_support::ModalScript two;
    two.window(QStringLiteral("w_db_error"), [&reports](QWidget* w) { wrong_password_report(w, reports); })
        .window(QStringLiteral("w_db_error"), [&reports](QWidget* w) { wrong_password_report(w, reports); });
    unlock_with(QStringLiteral("wrong1"));
    unlock_with(QStringLiteral("wrong2"));
    EXPECT_TRUE(two.done());
    // Two failures stay one short of giving up, so begin() is tested on a count that is not yet
    // spent.
    EXPECT_EQ(panel->failures(), 2);
    panel->begin();
    EXPECT_EQ(panel->failures(), 0);
}
