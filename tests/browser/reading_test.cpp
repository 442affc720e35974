// A read while the window stays alive: against a server that sends slowly the lists take no
// click and no key, progress grows, Esc abandons the read (nothing shown, nothing replayed) and
// the next read waits for an abandoned fetch still waiting on its server, then works against
// the real vantord; an abandoned large fetch is cut at once and waits for nothing; a window
// closed during a read shows nothing and leaves no copy. Every failed fetch shows the library's
// code in the status line ("-2   失败"), its meaning and a message beside it.
#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "platform/widgets/dataview/grid_view.h"
#include "tests/support/modal.h"
#include "tests/support/paced_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/vantord_process.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>

using browser_test::cell;
using browser_test::click_row;
using browser_test::control;
using browser_test::file_bytes;
using browser_test::label;
using browser_test::store_on_server;
using platform::Text;
using namespace vantor_test;

namespace {

// Holds a scripted reply back until the test opens it.
class gate {
public:
    void open()
    {
        if (!opened_) {
            opened_ = true;
            promise_.set_value();
        }
    }
    void wait() const { future_.wait_for(std::chrono::milliseconds(peer_wait_ms)); }

private:
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
    bool opened_ = false;
};

QPushButton& button(w_quorlin& window, const char* name)
{
    return *window.findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

TEST(reading_live, a_slow_read_keeps_the_window_alive_and_esc_abandons_it)
{
    temp_dir server_root;
    store_on_server(server_root.path(), "E/MR/SURGERY/23/23000001/1.doc", "hernia repair");
    vantord_process vantord("127.61.31.6", server_root.path().string(), server_root.file("log"));
    ASSERT_TRUE(vantord.listening());

    // 孙强's document comes in two parts, each held back until the test lets it go.
    auto second_part = std::make_shared<gate>();
    auto last_reply = std::make_shared<gate>();
    scripted_server slow("127.61.31.7", {status(0), data(0, pattern(3000, 1)),
                                         acted([second_part] { second_part->wait(); }, data(0, pattern(5000, 2))),
                                         acted([last_reply] { last_reply->wait(); }, data(1, "")), status(0)});
    const auto let_go = qScopeGuard([&] {
        second_part->open();
        last_reply->open();
    });

    // The window on ward 2301 (孙强 bed 1 with two documents, 周杰 bed 3 with one).
    browser_test::WardWindow ward({.server = "127.61.31.7"});
    ASSERT_TRUE(ward.opened());
    browser_test::Workstation& workstation = ward.workstation;
    w_quorlin& window = ward.window();
    auto& patients = control(window, "dw_patinward");
    auto& records = control(window, "dw_mr_list");
    ASSERT_EQ(cell(patients, patients.getrow(), "p_id"), "23000001");
    const long document = records.getrow();
    const QString his_document = label(window, "st_path").text();

    test_support::ModalScript no_message;  // a message nobody expects fails the test
    QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
    ASSERT_TRUE(window.reading());
    EXPECT_TRUE(label(window, "st_start").text().startsWith(QStringLiteral("开始时间:")));
    // Its first moment moves nothing on the screen (a quick read ends before 取消 would show),
    // yet the lists and the buttons already take no input.
    EXPECT_FALSE(button(window, "cb_cancel").isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &button(window, "cb_read"));
    EXPECT_TRUE(button(window, "cb_read").isEnabled());
    click_row(patients, 3);
    QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
    EXPECT_EQ(patients.getrow(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(label(window, "st_read").text(), QStringLiteral("读取中 3,000 字节"), peer_wait_ms);

    // 取消 is there and has the focus; nothing else that would change what is read takes input.
    EXPECT_TRUE(button(window, "cb_cancel").isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &button(window, "cb_cancel"));
    click_row(patients, 3);
    QTest::keyClick(&patients.presenter(), Qt::Key_Down);
    QTest::keyClick(&records.presenter(), Qt::Key_Up);
    QTest::keyClick(&records.presenter(), Qt::Key_Return);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_F5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // a second Enter does not abandon it
    ASSERT_TRUE(window.reading());
    EXPECT_EQ(patients.getrow(), 1);
    EXPECT_EQ(records.getrow(), document);
    EXPECT_EQ(label(window, "st_path").text(), his_document);

    // More arrives: the window shows it.
    second_part->open();
    QTRY_COMPARE_WITH_TIMEOUT(label(window, "st_read").text(), QStringLiteral("读取中 8,000 字节"), peer_wait_ms);

    // Esc abandons the read while the server still holds its last reply.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.reading());
    EXPECT_EQ(label(window, "st_result").text(), QStringLiteral("已取消"));
    EXPECT_TRUE(label(window, "st_end").text().startsWith(QStringLiteral("结束时间:")));
    EXPECT_EQ(label(window, "st_read").text(), QStringLiteral("已取消读取"));
    EXPECT_FALSE(button(window, "cb_cancel").isVisible());
    EXPECT_TRUE(records.isEnabled());
    EXPECT_TRUE(patients.isEnabled());
    EXPECT_EQ(patients.getrow(), 1) << "the click made during the read is not applied afterwards";
    EXPECT_EQ(records.getrow(), document);

    // The next read: 周杰's document from the real vantord. It waits for the abandoned fetch,
    // which the library must end first, then works.
    click_row(patients, 3);
    ASSERT_EQ(patients.getrow(), 3);
    ASSERT_EQ(label(window, "st_path").text(), QStringLiteral("E:\\MR\\SURGERY\\23\\23000001\\1.doc"));
    gu_filesystem.ip = Text("127.61.31.6");
    QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
    ASSERT_TRUE(window.reading());
    EXPECT_EQ(label(window, "st_read").text(), QStringLiteral("等待上次读取结束…"));
    // Under way: the last read's end and outcome do not stand for this one's.
    EXPECT_EQ(label(window, "st_result").text(), QStringLiteral("读取中"));
    EXPECT_EQ(label(window, "st_end").text(), QString());
    last_reply->open();
    ASSERT_TRUE(browser_test::wait_for_read_end(window));
    EXPECT_EQ(label(window, "st_result").text(), QStringLiteral("0   成功"));
    EXPECT_EQ(label(window, "st_read").text(), QStringLiteral("病历已打开"));
    ASSERT_TRUE(workstation.wait_for_invocations(1));
    EXPECT_EQ(file_bytes(workstation.received()), QByteArray("hernia repair"));
    EXPECT_EQ(file_bytes(workstation.invocations()).count('\n'), 1) << "the abandoned read started no word processor";
    // The abandoned read's copy went once the library had let it go, before the next fetch.
    ASSERT_EQ(workstation.copies().size(), 1) << workstation.copies().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(file_bytes(workstation.last_copy()), QByteArray("hernia repair"));

    // One conversation with the slow server, played to its end: nothing was replayed.
    slow.finish();
    EXPECT_EQ(slow.connections(), 1);
    const std::vector<std::string> expected = {
        get_req("E:\\MR\\SURGERY\\01\\00230000\\" + his_document.section(QLatin1Char('\\'), -1).toStdString()),
        data_request(), data_request(), data_request(), close_request()};
    EXPECT_EQ(slow.messages(), expected);
    EXPECT_TRUE(no_message.done());
}

// A large read abandoned half-way is cut at once: the server sees the transfer end within a second
// of 取消 (it is not played to its end for nobody), and the next read does not wait for it.
TEST(reading_live, an_abandoned_large_read_is_cut_and_the_next_read_starts_at_once)
{
    temp_dir server_root;
    const std::string small(1600, 'h');
    store_on_server(server_root.path(), "E/MR/SURGERY/23/23000001/1.doc", small);
    vantord_process vantord("127.61.31.10", server_root.path().string(), server_root.file("log"));
    ASSERT_TRUE(vantord.listening());
    constexpr std::uint64_t large = 200ull * 1000 * 1000;
    paced_server slow("127.61.31.11", large, 2 * 1000 * 1000);  // 100 seconds of it

    browser_test::WardWindow ward({.server = "127.61.31.11"});
    ASSERT_TRUE(ward.opened());
    browser_test::Workstation& workstation = ward.workstation;
    w_quorlin& window = ward.window();
    test_support::ModalScript no_message;
    QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(workstation.last_copy()).size() > 2 * 1000 * 1000 && button(window, "cb_cancel").isVisible(),
        peer_wait_ms);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    const auto cancelled = std::chrono::steady_clock::now();
    EXPECT_EQ(label(window, "st_result").text(), QStringLiteral("已取消"));

    // 周杰's small document from vantord: its read begins and ends within a second.
    click_row(control(window, "dw_patinward"), 3);
    gu_filesystem.ip = Text("127.61.31.10");
    QElapsedTimer next;
    next.start();
    QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(window));
    EXPECT_LT(next.elapsed(), 1000) << "the next read waited for the abandoned one";
    EXPECT_EQ(label(window, "st_result").text(), QStringLiteral("0   成功"));
    ASSERT_TRUE(workstation.wait_for_invocations(1));
    EXPECT_EQ(file_bytes(workstation.received()), QByteArray::fromStdString(small));

    // The server's own account: the first transfer was cut, a second after 取消 at the latest.
    const auto fetches = slow.log();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_FALSE(fetches[0].complete);
    EXPECT_LT(fetches[0].sent, large / 10);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(fetches[0].ended - cancelled).count(), 1000);
    ASSERT_EQ(workstation.copies().size(), 1) << "the abandoned read's copy is gone";
    EXPECT_TRUE(no_message.done());
}

// Esc abandons a read from its first moment, before 取消 shows, wherever the focus is.
TEST(reading_live, esc_abandons_a_read_from_its_first_moment)
{
    auto reply = std::make_shared<gate>();
    scripted_server slow("127.61.31.40", {status(0), acted([reply] { reply->wait(); }, data(1, "")), status(0)});
    const auto let_go = qScopeGuard([&] { reply->open(); });

    browser_test::WardWindow ward({.server = "127.61.31.40"});
    ASSERT_TRUE(ward.opened());
    w_quorlin& window = ward.window();
    auto& records = control(window, "dw_mr_list");
    test_support::ModalScript no_message;
    records.setfocus();
    QTest::mouseDClick(records.grid()->viewport(), Qt::LeftButton);
    ASSERT_TRUE(window.reading());
    EXPECT_FALSE(button(window, "cb_cancel").isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &records.presenter()) << "the focus stays where it was";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.reading());
    EXPECT_EQ(label(window, "st_result").text(), QStringLiteral("已取消"));
    EXPECT_EQ(QApplication::focusWidget(), &records.presenter());
    EXPECT_TRUE(no_message.done());
}

