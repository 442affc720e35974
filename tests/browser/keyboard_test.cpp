// The main window by keyboard alone, against the test hospital: Tab and Shift+Tab go round the
// controls and never through a list's cells, only the row keys move a current row, the buttons
// are pressed with Space or Enter, and the window can be closed without the mouse.
#include "browser/read_words.h"
#include "browser/w_quorlin.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"
#include "globals/mr.h"
#include "tests/support/modal.h"
#include "tests/support/test_database.h"
#include "transfer/vantor.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using browser_test::cell;
using browser_test::control;

namespace {

// Ward 2301 (普通外科): row 1 孙强 with documents 1 and 2, row 2 an empty bed, row 3 周杰 with
// one document, row 4 an empty bed. Nobody serves the documents: a read ends in -2.
struct keyboard : ::testing::Test {
    browser_test::WardWindow ward{{.word_processor = false, .server = "127.61.33.20"}};
    std::vector<std::string>& trail = ward.trail;
    w_quorlin* window = ward.opened() ? &ward.window() : nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(ward.opened());
        ASSERT_EQ(patients().rowcount(), 4);
        ASSERT_EQ(records().rowcount(), 2);
    }

    platform::dataview::Control& patients() { return control(*window, "dw_patinward"); }
    platform::dataview::Control& records() { return control(*window, "dw_mr_list"); }
    // Where a control takes the keys (a list: its inner view).
    QWidget& named(const char* name)
    {
        QWidget* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
        if (auto* list = qobject_cast<platform::dataview::Control*>(widget))
            return *list->focus_widget();
        return *widget;
    }

    // A read started by these keys runs to its end (-2 and its message); the window gets its
    // activation back, as a desktop gives it when a message box closes.
    void read_by(const QKeySequence& keys)
    {
        test_support::ModalScript unreachable;
        unreachable.message(fetch_failure_title(), fetch_words(VANTOR_ERR_CONNECT).advice);
        press(keys);
        ASSERT_TRUE(browser_test::wait_for_read_end(*window));
        EXPECT_TRUE(unreachable.done());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    }

    // The control that holds the focus (a list's inner view counts as the list).
    std::string focused()
    {
        for (QWidget* w = QApplication::focusWidget(); w && w != window; w = w->parentWidget())
            if (qobject_cast<QPushButton*>(w) || qobject_cast<platform::dataview::Control*>(w))
                return w->objectName().toStdString();
        return "?";
    }
    void press(const QKeySequence& keys)
    {
        for (int i = 0; i < keys.count(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, keys[i].key(), keys[i].keyboardModifiers());
        }
    }
};

}  // namespace

TEST_F(keyboard, tab_goes_round_the_controls_and_only_the_row_keys_move_a_row)
{
    struct Case {
        const char* start;
        QKeySequence keys;
        const char* focus;
        long patient, record;  // the current rows afterwards
    } const cases[] = {
        // Round the window, forwards and back, from the last document of 孙强.
        {"dw_mr_list", QKeySequence(Qt::Key_Tab), "cb_retrieve", 1, 2},
        {"dw_mr_list", QKeySequence(Qt::Key_Tab, Qt::Key_Tab), "cb_1", 1, 2},
        {"dw_mr_list", QKeySequence(Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab), "cb_read", 1, 2},
        {"dw_mr_list", QKeySequence(Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab), "dw_patinward", 1, 2},
        {"dw_patinward", QKeySequence(Qt::Key_Tab), "dw_patinfo", 1, 2},
        {"dw_patinfo", QKeySequence(Qt::Key_Tab), "dw_mr_list", 1, 2},
        {"dw_mr_list", QKeySequence(Qt::SHIFT | Qt::Key_Backtab), "dw_patinfo", 1, 2},
        {"dw_patinward", QKeySequence(Qt::SHIFT | Qt::Key_Backtab), "cb_read", 1, 2},
        {"cb_retrieve", QKeySequence(Qt::SHIFT | Qt::Key_Backtab), "dw_mr_list", 1, 2},
        // Through the buttons, then the lists, in the given order.
        {"cb_retrieve", QKeySequence(Qt::Key_Tab), "cb_1", 1, 2},
        {"cb_retrieve", QKeySequence(Qt::Key_Tab, Qt::Key_Tab), "cb_read", 1, 2},
        {"cb_retrieve", QKeySequence(Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab), "dw_patinward", 1, 2},
        // Tab and the other keys that are no row keys leave every row where it is.
        {"dw_patinward", QKeySequence(Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab), "cb_1", 1, 2},
        {"dw_patinward", QKeySequence(Qt::Key_Right, Qt::Key_Left, Qt::Key_Space, Qt::Key_Return), "dw_patinward", 1,
         2},
        {"dw_mr_list", QKeySequence(Qt::Key_Right, Qt::Key_Left, Qt::Key_Space, Qt::Key_1), "dw_mr_list", 1, 2},
        {"dw_mr_list", QKeySequence(Qt::Key_Escape, Qt::Key_F2, Qt::Key_Backspace), "dw_mr_list", 1, 2},
        // The row keys. A patient with documents hands the focus to them.
        {"dw_patinward", QKeySequence(Qt::Key_Down), "dw_patinward", 2, 0},
        {"dw_patinward", QKeySequence(Qt::Key_End), "dw_patinward", 4, 0},
        {"dw_patinward", QKeySequence(Qt::Key_PageDown), "dw_patinward", 4, 0},
        {"dw_mr_list", QKeySequence(Qt::Key_Up), "dw_mr_list", 1, 1},
        {"dw_mr_list", QKeySequence(Qt::Key_Home), "dw_mr_list", 1, 1},
        {"dw_mr_list", QKeySequence(Qt::Key_PageUp, Qt::Key_End), "dw_mr_list", 1, 2},
        {"dw_mr_list", QKeySequence(Qt::CTRL | Qt::Key_Home), "dw_mr_list", 1, 1},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.start) + " " + c.keys.toString().toStdString();
        // Each case from the window as it opened: 孙强's bed, his last document.
        patients().setrow(1);
        records().setrow(2);
        named(c.start).setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focused(), c.start) << what;
        press(c.keys);
        EXPECT_EQ(focused(), c.focus) << what;
        EXPECT_EQ(patients().getrow(), c.patient) << what;
        EXPECT_EQ(c.record == 0 ? records().rowcount() : records().getrow(), c.record) << what;
    }
}

