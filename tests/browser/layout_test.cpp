// w_quorlin as the user sees it before any data: its controls, their texts, fonts, borders and
// colours; that each lies inside the window and its group box, none over another but where the
// status line lays them so, and every text fits its control; and the menu.
#include "browser/w_quorlin.h"
#include "platform/widgets/dataview/free_form_view.h"
#include "platform/widgets/dataview/view_model.h"
#include "platform/widgets/fonts.h"
#include "tests/support/lowered_edge.h"
#include "tests/support/modal.h"
#include "globals/mr.h"
#include "platform/core/units.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/window_place.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using browser_test::control;
using browser_test::label;

namespace {

// The controls on the window's area, shown or not (取消 shows while a read runs), in the order
// they were made: a later one lies above an earlier one where they overlap.
std::vector<QWidget*> controls_of(w_quorlin& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : window.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->objectName().isEmpty())
            controls.push_back(child);
    return controls;
}

QWidget* named(w_quorlin& window, const char* name)
{
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

std::string name_of(const QWidget* widget)
{
    return widget->objectName().toStdString();
}

// The status line's fields lie over one another: the three short ones over the right part of
// st_path, and each touching the next at its edge.
bool overlap_by_design(const QWidget* a, const QWidget* b)
{
    static const QStringList status_line{QStringLiteral("st_path"), QStringLiteral("st_start"),
                                         QStringLiteral("st_end"), QStringLiteral("st_result")};
    return status_line.contains(a->objectName()) && status_line.contains(b->objectName());
}

// A group box lies under what it holds whole.
bool frames(const QWidget* group, const QWidget* inside)
{
    return qobject_cast<const QGroupBox*>(group) && group->geometry().contains(inside->geometry());
}

// The part of a control's contents that no control above it covers, across the width: the room
// its text has (the status fields lie side by side, so a cover comes from the left or the right).
QRect uncovered_contents(w_quorlin& window, QWidget* widget)
{
    QRect room = widget->contentsRect().translated(widget->pos());
    const std::vector<QWidget*> all = controls_of(window);
    auto above = std::find(all.begin(), all.end(), widget);
    if (above == all.end())
        return room;
    for (auto it = above + 1; it != all.end(); ++it) {
        const QRect cover = (*it)->geometry();
        if (!cover.intersects(room))
            continue;
        if (cover.center().x() > room.center().x())
            room.setRight(std::min(room.right(), cover.left() - 1));
        else
            room.setLeft(std::max(room.left(), cover.right() + 1));
    }
    return room;
}

}  // namespace

TEST(w_quorlin_layout, every_control_is_there_with_its_kind_text_and_font)
{
    w_quorlin window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("病历阅读"));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

    const struct {
        const char* name;
        const char* kind;
        QString text;
    } controls[] = {
        {"gb_3", "QGroupBox", QStringLiteral("病人信息")},
        {"dw_patinfo", "platform::dataview::Control", {}},
        {"gb_1", "QGroupBox", QStringLiteral("病人列表")},
        {"dw_patinward", "platform::dataview::Control", {}},
        {"gb_2", "QGroupBox", QStringLiteral("病历列表")},
        {"dw_mr_list", "platform::dataview::Control", {}},
        {"cb_retrieve", "QPushButton", QStringLiteral("病人列表")},
        {"cb_read", "QPushButton", QStringLiteral("阅读病历")},
        {"cb_1", "QPushButton", QStringLiteral("关闭")},
        {"st_path", "QLabel", {}},
        {"st_start", "QLabel", {}},
        {"st_end", "QLabel", {}},
        {"st_result", "QLabel", {}},
        // A read's own: 取消 beside the buttons (shown while a read runs), its words on the left.
        {"cb_cancel", "QPushButton", QStringLiteral("取消")},
        {"st_read", "QLabel", {}},
    };
    for (const auto& c : controls) {
        QWidget* widget = named(window, c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->parentWidget(), window.centralWidget()) << c.name;
        EXPECT_STREQ(widget->metaObject()->className(), c.kind) << c.name;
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
        EXPECT_EQ(label(window, name).palette().color(QPalette::Disabled, QPalette::Window), QColor(192, 192, 192))
            << name;
    }
    EXPECT_FALSE(label(window, "st_path").autoFillBackground()) << "the system's default colours";
}

