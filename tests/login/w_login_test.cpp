// The login dialog: its controls, the user name it starts with, the empty-field messages, the
// three-attempt rule and every way it closes. Connections that fail need no server here.
#include "login/w_login.h"
#include "platform/core/units.h"
#include "tests/support/login_ui.h"
#include "tests/support/lowered_edge.h"
#include "tests/support/modal.h"
#include "tests/support/text_print.h"
#include "tests/support/work_dir.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using platform::Text;
using test_support::button_of;
using test_support::edit_of;

namespace {

// ModalScript gets these two texts as the expected content of the box titled 登录, so a change to
// the dialog's wording or line breaks must be made here as well.
const QString empty_user = QStringLiteral("用户名为空。\n\n请输入用户名后点取确认按钮。");
const QString empty_password = QStringLiteral("口令为空。\n\n请输入口令后点取确认按钮。");

// A workstation profile whose connection always fails: an ODBC data source that does not exist.
const std::string failing_odbc =
    "[DataBase]\nservername=srv\ndbms=odbc\nuserid=nurse\ndbparm=ConnectString='DSN=quorlin_no_such_source'\n";

// gtest builds a new fixture for each test, so dir and t start afresh there. Cases looped over
// inside one test share both. The dialogs are locals of the test bodies and are gone before t is
// destroyed.
struct login_dialog : ::testing::Test {
    test_support::WorkDir dir;
    platform::Transaction t;

    // Writes the profile, builds the dialog on it and runs open_event() by hand, so a test gets a
    // dialog that is filled in but not yet shown. The file must be written first, because the
    // dialog receives just its name.
    std::unique_ptr<w_login> open(const std::string& ini)
    {
        dir.write(QStringLiteral("quorlin.ini"), ini);
        auto dialog = std::make_unique<w_login>(t, Text("quorlin.ini"));
        // An ASSERT returns without a value, which a function returning a pointer cannot do. A
        // failed open is therefore recorded and the dialog is handed back all the same.
        EXPECT_TRUE(dialog->open_event());
        return dialog;
    }
};

}  // namespace

TEST_F(login_dialog, controls_as_designed)
{
    auto d = open("[DataBase]\nservername=s\ndbms=oracle\nlogid=scott\n");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("用户登录"));
    // Width and height go through separate conversions, since the layout units of the two axes are
    // converted by different functions.
    EXPECT_EQ(d->size(), QSize(platform::x_pixels(1184), platform::y_pixels(668)));
    EXPECT_EQ(d->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("st_username"))->text(), QStringLiteral("用户名"));
    // The label holds two spaces between its characters. The name a screen reader is given,
    // checked in the next test, has none.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("st_password"))->text(), QStringLiteral("口  令"));
    QLineEdit* user = edit_of(d.get(), "sle_username");
    QLineEdit* password = edit_of(d.get(), "sle_password");
    QPushButton* ok = button_of(d.get(), "cb_ok");
    QPushButton* cancel = button_of(d.get(), "cb_cancel");
    EXPECT_EQ(user->geometry(), platform::unit_rect(471, 88, 416, 84));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // A QLineEdit starts with the I-beam cursor, so the arrow has to be set on both boxes.
    EXPECT_EQ(user->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(password->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(user->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(user->font().pointSize(), 12);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
    EXPECT_TRUE(ok->isDefault());
    // Tab order: user name, password, OK, Cancel; the labels take no focus.
    QList<QWidget*> tab_stops;
    // The focus chain is a ring through all the window's widgets, so the walk collects five stops,
    // not four: the fifth must be the user name again, which proves that nothing else lies between
    // Cancel and the start. At least one widget must accept Tab, or the loop would not end.
    for (QWidget* w = user; tab_stops.size() < 5; w = w->nextInFocusChain()) {
        // TabFocus is one bit of the policy. StrongFocus contains it, while ClickFocus and NoFocus
        // do not.
        if (w->focusPolicy() & Qt::TabFocus)
            tab_stops << w;
    }
    EXPECT_EQ(tab_stops, (QList<QWidget*>{user, password, ok, cancel, user}));
    // Centred: (screen in layout units − dialog) / 2 on each axis.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The halving is done in layout units and the result is converted afterwards; the other order
    // could round to a different pixel. On a screen 4000 units wide the left edge is (4000 − 1184)
    // / 2 = 1408 units.
    EXPECT_EQ(d->pos(), QPoint(platform::x_pixels((platform::x_units(screen.width()) - 1184) / 2),
                               platform::y_pixels((platform::y_units(screen.height()) - 668) / 2)));
}

// A screen reader names each box by its label (the label's buddy), each button by its text.
TEST_F(login_dialog, a_screen_reader_names_every_control)
{
    auto d = open("[DataBase]\nservername=s\ndbms=oracle\nlogid=scott\n");
    const struct {
        const char* control;
        QString name;
    } names[] = {{"sle_username", QStringLiteral("用户名")},
                 {"sle_password", QStringLiteral("口令")},
                 {"cb_ok", QStringLiteral("确定")},
                 {"cb_cancel", QStringLiteral("取消")}};
    for (const auto& n : names) {
        QWidget* control = d->findChild<QWidget*>(QString::fromLatin1(n.control));
        // Qt keeps ownership of the interface it returns, so nothing is deleted here. The null
        // check must come before the name is read through it.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(spoken, nullptr) << n.control;
        EXPECT_EQ(spoken->text(QAccessible::Name), n.name) << n.control;
    }
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("st_username"))->buddy(), edit_of(d.get(), "sle_username"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("st_password"))->buddy(), edit_of(d.get(), "sle_password"));
}

