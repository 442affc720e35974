// The reading pane with a stand-in page helper on the same pipe (tests/support/fake_pages.cpp:
// a page of one grey, the document's first byte), which can be slow, answer out of order or die:
// only the current read's pages are ever drawn, a new read, a patient change and the lock empty
// the pane at once, and a helper that dies hands the read to the word processor. The splitter
// beside the pane stays where the user left it.
#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/units.h"
#include "platform/widgets/page_view.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/window_place.h"
#include "tests/support/modal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/vantord_process.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QSettings>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using browser_test::control;
using browser_test::label;
using browser_test::store_on_server;
using platform::Text;

namespace {

// quorlin.ini of ward 2301 with the reading pane.
void with_the_pane(browser_test::Workstation& workstation)
{
    workstation.dir.write(QStringLiteral("quorlin.ini"), "[dept]\r\nwardcode=2301\r\n[reader]\r\npane=1\r\n");
}

}  // namespace

namespace {

// 孙强 (row 1): his last document begins with 'B' ('A' the one before); 周杰 (row 3): 'Z'.
constexpr int his_last = 'B';
constexpr int his_first = 'A';
constexpr int zhou_jie = 'Z';

QPushButton& button(w_quorlin& window, const char* name)
{
    return *window.findChild<QPushButton*>(QString::fromLatin1(name));
}

platform::PageView& pane(w_quorlin& window)
{
    return *window.findChild<platform::PageView*>(QStringLiteral("pane"));
}

// The grey of the pane's first page, -1 while nothing is drawn there.
int first_page_grey(w_quorlin& window)
{
    auto* page = pane(window).findChild<QLabel*>(QStringLiteral("page_1"));
    if (!page || !pane(window).drawn(0))
        return -1;
    return qGray(page->pixmap().toImage().pixel(5, 5));
}

bool helper_running(const QString& folder)
{
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(QFile::encodeName(folder)))
            return true;
    }
    return false;
}

struct pane_case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> helper;  // the stand-in's settings
    // What the user does once the window is open; returns what the pane must show in the end
    // (a grey, or -1: nothing).
    std::function<int(w_quorlin&, browser_test::Workstation&)> act;
    int word_processor_starts = 0;
};

void read_and_wait(w_quorlin& window)
{
    QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
    EXPECT_TRUE(browser_test::wait_for_read_end(window));
}

// Waits (bounded) in the event loop until `holds`.
bool eventually(const std::function<bool()>& holds, int limit_ms = 10000)
{
    return QTest::qWaitFor(holds, limit_ms);
}

}  // namespace