// At the size it opens with, the window shows every control whole, none cut by its edges or
// hidden under the menu.
TEST(w_quorlin_layout, every_control_lies_inside_the_window)
{
    w_quorlin window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.centralWidget()->rect();
    const std::vector<QWidget*> controls = controls_of(window);
    EXPECT_GE(controls.size(), 15u);
    for (QWidget* widget : controls)
        EXPECT_TRUE(area.contains(widget->geometry())) << name_of(widget) << " leaves the window's area";
    EXPECT_LE(window.menuBar()->geometry().bottom(), window.centralWidget()->geometry().top());
}

// Each list and the details lie within the frame of their group box, below its title; the
// details above both lists, the patients left of the records, the buttons below the lists and
// the status line below the buttons, st_path from the window's left edge under the other three.
TEST(w_quorlin_layout, the_views_lie_in_their_group_boxes_in_the_window_s_arrangement)
{
    w_quorlin window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (auto [view, frame] : {std::pair{"dw_patinfo", "gb_3"}, {"dw_patinward", "gb_1"}, {"dw_mr_list", "gb_2"}}) {
        auto* group = qobject_cast<QGroupBox*>(named(window, frame));
        ASSERT_NE(group, nullptr) << frame;
        const QRect place = named(window, view)->geometry();
        EXPECT_TRUE(group->geometry().contains(place)) << view << " outside " << frame;
        // Below the title's line of text.
        EXPECT_GT(place.top(), group->y() + QFontMetrics(group->font()).ascent())
            << view << " over the title of " << frame;
        // No other group box reaches into it.
        for (const char* other : {"gb_1", "gb_2", "gb_3"}) {
            if (std::string(other) != frame) {
                EXPECT_FALSE(named(window, other)->geometry().intersects(place)) << other << " over " << view;
            }
        }
    }
    const QRect details = named(window, "gb_3")->geometry();
    const QRect patients = named(window, "gb_1")->geometry();
    const QRect records = named(window, "gb_2")->geometry();
    EXPECT_LT(details.bottom(), std::min(patients.top(), records.top()));
    EXPECT_LT(patients.right(), records.left());
    for (const char* name : {"cb_retrieve", "cb_read", "cb_1", "cb_cancel", "st_read"}) {
        const QRect place = named(window, name)->geometry();
        EXPECT_GT(place.top(), std::max(patients.bottom(), records.bottom())) << name;
        EXPECT_LT(place.bottom(), named(window, "st_path")->geometry().top()) << name;
    }
    const QRect path = named(window, "st_path")->geometry();
    EXPECT_EQ(path.left(), 0);
    for (const char* name : {"st_start", "st_end", "st_result"}) {
        const QRect place = named(window, name)->geometry();
        EXPECT_TRUE(place.top() >= path.top() && place.bottom() <= path.bottom()) << name << " on st_path's line";
        EXPECT_TRUE(place.intersects(path) && place.left() > path.center().x())
            << name << " over the right part of st_path";
    }
}

// Controls do not lie over one another, but for the status line's fields, where the short ones
// lie above st_path (made after it) so their texts stay readable.
TEST(w_quorlin_layout, no_two_controls_overlap_but_the_status_fields)
{
    w_quorlin window;
    const std::vector<QWidget*> controls = controls_of(window);
    for (std::size_t a = 0; a < controls.size(); ++a) {
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
            if (frames(controls[a], controls[b]) || frames(controls[b], controls[a]) ||
                overlap_by_design(controls[a], controls[b]))
                continue;
            EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
                << name_of(controls[a]) << " and " << name_of(controls[b]) << " overlap";
        }
    }
    // Each frame lies below what it frames.
    auto index = [&](const char* name) {
        return std::find(controls.begin(), controls.end(), named(window, name)) - controls.begin();
    };
    EXPECT_LT(index("gb_3"), index("dw_patinfo"));
    EXPECT_LT(index("gb_1"), index("dw_patinward"));
    EXPECT_LT(index("gb_2"), index("dw_mr_list"));
    for (const char* name : {"st_start", "st_end", "st_result"})
        EXPECT_LT(index("st_path"), index(name)) << name;
}