// The road of a nurse without a mouse: Tab to the buttons, read the highlighted document, move
// to the next bed, close the window.
TEST_F(keyboard, a_nurse_reads_and_closes_without_the_mouse)
{
    records().setfocus();
    const std::string last = cell(records(), 2, "file_no");
    press(QKeySequence(Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab));
    ASSERT_EQ(focused(), "cb_read");
    read_by(QKeySequence(Qt::Key_Space));
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_TRUE(trail[0].find(" patient=23000001 visit=1 file=" + last + " ") != std::string::npos) << trail[0];
    ASSERT_EQ(focused(), "cb_read") << "the focus comes back where the read started";
    read_by(QKeySequence(Qt::Key_Return));
    ASSERT_EQ(trail.size(), 2u) << "Enter presses the button too";
    EXPECT_EQ(trail[1].substr(trail[1].find(" user=")), trail[0].substr(trail[0].find(" user=")));

    // The button with the focus shows it.
    auto& cb_read = *window->findChild<QPushButton*>(QStringLiteral("cb_read"));
    const QImage focused_look = cb_read.grab().toImage();
    press(QKeySequence(Qt::Key_Tab));
    EXPECT_NE(cb_read.grab().toImage(), focused_look);

    ASSERT_EQ(focused(), "dw_patinward");
    press(QKeySequence(Qt::Key_Down, Qt::Key_Down));
    EXPECT_EQ(patients().getrow(), 3);
    EXPECT_EQ(cell(records(), 1, "patient_id"), "2300000123");
    EXPECT_EQ(focused(), "dw_mr_list") << "the patient's documents take the focus";

    // 关闭 by Tab and Space.
    press(QKeySequence(Qt::Key_Tab, Qt::Key_Tab));
    ASSERT_EQ(focused(), "cb_1");
    press(QKeySequence(Qt::Key_Space));
    EXPECT_FALSE(window->isVisible());
}

// While a read runs, "取消" shows: it comes after "阅读病历".
TEST_F(keyboard, cancel_comes_after_read_in_the_tab_order)
{
    QWidget& cancel = named("cb_cancel");
    cancel.show();
    named("cb_read").setFocus(Qt::TabFocusReason);
    press(QKeySequence(Qt::Key_Tab));
    EXPECT_EQ(focused(), "cb_cancel");
    press(QKeySequence(Qt::Key_Tab));
    EXPECT_EQ(focused(), "dw_patinward");
    press(QKeySequence(Qt::SHIFT | Qt::Key_Backtab, Qt::SHIFT | Qt::Key_Backtab));
    EXPECT_EQ(focused(), "cb_read");
    cancel.hide();
}

TEST_F(keyboard, f10_and_alt_reach_the_menu_whose_exit_closes_the_window)
{
    QMenuBar& bar = *window->menuBar();
    for (const Qt::Key key : {Qt::Key_F10, Qt::Key_Alt}) {
        records().setfocus();
        press(QKeySequence(key));
        ASSERT_NE(bar.activeAction(), nullptr) << key;
        EXPECT_EQ(bar.activeAction()->text(), QStringLiteral("文件")) << key;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    }
    records().setfocus();
    press(QKeySequence(Qt::Key_F10));
    QWidget* file = QApplication::activePopupWidget();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->objectName(), QStringLiteral("m_file"));
    QTest::keyClick(file, Qt::Key_Down);
    QTest::keyClick(file, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}