TEST(reading_pane, only_the_current_reads_pages_are_drawn_and_nothing_outlives_a_change)
{
    const std::vector<pane_case> cases = {
        {"the read's first page is drawn and 成功 stands only then",
         {},
         [](w_quorlin& window, browser_test::Workstation&) -> int {
             read_and_wait(window);
             EXPECT_TRUE(eventually([&] { return first_page_grey(window) == his_last; }, 10000));
             EXPECT_TRUE(
                 eventually([&] { return label(window, "st_result").text() == QStringLiteral("0   成功"); }, 5000));
             EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("page_count"))->text(), QStringLiteral("共 3 页"));
             return his_last;
         }},
        {"用文字处理器打开 hands the copy on show to the word processor",
         {},
         [](w_quorlin& window, browser_test::Workstation& workstation) -> int {
             EXPECT_FALSE(button(window, "cb_word").isEnabled());
             read_and_wait(window);
             EXPECT_TRUE(eventually([&] { return first_page_grey(window) == his_last; }, 10000));
             EXPECT_TRUE(button(window, "cb_word").isEnabled());
             QTest::mouseClick(&button(window, "cb_word"), Qt::LeftButton);
             EXPECT_TRUE(workstation.wait_for_invocations(1));
             EXPECT_EQ(browser_test::file_bytes(workstation.received()), QByteArray("B operation note"));
             return his_last;
         },
         1},
        {"closing the word processor leaves the pane's copy, which 用文字处理器打开 opens again",
         {},
         [](w_quorlin& window, browser_test::Workstation& workstation) -> int {
             read_and_wait(window);
             EXPECT_TRUE(eventually([&] { return first_page_grey(window) == his_last; }, 10000));
             QTest::mouseClick(&button(window, "cb_word"), Qt::LeftButton);
             EXPECT_TRUE(workstation.wait_for_invocations(1));
             workstation.end_word_processor();
             EXPECT_TRUE(eventually([&] { return !workstation.word_processor_running(); }));
             QTest::qWait(2000);  // the window's watch sees the word processor gone (every 500 ms)
             EXPECT_EQ(workstation.copies().size(), 1) << "the pane still shows it";
             QTest::mouseClick(&button(window, "cb_word"), Qt::LeftButton);
             EXPECT_TRUE(workstation.wait_for_invocations(2));
             EXPECT_EQ(browser_test::file_bytes(workstation.received(2)), QByteArray("B operation note"));
             return his_last;
         },
         2},
        {"a late page of the last read, answered after the next read's, is dropped",
         {{"FAKE_PAGES_REORDER", "1"}},
         [](w_quorlin& window, browser_test::Workstation&) -> int {
             read_and_wait(window);
             EXPECT_EQ(label(window, "st_result").text(), QStringLiteral("0"));
             auto& records = control(window, "dw_mr_list");
             records.setrow(records.getrow() - 1);
             read_and_wait(window);
             // Looked at after every event: the late page must not show even for a moment.
             bool late_shown = false;
             const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
             while (std::chrono::steady_clock::now() < until) {
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                 late_shown = late_shown || first_page_grey(window) == his_last;
             }
             EXPECT_FALSE(late_shown);
             return his_first;
         }},
        {"a patient change empties the pane, and the page still on its way never shows",
         {{"FAKE_PAGES_DELAY_MS", "700"}},
         [](w_quorlin& window, browser_test::Workstation& workstation) -> int {
             read_and_wait(window);
             control(window, "dw_patinward").setrow(3);
             QTest::qWait(1200);
             EXPECT_NE(label(window, "st_result").text(), QStringLiteral("0   成功"));
             EXPECT_TRUE(workstation.copies().isEmpty()) << "no window shows the copy any more";
             return -1;
         }},
        {"a new read empties the pane at once",
         {{"FAKE_PAGES_DELAY_MS", "300"}},
         [](w_quorlin& window, browser_test::Workstation& workstation) -> int {
             read_and_wait(window);
             EXPECT_TRUE(eventually([&] { return first_page_grey(window) == his_last; }, 10000));
             control(window, "dw_patinward").setrow(3);
             QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
             EXPECT_EQ(first_page_grey(window), -1);
             EXPECT_TRUE(browser_test::wait_for_read_end(window));
             EXPECT_EQ(workstation.copies().size(), 1) << "the copy of the read before went with its page";
             EXPECT_TRUE(eventually([&] { return first_page_grey(window) == zhou_jie; }, 10000));
             return zhou_jie;
         }},
        {"the lock empties the pane and ends the helper",
         {},
         [](w_quorlin& window, browser_test::Workstation& workstation) -> int {
             read_and_wait(window);
             EXPECT_TRUE(eventually([&] { return first_page_grey(window) == his_last; }, 10000));
             const QString folder = workstation.run_folder() + QStringLiteral("/pages");
             EXPECT_TRUE(helper_running(folder));
             window.lock();
             EXPECT_TRUE(pane(window).empty());
             EXPECT_FALSE(helper_running(folder));
             EXPECT_FALSE(QDir(folder).exists());
             return -1;
         }},
        {"a helper that dies hands the read to the word processor, with a message",
         {{"FAKE_PAGES_DIE_ON", "1"}},
         [](w_quorlin& window, browser_test::Workstation& workstation) -> int {
             test_support::ModalScript told;
             told.message(QStringLiteral("病历阅读"), QStringLiteral("阅读窗格的绘页程序已中止，改用文字处理器打开。"));
             read_and_wait(window);
             EXPECT_TRUE(eventually([&] { return told.done(); }, 10000));
             EXPECT_TRUE(workstation.wait_for_invocations(1));
             EXPECT_EQ(label(window, "st_result").text(), QStringLiteral("0   成功"));
             return -1;
         },
         1},
    };

    for (const pane_case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("QUORLIN_PAGES_HELPER", QUORLIN_FAKE_PAGES);
        for (const auto& [name, value] : c.helper)
            qputenv(name, value);
        {
            browser_test::WardWindow ward({.ward = "",
                                           .server = "127.61.37.1",
                                           .documents = {{"E/MR/SURGERY/01/00230000/1.doc", "A admission note"},
                                                         {"E/MR/SURGERY/01/00230000/2.doc", "B operation note"},
                                                         {"E/MR/SURGERY/23/23000001/1.doc", "Z admission note"}},
                                           .prepare = with_the_pane});
            ASSERT_TRUE(ward.opened());
            browser_test::Workstation& workstation = ward.workstation;
            w_quorlin& window = ward.window();
            ASSERT_TRUE(window.findChild<platform::PageView*>(QStringLiteral("pane")));
            const int shown = c.act(window, workstation);
            EXPECT_EQ(first_page_grey(window), shown);
            if (!c.word_processor_starts) {
                EXPECT_FALSE(workstation.word_processor_running());
            }
        }
        for (const auto& [name, value] : c.helper)
            qunsetenv(name);
        qunsetenv("QUORLIN_PAGES_HELPER");
    }
}

namespace {

void forget_window_settings()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("quorlin"), QStringLiteral("quorlin"))
        .remove(QStringLiteral("w_quorlin"));
}