// Every text the window shows fits its control whole in the font this workstation draws it in:
// the group boxes' titles, the buttons' words, and the status fields' longest texts in the part
// of each that no other field covers.
TEST(w_quorlin_layout, every_text_fits_its_control_in_its_font)
{
    platform::install_font_substitutes();
    w_quorlin window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto where = [](const QWidget* widget) { return " in " + QFontInfo(widget->font()).family().toStdString(); };
    for (const char* name : {"gb_1", "gb_2", "gb_3"}) {
        auto* group = qobject_cast<QGroupBox*>(named(window, name));
        const QFontMetrics metrics(group->font());
        EXPECT_LE(metrics.horizontalAdvance(group->title()) + metrics.averageCharWidth(), group->width())
            << name << where(group);
    }
    for (const char* name : {"cb_retrieve", "cb_read", "cb_1", "cb_cancel"}) {
        auto* button = qobject_cast<QPushButton*>(named(window, name));
        const QFontMetrics metrics(button->font());
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * margin, button->width()) << name << where(button);
        EXPECT_LE(metrics.height(),
                  button->height() - 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button))
            << name << where(button);
    }

    const struct {
        const char* name;
        QString text;
    } fields[] = {
        {"st_path", QStringLiteral("D:\\MRDATA\\78\\00123456\\3.doc")},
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
        const QFontMetrics metrics(status.font());
        // st_path shows its text left of the fields above it; a framed label keeps half an "x"
        // before its text.
        const QRect room = uncovered_contents(window, &status);
        EXPECT_LE(metrics.horizontalAdvance(f.text), room.width() - metrics.horizontalAdvance(QLatin1Char('x')) / 2)
            << f.name << " cuts " << f.text.toStdString() << where(&status);
        EXPECT_LE(metrics.height(), room.height()) << f.name << where(&status);
    }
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
                    EXPECT_LE(place.right(), other.left())
                        << model.item_at(a).name << " over " << model.item_at(b).name;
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

// A screen reader names each list and the details by the title of their frame, the bed number by
// its caption, each button by its text.
TEST(w_quorlin_layout, a_screen_reader_names_every_control)
{
    w_quorlin window;
    window.show();
    const platform::dataview::FreeFormView& details = *control(window, "dw_patinfo").free_form();
    const auto& model = control(window, "dw_patinfo").model();
    auto field = [&](const char* name) -> QWidget* {
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.item_at(c).name == name)
                return details.object_widget(c);
        return nullptr;
    };
    QWidget* bed = field("pats_in_hospital_bed_no");
    ASSERT_NE(bed, nullptr);
    const struct {
        QWidget* control;
        QString name;
    } names[] = {
        {&control(window, "dw_patinward").presenter(), QStringLiteral("病人列表")},
        {&control(window, "dw_mr_list").presenter(), QStringLiteral("病历列表")},
        {&control(window, "dw_patinfo").presenter(), QStringLiteral("病人信息")},
        {bed, QStringLiteral("床号")},
        {named(window, "cb_retrieve"), QStringLiteral("病人列表")},
        {named(window, "cb_read"), QStringLiteral("阅读病历")},
        {named(window, "cb_1"), QStringLiteral("关闭")},
        {named(window, "cb_cancel"), QStringLiteral("取消")},
    };
    for (const auto& n : names) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(n.control);
        ASSERT_NE(spoken, nullptr) << name_of(n.control);
        EXPECT_EQ(spoken->text(QAccessible::Name), n.name) << name_of(n.control);
    }
    // The grids are read as tables under that name, whichever row is current.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&control(window, "dw_patinward").presenter())->role(),
              QAccessible::Table);
    // Every other field of the details shows a value: it is read by its value (the patient's
    // name, the diagnosis) and described by its caption.
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.item_at(c).kind == platform::dataview::ItemKind::column && details.object_widget(c) != bed) {
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(details.object_widget(c));
            EXPECT_FALSE(field->text(QAccessible::Description).isEmpty()) << model.item_at(c).name;
        }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field("pat_master_index_name"))->text(QAccessible::Description),
              QStringLiteral("姓名"));
}

TEST(m_main, exit_closes_the_window_and_help_tells_what_runs)
{
    w_quorlin window;
    window.show();
    QMenuBar* bar = window.menuBar();
    ASSERT_EQ(bar->objectName(), QStringLiteral("m_main"));
    const QList<QAction*> top = bar->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("文件"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("帮助"));
    ASSERT_NE(top[0]->menu(), nullptr);
    EXPECT_EQ(top[0]->menu()->objectName(), QStringLiteral("m_file"));
    const QList<QAction*> file = top[0]->menu()->actions();
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(file[0]->text(), QStringLiteral("退出"));
    EXPECT_EQ(file[0]->objectName(), QStringLiteral("m_exit"));
    ASSERT_NE(top[1]->menu(), nullptr);
    EXPECT_EQ(top[1]->menu()->objectName(), QStringLiteral("m_close"));
    const QList<QAction*> help = top[1]->menu()->actions();
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0]->text(), QStringLiteral("关于病历阅读"));

    // The box names the program, the build's version and what it runs on, and closes again.
    QString shown;
    test_support::ModalScript about;
    about.window(QStringLiteral("about_quorlin"), [&shown](QWidget* box) {
        shown = box->windowTitle() + QLatin1Char('|') + qobject_cast<QMessageBox*>(box)->text();
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    help[0]->trigger();
    EXPECT_TRUE(about.done());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("关于病历阅读|病历阅读"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("版本 " QUORLIN_VERSION))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()))) << shown.toStdString();
    // The driver manager the tests connect through, by its own word.
    EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("\\nunixODBC [0-9]+\\.[0-9]+"))))
        << shown.toStdString();
    EXPECT_TRUE(window.isVisible());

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

