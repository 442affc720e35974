// w_quorlin as the user sees it before any data: its controls, their places, texts, fonts,
// borders and colours, the tab order, and the menu.
#include "browser/w_quorlin.h"
#include "tests/support/workstation.h"
#include "platform/dataview/free_form_view.h"
#include "platform/dataview/view_model.h"
#include "platform/fonts.h"
#include "platform/units.h"
#include "tests/support/lowered_edge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using browser_test::control;
using browser_test::label;

TEST(w_quorlin_layout, every_control_in_its_place_with_its_text)
{
    w_quorlin window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("病历阅读"));
    EXPECT_EQ(window.size(), QSize(platform::x_pixels(2953), platform::y_pixels(1920)));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

    const struct {
        const char* name;
        const char* kind;
        QString text;
        int x, y, width, height;
    } controls[] = {
        {"gb_3", "QGroupBox", QStringLiteral("病人信息"), 14, 8, 2871, 336},
        {"dw_patinfo", "platform::dataview::Control", {}, 59, 68, 2784, 248},
        {"gb_1", "QGroupBox", QStringLiteral("病人列表"), 23, 348, 1513, 1152},
        {"dw_patinward", "platform::dataview::Control", {}, 69, 412, 1422, 1056},
        {"gb_2", "QGroupBox", QStringLiteral("病历列表"), 1586, 344, 1289, 1148},
        {"dw_mr_list", "platform::dataview::Control", {}, 1632, 416, 1211, 1052},
        {"cb_retrieve", "QPushButton", QStringLiteral("病人列表"), 667, 1528, 357, 108},
        {"cb_read", "QPushButton", QStringLiteral("阅读病历"), 1221, 1524, 357, 108},
        {"cb_1", "QPushButton", QStringLiteral("关闭"), 1774, 1524, 357, 108},
        {"st_path", "QLabel", {}, 0, 1660, 2770, 76},
        {"st_start", "QLabel", {}, 1403, 1660, 526, 76},
        {"st_end", "QLabel", {}, 1920, 1660, 585, 76},
        {"st_result", "QLabel", {}, 2501, 1660, 279, 76},
        // A read's own: 取消 beside the buttons (shown while a read runs), its words on the left.
        {"cb_cancel", "QPushButton", QStringLiteral("取消"), 2175, 1524, 357, 108},
        {"st_read", "QLabel", {}, 23, 1524, 630, 108},
    };
    for (const auto& c : controls) {
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_STREQ(widget->metaObject()->className(), c.kind) << c.name;
        EXPECT_EQ(widget->geometry(), platform::unit_rect(c.x, c.y, c.width, c.height)) << c.name;
        if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(group->title(), c.text) << c.name;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), c.text) << c.name;
        }
        if (auto* text = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(text->text(), QString()) << c.name << ": empty at start";
        }
        if (std::string(c.kind) != "platform::dataview::Control") {
            EXPECT_EQ(widget->font().family(), QStringLiteral("Arial")) << c.name;
            EXPECT_EQ(widget->font().pointSize(), 10) << c.name;
            EXPECT_EQ(widget->font().weight(), QFont::Normal) << c.name;
        }
    }

    for (const char* name : {"dw_patinfo", "dw_patinward", "dw_mr_list"})
        EXPECT_EQ(control(window, name).frameShadow(), QFrame::Sunken) << name;
    EXPECT_EQ(control(window, "dw_patinfo").definition().name, "d_pat_info");
    EXPECT_EQ(control(window, "dw_patinward").definition().name, "d_pat_inward_all");
    EXPECT_EQ(control(window, "dw_mr_list").definition().name, "d_browse_mr");

    for (const char* name : {"st_path", "st_start", "st_end", "st_result"}) {
        QLabel& status = label(window, name);
        EXPECT_FALSE(status.isEnabled()) << name;
        EXPECT_EQ(status.frameShadow(), QFrame::Sunken) << name;
        EXPECT_NE(status.frameShape(), QFrame::NoFrame) << name;
    }
    for (const char* name : {"st_start", "st_end", "st_result"}) {
        EXPECT_TRUE(label(window, name).autoFillBackground()) << name;
        EXPECT_EQ(label(window, name).palette().color(QPalette::Disabled, QPalette::Window), QColor(192, 192, 192)) << name;
    }
    EXPECT_FALSE(label(window, "st_path").autoFillBackground()) << "the system's default colours";

    // The short status fields lie above st_path, so their texts stay readable.
    QWidget* area = window.centralWidget();
    const QObjectList order = area->children();
    EXPECT_LT(order.indexOf(&label(window, "st_path")), order.indexOf(&label(window, "st_start")));
    EXPECT_LT(order.indexOf(window.findChild<QWidget*>(QStringLiteral("gb_1"))), order.indexOf(&control(window, "dw_patinward")));
}

// The lists and the details sink into the window.
TEST(w_quorlin_layout, the_data_views_have_a_sunken_border)
{
    w_quorlin window;
    window.show();
    for (const char* name : {"dw_patinfo", "dw_patinward", "dw_mr_list"}) {
        SCOPED_TRACE(name);
        test_support::expect_lowered_edge(control(window, name).grab().toImage());
    }
}