// Opens the window as the program does, at `size`; where it opened in `opened_at`.
QPoint opened_at;
std::unique_ptr<browser_test::WardWindow> window_of(QSize size)
{
    auto ward = std::make_unique<browser_test::WardWindow>(
        browser_test::WardWindowSetup{.ward = "", .word_processor = false, .prepare = with_the_pane, .show = false});
    EXPECT_TRUE(ward->opened());
    w_quorlin& window = ward->window();
    opened_at = window.pos();
    window.show();
    window.resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == size; }, 5000));
    QTest::qWait(20);
    return ward;
}

QPoint centred(QSize screen, QSize units)
{
    const QPoint centre = platform::centred_units(screen, units);
    return {platform::x_pixels(centre.x()), platform::y_pixels(centre.y())};
}

QRect place(w_quorlin& window, const char* name)
{
    return window.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
}

}  // namespace

// The splitter between the lists and the pane: dragged, the lists share what it gives them as they
// share a wider window; the next window of the same user has it where it was left, and a kept
// place that does not fit the window is brought inside it.
TEST(reading_pane, the_splitter_the_user_moves_stays_where_it_was_left_as_far_as_it_fits)
{
    forget_window_settings();
    qputenv("QUORLIN_PAGES_HELPER", QUORLIN_FAKE_PAGES);
    const QSize size(1600, 900);

    QRect designed_pane;  // with the splitter where it starts
    QRect moved_pane;
    int room = 0;  // how far the splitter can go: the window's width beyond its least
    {
        const auto ward = window_of(size);
        w_quorlin* const window = &ward->window();
        EXPECT_EQ(opened_at, centred(QGuiApplication::primaryScreen()->size(), {2953 + 2200, 1920}))
            << "opened centred with the pane's width";
        room = size.width() - window->minimumWidth();
        ASSERT_GT(room, 200);
        designed_pane = place(*window, "pane");
        const QRect patients = place(*window, "gb_1");
        const QRect records = place(*window, "gb_2");
        auto* split = window->findChild<QWidget*>(QStringLiteral("split"));
        ASSERT_TRUE(split);
        EXPECT_EQ(split->geometry().right() + 1, designed_pane.left());

        const QPoint grip(split->width() / 2, split->height() / 2);
        QTest::mousePress(split, Qt::LeftButton, {}, grip);
        QTest::mouseMove(split, grip + QPoint(120, 0));
        QTest::mouseMove(split, grip + QPoint(80, 0));  // the handle has moved by 120 under the pointer
        QTest::mouseRelease(split, Qt::LeftButton, {}, grip);
        moved_pane = place(*window, "pane");
        EXPECT_EQ(moved_pane.left(), designed_pane.left() + 200);
        EXPECT_EQ(moved_pane.right(), designed_pane.right());
        EXPECT_EQ(split->geometry().right() + 1, moved_pane.left());
        // The lists share it in their designed proportion.
        const int patients_grown = place(*window, "gb_1").width() - patients.width();
        const int records_grown = place(*window, "gb_2").width() - records.width();
        EXPECT_EQ(patients_grown + records_grown, 200);
        EXPECT_NEAR(double(patients_grown) / 200, 1513.0 / (1513 + 1289), 0.01);
        EXPECT_EQ(place(*window, "gb_2").left() - records.left(), patients_grown);

        // Dragged beyond the window, it stops where the pane keeps its own width.
        QTest::mousePress(split, Qt::LeftButton, {}, grip);
        QTest::mouseMove(split, grip + QPoint(2000, 0));
        EXPECT_EQ(place(*window, "pane"), designed_pane.adjusted(room, 0, 0, 0));
        QTest::mouseRelease(split, Qt::LeftButton, {}, grip - QPoint(2000, 0));
        EXPECT_EQ(place(*window, "pane"), designed_pane) << "and to the left no further than the lists' own width";
        QTest::mousePress(split, Qt::LeftButton, {}, grip);
        QTest::mouseRelease(split, Qt::LeftButton, {}, grip + QPoint(200, 0));
        EXPECT_EQ(place(*window, "pane"), moved_pane);
        window->close();
    }
    {
        const auto ward = window_of(size);
        w_quorlin* const window = &ward->window();
        EXPECT_EQ(place(*window, "pane"), moved_pane) << "the next window has it where it was left";
    }
    const struct {
        const char* what;
        int kept;
        int pane_moved;  // right of where it starts
    } kept_places[] = {
        {"from a wider screen", 100000, room},
        {"left of the lists' own width", -300, 0},
    };
    for (const auto& k : kept_places) {
        SCOPED_TRACE(k.what);
        platform::remember_number(QStringLiteral("w_quorlin"), QStringLiteral("lists_extra"), k.kept);
        const auto ward = window_of(size);
        w_quorlin* const window = &ward->window();
        EXPECT_EQ(place(*window, "pane"), designed_pane.adjusted(k.pane_moved, 0, 0, 0));
    }
    qunsetenv("QUORLIN_PAGES_HELPER");
    forget_window_settings();
}