namespace {

// The window of the whole test hospital (ward "0000": every bed), opened as the program opens it.
struct ward_window : ::testing::Test {
    void SetUp() override { forget_place(); }
    void TearDown() override { forget_place(); }
    static void forget_place()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("quorlin"), QStringLiteral("quorlin"))
            .remove(QStringLiteral("w_quorlin"));
    }
    static std::unique_ptr<browser_test::WardWindow> open()
    {
        auto ward = std::make_unique<browser_test::WardWindow>(
            browser_test::WardWindowSetup{.ward = "0000", .word_processor = false, .server = "127.61.31.90"});
        if (!ward->opened())
            return nullptr;
        QTest::qWait(20);  // the platform's resize of a restored or maximised window
        return ward;
    }
};

QRect place_of(w_quorlin& window, const char* name)
{
    return named(window, name)->geometry();
}

QTableView& grid_of(w_quorlin& window, const char* name)
{
    return *qobject_cast<QTableView*>(&control(window, name).presenter());
}

}  // namespace

// At its design size the window is laid out as designed; made larger, the details widen, the two
// lists share the extra width (the patient list the larger part) and take the extra height, the
// buttons stay centred below them and the status line at the bottom, its fields in their order.
// The columns keep their widths: on a ward's 1920×1080 screen the patient list shows every column
// without scrolling sideways, and at least 40 beds.
TEST_F(ward_window, grows_with_the_window_and_shows_a_whole_ward_on_a_large_screen)
{
    std::map<std::string, QRect> designed;
    QSize design_area;
    std::vector<int> designed_columns;
    const struct {
        const char* what;
        QSize size;  // empty: maximised
    } sizes[] = {{"design size", w_quorlin::design_size()}, {"1280x800", {1280, 800}}, {"maximised", {}}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.what);
        const auto ward = open();
        ASSERT_NE(ward, nullptr);
        w_quorlin* const window = &ward->window();
        if (s.size.isEmpty())
            window->showMaximized();
        else
            window->resize(s.size);
        QTRY_VERIFY(s.size.isEmpty() ? window->isMaximized() : window->size() == s.size);
        QTest::qWait(20);
        const QRect area = window->centralWidget()->rect();
        if (!s.size.isEmpty()) {
            EXPECT_EQ(window->size(), s.size);
        } else {
            EXPECT_GE(window->width(), 1900);
            EXPECT_GE(window->height(), 1000);
        }

        // Every control inside the window, none over another but where the status line lays them so.
        const std::vector<QWidget*> controls = controls_of(*window);
        for (QWidget* widget : controls)
            EXPECT_TRUE(area.contains(widget->geometry())) << name_of(widget) << " leaves the window's area";
        for (std::size_t a = 0; a < controls.size(); ++a)
            for (std::size_t b = a + 1; b < controls.size(); ++b)
                if (!frames(controls[a], controls[b]) && !frames(controls[b], controls[a]) &&
                    !overlap_by_design(controls[a], controls[b])) {
                    EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
                        << name_of(controls[a]) << " and " << name_of(controls[b]) << " overlap";
                }

        std::vector<int> columns;
        QTableView& patients = grid_of(*window, "dw_patinward");
        for (int c = 0; c < patients.model()->columnCount(); ++c)
            columns.push_back(patients.columnWidth(c));
        if (designed.empty()) {
            for (QWidget* widget : controls)
                designed[name_of(widget)] = widget->geometry();
            design_area = area.size();
            designed_columns = columns;
            continue;
        }
        const QSize extra = area.size() - design_area;
        ASSERT_GT(extra.width(), 0);
        ASSERT_GT(extra.height(), 0);
        auto grown = [&](const char* name) { return place_of(*window, name).size() - designed[name].size(); };

        // The details widen with the window; the lists share the width in their designed
        // proportion and both take the whole extra height.
        EXPECT_EQ(grown("gb_3").width(), extra.width());
        EXPECT_EQ(grown("dw_patinfo").width(), extra.width());
        const QSize patients_grown = grown("gb_1");
        const QSize records_grown = grown("gb_2");
        EXPECT_EQ(patients_grown.width() + records_grown.width(), extra.width());
        EXPECT_GT(patients_grown.width(), records_grown.width());
        EXPECT_NEAR(double(patients_grown.width()) / extra.width(), 1513.0 / (1513 + 1289), 0.01);
        EXPECT_EQ(grown("dw_patinward"), patients_grown);
        EXPECT_EQ(grown("dw_mr_list"), records_grown);
        for (const char* list : {"gb_1", "gb_2", "dw_patinward", "dw_mr_list"})
            EXPECT_EQ(grown(list).height(), extra.height()) << list;
        EXPECT_LT(place_of(*window, "gb_1").right(), place_of(*window, "gb_2").left());

        // The buttons below the lists, centred as they were designed; the status line at the
        // bottom, as wide as the window, its fields in their order over its right part.
        const int lists_bottom = std::max(place_of(*window, "gb_1").bottom(), place_of(*window, "gb_2").bottom());
        for (const char* button : {"cb_retrieve", "cb_read", "cb_1", "cb_cancel"}) {
            EXPECT_GT(place_of(*window, button).top(), lists_bottom) << button;
            EXPECT_EQ(place_of(*window, button).center().x() - area.center().x(),
                      designed[button].center().x() - QRect(QPoint(), design_area).center().x())
                << button;
        }
        EXPECT_EQ(area.bottom() - place_of(*window, "st_path").bottom(),
                  design_area.height() - 1 - designed["st_path"].bottom());
        EXPECT_EQ(area.right() - place_of(*window, "st_path").right(),
                  design_area.width() - 1 - designed["st_path"].right());
        EXPECT_EQ(place_of(*window, "st_path").left(), 0);
        EXPECT_LT(place_of(*window, "st_start").left(), place_of(*window, "st_end").left());
        EXPECT_LT(place_of(*window, "st_end").left(), place_of(*window, "st_result").left());
        EXPECT_EQ(area.right() - place_of(*window, "st_result").right(),
                  design_area.width() - 1 - designed["st_result"].right());

        // Never stretched: the columns as wide as at the design size.
        EXPECT_EQ(columns, designed_columns);
        if (s.size.isEmpty()) {
            // The scroll bars follow the new size once the events queued by it have run.
            QTRY_VERIFY_WITH_TIMEOUT(!patients.horizontalScrollBar()->isVisible(), 2000);
            EXPECT_GE(patients.viewport()->height() / patients.verticalHeader()->defaultSectionSize(), 40);
        }
        window->close();
    }
}