TEST_F(login_dialog, user_name_shown_by_identifier_group_and_focus_follows_it)
{
    // The other key is present in some rows to show that it is ignored: oracle shows logid=scott
    // although userid=u is there too, and odbc shows userid=nurse although logid=l is. Sybase with
    // just a userid and gupta with just a logid show nothing.
    const struct {
        std::string ini;
        QString shown;
        const char* focus;
    } cases[] = {
        {"[DataBase]\nservername=s\ndbms=oracle\nlogid=scott\nuserid=u\n", QStringLiteral("scott"), "sle_password"},
        {"[DataBase]\nservername=s\ndbms=sybase\nuserid=u\n", QString(), "sle_username"},
        {"[DataBase]\nservername=s\ndbms=odbc\nuserid=nurse\nlogid=l\n", QStringLiteral("nurse"), "sle_password"},
        {"[DataBase]\nservername=s\ndbms=gupta\nlogid=l\n", QString(), "sle_username"},
    };
    for (const auto& c : cases) {
        auto d = open(c.ini);
        EXPECT_EQ(edit_of(d.get(), "sle_username")->text(), c.shown) << c.ini;
        // focusWidget() gives the child that last asked for focus, even in a window that is not
        // shown. A name already filled in sends the focus on to the password; otherwise it stays
        // on the user name.
        EXPECT_EQ(d->focusWidget(), edit_of(d.get(), c.focus)) << c.ini;
    }
}

TEST_F(login_dialog, unrecognised_identifier_leaves_two_blanks_and_ok_counts_nothing)
{
    // The script is set up before open(), because the message about the unknown database system
    // comes up while the dialog is opening. The steps for exec() are added afterwards.
    test_support::ModalScript script;
    script.message(QStringLiteral("用户登录"), QStringLiteral("不能识别的数据库系统"));
    auto d = open("[DataBase]\nservername=s\ndbms=mssql\n");
    // The box is not empty but holds two blanks. Pressing OK below still brings the empty-name
    // message, so blanks count as no name.
    EXPECT_EQ(edit_of(d.get(), "sle_username")->text(), QStringLiteral("  "));
    script
        .window(QStringLiteral("w_login"), [](QWidget* w) { QTest::mouseClick(button_of(w, "cb_ok"), Qt::LeftButton); })
        .message(QStringLiteral("登录"), empty_user)
        .window(QStringLiteral("w_login"), [&](QWidget* w) {
            // The step runs inside exec(), so it can look at d while the dialog is still open. The
            // count must be 0 although OK was pressed.
            EXPECT_EQ(d->attempts(), 0);
            EXPECT_EQ(w->focusWidget(), edit_of(w, "sle_username"));
            QTest::mouseClick(button_of(w, "cb_cancel"), Qt::LeftButton);
        });
    d->exec();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(d->result_text(), Text());
    EXPECT_EQ(t.SQLCode, 1) << "no connection was tried";
}