// Widened to what they show in this workstation's faces, the details keep their order on each
// line and stay inside their panel.
TEST(w_quorlin_layout, the_details_stay_in_their_panel_in_their_order)
{
    platform::install_font_substitutes();
    w_quorlin window;
    window.show();
    auto& details = control(window, "dw_patinfo");
    const platform::dataview::FreeFormView& form = *details.free_form();
    const auto& model = details.model();
    for (int a = 0; a < model.columnCount(); ++a) {
        const QRect place = form.object_widget(a)->geometry();
        EXPECT_TRUE(form.rect().contains(place)) << model.item_at(a).name;
        for (int b = 0; b < model.columnCount(); ++b) {
            const auto& designed_a = model.item_at(a).geometry;
            const auto& designed_b = model.item_at(b).geometry;
            const QRect other = form.object_widget(b)->geometry();
            const bool same_line = place.top() <= other.bottom() && other.top() <= place.bottom();
            if (same_line && designed_a.x < designed_b.x) {
                EXPECT_LT(place.x(), other.x()) << model.item_at(a).name << " before " << model.item_at(b).name;
                if (designed_a.x + designed_a.width <= designed_b.x) {
                    EXPECT_LE(place.right(), other.left()) << model.item_at(a).name << " over " << model.item_at(b).name;
                }
            }
        }
    }
}

TEST(w_quorlin_layout, the_status_texts_can_be_read_though_the_fields_are_disabled)
{
    w_quorlin window;
    window.show();
    const struct {
        const char* name;
        QString text;
    } fields[] = {
        {"st_path", QStringLiteral("D:\\MRDATA\\78\\00123456\\3.doc")},
        {"st_start", QStringLiteral("开始时间:08:15:42")},
        {"st_end", QStringLiteral("结束时间:08:15:43")},
        {"st_result", QStringLiteral("-4   失败")},
    };
    for (const auto& f : fields) {
        QLabel& status = label(window, f.name);
        status.setText(f.text);
        const QImage drawn = status.grab(status.contentsRect()).toImage();
        // The darkest pixel inside the border: the text's, which must stand out from the
        // background (silver 192, or the window's own light grey for st_path).
        int darkest = 255;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
        EXPECT_LT(darkest, 100) << f.name;
    }
}

TEST(w_quorlin_layout, the_status_fields_hold_their_longest_texts_whole)
{
    w_quorlin window;
    const struct {
        const char* name;
        QString text;
    } fields[] = {
        {"st_start", QStringLiteral("开始时间:23:58:58")},
        {"st_end", QStringLiteral("结束时间:23:58:58")},
        {"st_result", QStringLiteral("-5   失败")},
        // A read's progress and its outcome in words.
        {"st_read", QStringLiteral("读取中 1,048,575 字节")},
        {"st_read", QStringLiteral("读取中 1,023.9 MB")},
        {"st_read", QStringLiteral("等待上次读取结束…")},
        {"st_read", QStringLiteral("本机无法写入病历文件")},
        {"st_read", QStringLiteral("病历服务器无法连接")},
        {"st_read", QStringLiteral("病历已取回，未能打开")},
    };
    for (const auto& f : fields) {
        QLabel& status = label(window, f.name);
        // Inside its border a framed label keeps half an "x" before its text.
        const QFontMetrics metrics(status.font());
        const int room = status.contentsRect().width() - metrics.horizontalAdvance(QLatin1Char('x')) / 2;
        EXPECT_LE(metrics.horizontalAdvance(f.text), room) << f.name << " cuts " << f.text.toStdString() << " in "
                                                           << QFontInfo(status.font()).family().toStdString();
    }
}

TEST(w_quorlin_layout, tab_goes_through_buttons_then_lists_in_the_given_order)
{
    w_quorlin window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.findChild<QWidget*>(QStringLiteral("cb_retrieve"))->setFocus();

    // The name of the control that holds the focus (a list's inner view counts as the list).
    auto focused = [&window]() -> QString {
        for (QWidget* w = QApplication::focusWidget(); w && w != &window; w = w->parentWidget())
            if (!w->objectName().isEmpty() && (qobject_cast<QPushButton*>(w) || qobject_cast<platform::dataview::Control*>(w)))
                return w->objectName();
        return QStringLiteral("?");
    };
    QStringList seen{focused()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (focused() != seen.last())
            seen << focused();
    }
    EXPECT_EQ(seen.mid(0, 4), (QStringList{QStringLiteral("cb_retrieve"), QStringLiteral("cb_1"), QStringLiteral("cb_read"),
                                           QStringLiteral("dw_patinward")}))
        << seen.join(QLatin1Char(' ')).toStdString();
}

TEST(m_main, exit_closes_the_window_and_help_does_nothing)
{
    w_quorlin window;
    window.show();
    QMenuBar* bar = window.menuBar();
    ASSERT_EQ(bar->objectName(), QStringLiteral("m_main"));
    const QList<QAction*> top = bar->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("文件"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("帮助"));
    EXPECT_EQ(top[1]->objectName(), QStringLiteral("m_close"));
    ASSERT_NE(top[0]->menu(), nullptr);
    EXPECT_EQ(top[0]->menu()->objectName(), QStringLiteral("m_file"));
    const QList<QAction*> file = top[0]->menu()->actions();
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(file[0]->text(), QStringLiteral("退出"));
    EXPECT_EQ(file[0]->objectName(), QStringLiteral("m_exit"));

    EXPECT_TRUE(top[1]->isEnabled());
    top[1]->trigger();
    QTest::qWait(50);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible() && !qobject_cast<QMenu*>(w); }),
              1) << "no window opened";

    file[0]->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST(w_quorlin_closing, the_close_button_and_the_title_bar_close_the_window)
{
    for (bool by_button : {true, false}) {
        w_quorlin window;
        window.show();
        if (by_button)
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cb_1")), Qt::LeftButton);
        else
            window.close();
        EXPECT_FALSE(window.isVisible()) << by_button;
    }
}