TEST(reading_live, each_failed_fetch_shows_its_code_its_meaning_and_what_to_do)
{
    browser_test::WardWindow ward({.server = "127.61.31.8"});
    ASSERT_TRUE(ward.opened());
    browser_test::Workstation& workstation = ward.workstation;
    w_quorlin& window = ward.window();
    const QString title = QStringLiteral("读取病历失败");
    const struct {
        const char* name;
        std::optional<std::vector<step>> script;  // none: nobody listens
        int code;
        QString meaning;
        QString box_title;
        QString box_text;
        std::function<void()> before = [] {};
    } cases[] = {
        {"the connection breaks off", std::vector<step>{status(0), data(0, "abc"), reset()}, -1,
         QStringLiteral("传输中断"), title,
         QStringLiteral("病历传输中断，没有读完。\n请再读一次；多次中断请通知信息科。")},
        {"nobody serves the documents", std::nullopt, -2, QStringLiteral("病历服务器无法连接"), title,
         QStringLiteral("病历服务器无法连接：服务器未开机，或网络不通。\n请通知信息科。")},
        {"the server fails", std::vector<step>{status(-2), status(0)}, -3, QStringLiteral("病历服务器出错"), title,
         QStringLiteral("病历服务器出错，没能读出这份病历。\n请通知信息科。")},
        {"the document is not on the server", std::vector<step>{status(-1), status(0)}, -4,
         QStringLiteral("病历文件不存在"), title,
         QStringLiteral("病历服务器上没有这份病历的文件。\n请通知病案室或信息科核对。")},
        // The copies' folder replaced by a link: no copy, no fetch; the box names the folder.
        {"the local folder is not ours", std::vector<step>{}, -5, QStringLiteral("本机无法写入病历文件"),
         QStringLiteral("病历阅读"), QString(),
         [&] {
             QDir().rename(workstation.copies_folder(), workstation.copies_folder() + QStringLiteral("-moved"));
             QFile::link(QDir::tempPath(), workstation.copies_folder());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        std::optional<scripted_server> server;
        if (c.script)
            server.emplace("127.61.31.8", *c.script);
        test_support::ModalScript script;
        QString box_text;
        script.window(QString(), [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), c.box_title);
            box_text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(&button(window, "cb_read"), Qt::LeftButton);
        ASSERT_TRUE(browser_test::wait_for_read_end(window));
        EXPECT_TRUE(script.done());
        if (c.box_text.isEmpty())
            EXPECT_TRUE(box_text.contains(workstation.copies_folder())) << box_text.toStdString();
        else
            EXPECT_EQ(box_text, c.box_text);
        EXPECT_EQ(label(window, "st_result").text(), QString::number(c.code) + QStringLiteral("   失败"));
        EXPECT_EQ(label(window, "st_read").text(), c.meaning);
        EXPECT_EQ(label(window, "st_result").toolTip(), c.meaning);
        EXPECT_TRUE(workstation.copies().isEmpty()) << "a failed read leaves no copy";
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
        if (server) {
            server->finish();
            EXPECT_EQ(server->connections(), c.code == -5 ? 0 : 1);
        }
    }
    EXPECT_FALSE(QFile::exists(workstation.invocations())) << "no word processor after a failed fetch";
    QFile::remove(workstation.copies_folder());
}

TEST(reading_live, a_window_closed_during_a_read_shows_nothing_and_leaves_no_copy)
{
    auto last_reply = std::make_shared<gate>();
    scripted_server slow("127.61.31.9", {status(0), data(0, pattern(2000, 3)),
                                         acted([last_reply] { last_reply->wait(); }, data(1, "")), status(0)});
    const auto let_go = qScopeGuard([&] { last_reply->open(); });
    browser_test::WardWindow ward({.server = "127.61.31.9"});
    ASSERT_TRUE(ward.opened());
    const browser_test::Workstation& workstation = ward.workstation;
    QTest::mouseClick(&ward.button("cb_read"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(label(ward.window(), "st_read").text(), QStringLiteral("读取中 2,000 字节"),
                              peer_wait_ms);
    ASSERT_EQ(workstation.copies().size(), 1);
    ward.end();  // the window goes while the library still waits for the server
    last_reply->open();
    slow.finish();
    EXPECT_EQ(slow.messages().back(), close_request()) << "the fetch ran to its end on its own";
    // The fetch's thread lets the copy go once the library has returned.
    QTRY_VERIFY_WITH_TIMEOUT(workstation.copies().isEmpty(), peer_wait_ms);
    EXPECT_FALSE(QFile::exists(workstation.invocations())) << "nothing was shown";
}