// OK is pressed five times, but just three presses count: wrong1 makes 1, the blank password and
// the blank name add nothing, wrong2 makes 2, and wrong3 makes 3 and ends the dialog.
TEST_F(login_dialog, empty_fields_and_failures_follow_the_three_attempt_rule)
{
    auto d = open(failing_odbc);
    // The step runs long after attempt() has returned, so it captures both strings by value;
    // references would point at parameters that no longer exist.
    auto attempt = [](const QString& user, const QString& password) {
        return [=](QWidget* w) { test_support::log_in(w, user, password); };
    };
    test_support::ModalScript script;
    script.window(QStringLiteral("w_login"), attempt(QStringLiteral("nurse"), QStringLiteral("wrong1")))
        .window(QStringLiteral("w_db_error"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); })
        .window(QStringLiteral("w_login"),
                [&](QWidget* w) {
                    EXPECT_EQ(d->attempts(), 1);
                    EXPECT_EQ(w->focusWidget(), edit_of(w, "sle_username"));
                    // Three blanks are a missing password, just as one blank is a missing name in
                    // the next step. The focus then goes to the box that was empty.
                    test_support::log_in(w, QStringLiteral("nurse"), QStringLiteral("   "));
                })
        .message(QStringLiteral("登录"), empty_password)
        .window(QStringLiteral("w_login"),
                [&](QWidget* w) {
                    EXPECT_EQ(w->focusWidget(), edit_of(w, "sle_password"));
                    test_support::log_in(w, QStringLiteral(" "), QStringLiteral("x"));
                })
        .message(QStringLiteral("登录"), empty_user)
        .window(QStringLiteral("w_login"), attempt(QStringLiteral("nurse"), QStringLiteral("wrong2")))
        .window(QStringLiteral("w_db_error"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); })
        .window(QStringLiteral("w_login"),
                [&](QWidget* w) {
                    EXPECT_EQ(d->attempts(), 2) << "empty fields counted nothing";
                    test_support::log_in(w, QStringLiteral("nurse"), QStringLiteral("wrong3"));
                })
        .window(QStringLiteral("w_db_error"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); })
        .message(QStringLiteral("用户登录"), QStringLiteral("三次登录失败，退出登录"));
    // No step closes the dialog after the last message, so exec() can return here just because the
    // third failure closed it.
    d->exec();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(d->result_text(), Text());
    EXPECT_FALSE(t.is_connected());
}

TEST_F(login_dialog, every_way_out_but_a_connection_returns_the_empty_string)
{
    const struct {
        const char* what;
        std::function<void(QWidget*)> leave;
    } cases[] = {
        {"Cancel after a failure", [](QWidget* w) { QTest::mouseClick(button_of(w, "cb_cancel"), Qt::LeftButton); }},
        {"Esc", [](QWidget* w) { QTest::keyClick(edit_of(w, "sle_password"), Qt::Key_Escape); }},
        {"title-bar box", [](QWidget* w) { w->close(); }},
    };
    // A new dialog is opened per case, and one login fails before leaving. The count of 1 in every
    // case shows that the attempts belong to the dialog and do not carry over through the shared
    // t.
    for (const auto& c : cases) {
        auto d = open(failing_odbc);
        test_support::ModalScript script;
        script
            .window(QStringLiteral("w_login"),
                    [](QWidget* w) { test_support::log_in(w, QStringLiteral("nurse"), QStringLiteral("wrong")); })
            .window(QStringLiteral("w_db_error"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); })
            .window(QStringLiteral("w_login"), c.leave);
        d->exec();
        EXPECT_TRUE(script.done()) << c.what;
        EXPECT_EQ(d->result_text(), Text()) << c.what;
        EXPECT_EQ(d->attempts(), 1) << c.what;
    }
}