// The window opens where the user left it, maximised if it was, but only on a screen that is
// there now: a place off every screen gives the design size, centred.
TEST_F(ward_window, opens_where_the_user_left_it_on_a_screen_that_exists)
{
    {
        const auto ward = open();
        ASSERT_NE(ward, nullptr);
        w_quorlin* const window = &ward->window();
        EXPECT_FALSE(window->isMaximized()) << "the first start: the design size";
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        window->close();
    }
    {
        const auto ward = open();
        ASSERT_NE(ward, nullptr);
        w_quorlin* const window = &ward->window();
        EXPECT_TRUE(window->isMaximized());
        window->showNormal();
        QTRY_VERIFY(!window->isMaximized());
        window->setGeometry(100, 60, 1000, 700);
        QTRY_COMPARE(window->geometry(), QRect(100, 60, 1000, 700));
        window->close();
    }
    {
        const auto ward = open();
        ASSERT_NE(ward, nullptr);
        w_quorlin* const window = &ward->window();
        EXPECT_FALSE(window->isMaximized());
        EXPECT_EQ(window->geometry(), QRect(100, 60, 1000, 700));
        window->close();
    }
    // Left on a monitor that has since gone (right of this one).
    platform::remember_place(QStringLiteral("w_quorlin"), {QRect(2100, 100, 1000, 700), true});
    const auto ward = open();
    ASSERT_NE(ward, nullptr);
    w_quorlin* const window = &ward->window();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->size(), w_quorlin::design_size());
    const QPoint centre = platform::centred_units(QGuiApplication::primaryScreen()->size(), {2953, 1920});
    EXPECT_EQ(window->pos(), QPoint(platform::x_pixels(centre.x()), platform::y_pixels(centre.y()))) << "centred";
}