// Enter in either box presses 确定; as everywhere on the workstation, Enter on a focused button
// presses that button: a nurse who tabs to Cancel and presses Enter leaves, and no attempt is made
// or counted.
TEST_F(login_dialog, enter_presses_ok_from_the_boxes_and_the_focused_button_otherwise)
{
    struct Case {
        const char* control;
        bool presses_ok;  // else: cancels
    };
    for (const Case c :
         {Case{"sle_username", true}, Case{"sle_password", true}, Case{"cb_ok", true}, Case{"cb_cancel", false}}) {
        SCOPED_TRACE(c.control);
        // The profile has no userid, so both boxes start empty. OK then answers with the
        // empty-name message, which shows that it was pressed without needing a connection, and
        // also that the name is checked before the password.
        auto d = open("[DataBase]\nservername=s\ndbms=odbc\n");
        test_support::ModalScript script;
        script.window(QStringLiteral("w_login"), [c](QWidget* w) {
            auto* control = w->findChild<QWidget*>(QString::fromLatin1(c.control));
            // In a lambda a failed ASSERT leaves just the lambda, not the test, but it still keeps
            // the lines below from using a null control.
            ASSERT_NE(control, nullptr);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
        });
        // OK with empty boxes leaves the dialog open, so another step has to close it. Cancel ends
        // exec() in the first step, and nothing more may be queued.
        if (c.presses_ok)
            script.message(QStringLiteral("登录"), empty_user).window(QStringLiteral("w_login"), [](QWidget* w) {
                w->close();
            });
        d->exec();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(d->result_text(), Text());
        if (!c.presses_ok) {
            EXPECT_EQ(d->attempts(), 0);
            EXPECT_EQ(t.SQLCode, 1) << "no connection was tried";
        }
    }
}

TEST_F(login_dialog, boxes_select_everything_on_focus_and_click_and_labels_lead_to_them)
{
    auto d = open("[DataBase]\nservername=s\ndbms=oracle\nlogid=scott\n");
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    d->activateWindow();
    QLineEdit* user = edit_of(d.get(), "sle_username");
    QLineEdit* password = edit_of(d.get(), "sle_password");
    // Three characters are typed now so that the selection length can be checked at the end.
    QTest::keyClicks(password, QStringLiteral("abc"));

    QTest::mouseClick(d->findChild<QLabel*>(QStringLiteral("st_username")), Qt::LeftButton);
    EXPECT_EQ(d->focusWidget(), user);
    EXPECT_EQ(user->selectedText(), QStringLiteral("scott"));

    // The box already has the focus and a full selection from the label click. Clearing the
    // selection first means that what is selected next comes from the click itself.
    user->deselect();
    // A plain QLineEdit would put its cursor at this point and select nothing.
    QTest::mouseClick(user, Qt::LeftButton, {}, QPoint(5, user->height() / 2));
    EXPECT_EQ(user->selectedText(), QStringLiteral("scott"));

    QTest::mouseClick(d->findChild<QLabel*>(QStringLiteral("st_password")), Qt::LeftButton);
    EXPECT_EQ(d->focusWidget(), password);
    EXPECT_EQ(password->selectionLength(), 3);
}

TEST_F(login_dialog, a_password_longer_than_its_box_is_kept_whole)
{
    auto d = open("[DataBase]\nservername=s\ndbms=odbc\n");
    d->show();
    QLineEdit* password = edit_of(d.get(), "sle_password");
    const QString typed = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789");
    QTest::keyClicks(password, typed);
    // The box paints the style's mask character, not the letters, so the width is measured with
    // that character.
    const QChar mask(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password));
    // This guards the premise: if the 36 masks fitted into the box, the check below would say
    // nothing about long passwords.
    ASSERT_GT(QFontMetrics(password->font()).horizontalAdvance(QString(typed.size(), mask)), password->width());
    EXPECT_EQ(password->text(), typed);
}

// Both boxes sink into the silver dialog: grey then black at the top and left, white then silver
// at the bottom and right, white inside.
TEST_F(login_dialog, edit_boxes_have_a_lowered_3d_border)
{
    auto d = open("[DataBase]\nservername=s\ndbms=oracle\nlogid=scott\n");
    d->show();
    // The wait runs the event loop, so that showing the window is dealt with before the boxes are
    // grabbed.
    QTest::qWait(20);
    for (const char* name : {"sle_username", "sle_password"}) {
        SCOPED_TRACE(name);
        QLineEdit* edit = edit_of(d.get(), name);
        // Without the focus no blinking text cursor can get into the picture.
        edit->clearFocus();
        const QImage image = edit->grab().toImage();
        test_support::expect_lowered_edge(image);
        // The sample is counted from the bottom right corner, away from the text at the left: a
        // box of 100 by 20 pixels is read at (96, 16).
        EXPECT_EQ(image.pixelColor(image.width() - 4, image.height() - 4), QColor(255, 255, 255)) << "white inside";
    }
}
