// The main window when the database goes away under it, on a cluster of these tests' own: a
// restart, a database still down, and a server that stops answering.
#include "browser/lock_panel.h"
#include "browser/outage_notice.h"
#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "platform/core/statement_thread.h"
#include "tests/support/modal.h"
#include "tests/support/test_database.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

using browser_test::cell;
using browser_test::control;
using platform::Text;
using test_support::ModalScript;

namespace {

QString outage_text(platform::Outage outage, int seconds)
{
    return platform::to_qstring(outage_notice_text(outage, seconds));
}

struct outage : ::testing::Test {
    std::unique_ptr<browser_test::WardWindow> ward;
    w_quorlin* window = nullptr;

    void SetUp() override
    {
        sqlca.QueryTimeout = 30;
        // 孙强 in bed 1, bed 2 empty, 周杰 in bed 3.
        ward = std::make_unique<browser_test::WardWindow>(browser_test::WardWindowSetup{.word_processor = false});
        ASSERT_TRUE(ward->opened());
        window = &ward->window();
        ASSERT_EQ(details_name(), "孙强");
    }
    void TearDown() override
    {
        window = nullptr;
        ward.reset();
        sqlca.QueryTimeout = 30;
        cluster("resume", /*may_fail=*/true);  // a test that failed halfway leaves it up again
    }

    // scripts/pg-cluster halt or resume on this test's own cluster.
    void cluster(const char* command, bool may_fail = false)
    {
        const std::string failed = test_db::outage_cluster(command);
        if (!may_fail) {
            ASSERT_EQ(failed, "");
        }
    }

    platform::dataview::Control& patients() { return control(*window, "dw_patinward"); }
    platform::dataview::Control& details() { return control(*window, "dw_patinfo"); }
    platform::dataview::Control& records() { return control(*window, "dw_mr_list"); }
    std::string details_name() { return details().rowcount() == 0 ? "" : cell(details(), 1, "pat_master_index_name"); }
    // The user's action, then the event loop until the window is idle again (a message is
    // told once the action's handler has returned).
    template <class Action>
    void act(Action action)
    {
        action();
        QTest::qWait(200);
    }
    void press_patient_list()
    {
        act([&] { window->findChild<QPushButton*>(QStringLiteral("cb_retrieve"))->click(); });
    }

    // Waits (at most 10 s) until no statement given up at its limit is still with its driver,
    // and its threads have ended.
    static bool no_statement_left_to_its_driver()
    {
        QElapsedTimer waited;
        waited.start();
        while (platform::StatementThread::abandoned_running() > 0 && waited.elapsed() < 10000)
            QTest::qWait(50);
        QTest::qWait(200);
        return platform::StatementThread::abandoned_running() == 0;
    }

    struct Usage {
        long threads = 0;
        long rss_kb = 0;
    };
    // Qt's own pool of worker threads (image conversions while painting, say) grows and shrinks by
    // its own clock: it is emptied before each count, which is then of the program's own threads.
    static Usage usage()
    {
        QThreadPool::globalInstance()->waitForDone(5000);
        Usage u;
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            if (key == "Threads:")
                status >> u.threads;
            else if (key == "VmRSS:")
                status >> u.rss_kb;
        }
        return u;
    }
};

TEST_F(outage, ARestartedDatabaseIsReachedAgainWithoutAWord)
{
    cluster("halt");
    cluster("resume");
    ModalScript nothing(std::chrono::seconds(2));
    act([&] { patients().setrow(3); });
    EXPECT_EQ(details_name(), "周杰");
    EXPECT_GE(records().rowcount(), 1);
    EXPECT_EQ(sqlca.SQLCode, 0) << sqlca.SQLErrText.bytes();
    EXPECT_TRUE(nothing.seen().isEmpty());
}

TEST_F(outage, ADatabaseStillDownIsToldOncePerActionAndTheNextActionTriesAgain)
{
    cluster("halt");
    const QString lost = outage_text(platform::Outage::connection_lost, 30);
    EXPECT_TRUE(lost.contains(QStringLiteral("数据库连接中断")));
    {
        ModalScript script;
        script.message(QStringLiteral("病历阅读"), lost).message(QStringLiteral("病历阅读"), lost);
        // A patient change: the ward lookup, the record list and the details all fail.
        act([&] { patients().setrow(3); });
        EXPECT_EQ(script.seen().size(), 1);
        EXPECT_EQ(details().rowcount(), 0);
        EXPECT_EQ(records().rowcount(), 0);
        // The statements that will try again are still the texts of this database's dialect.
        EXPECT_EQ(sqlca.dialect(), platform::Dialect::postgresql);
        // "病人列表": the list, the department lookup and the row change's statements.
        press_patient_list();
        EXPECT_TRUE(script.done()) << script.seen().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(patients().rowcount(), 0);
        EXPECT_EQ(details().rowcount(), 0);
        EXPECT_EQ(records().rowcount(), 0);
    }
    cluster("resume");
    ModalScript nothing(std::chrono::seconds(2));
    press_patient_list();
    EXPECT_EQ(patients().rowcount(), 4);
    EXPECT_EQ(details_name(), "孙强");
    EXPECT_EQ(records().rowcount(), 2);
    EXPECT_TRUE(nothing.seen().isEmpty());
}

TEST_F(outage, AnUnlockWhileTheDatabaseIsDownCountsNoWrongPassword)
{
    window->lock();
    ASSERT_TRUE(window->locked());
    auto* panel = window->findChild<lock_panel*>();
    ASSERT_NE(panel, nullptr);
    QSignalSpy given_up(panel, &lock_panel::given_up);
    auto enter = [&](const QString& password) {
        auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("sle_password"));
        edit->setText(password);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const QString right = QString::fromStdString(test_db::password());
    const QString unreachable = QStringLiteral(
        "数据库暂时无法连接，口令未能核对（不算口令错误）。\n程序保持锁定，请稍后再输入口令；如仍无法连接，请联系信息科。");

    cluster("halt");
    // More tries than the three a refusal allows, the right password among them: none is a refusal.
    for (const QString& password :
         {right, QStringLiteral("wrong1"), QStringLiteral("wrong2"), QStringLiteral("wrong3")}) {
        SCOPED_TRACE(password.toStdString());
        ModalScript script;
        script.message(QStringLiteral("病历阅读"), unreachable);
        enter(password);
        EXPECT_TRUE(script.done()) << script.seen().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(panel->failures(), 0);
        EXPECT_TRUE(window->locked());
    }
    QTest::qWait(200);
    EXPECT_EQ(given_up.count(), 0);
    EXPECT_TRUE(window->isVisible());

    cluster("resume");
    // Back up: a wrong password is a refusal again, and the right one unlocks.
    {
        ModalScript wrong;
        wrong.window(QStringLiteral("w_db_error"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
        enter(QStringLiteral("wrong4"));
        EXPECT_TRUE(wrong.done());
        EXPECT_EQ(panel->failures(), 1);
    }
    ModalScript nothing(std::chrono::seconds(2));
    enter(right);
    EXPECT_FALSE(window->locked());
    press_patient_list();
    EXPECT_EQ(patients().rowcount(), 4);
    EXPECT_TRUE(nothing.seen().isEmpty());
}

TEST_F(outage, AServerThatStopsAnsweringFailsWithinTheLimit)
{
    Text backend;
    ASSERT_EQ(sqlca.select_into(platform::Sql{"SELECT CAST(pg_backend_pid() AS varchar(12))"}, {}, {&backend}), 0);
    const pid_t pid = static_cast<pid_t>(std::stol(backend.bytes()));
    ASSERT_GT(pid, 0);
    sqlca.QueryTimeout = 2;
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};

    ModalScript script;
    script.message(QStringLiteral("病历阅读"), outage_text(platform::Outage::timed_out, 2));
    QElapsedTimer waited;
    waited.start();
    patients().setrow(3);
    const qint64 ms = waited.elapsed();
    QTest::qWait(200);
    EXPECT_TRUE(script.done());
    EXPECT_GE(ms, 1900);
    EXPECT_LT(ms, 20000);  // one limit, not one per statement, and never the frozen server's length
    EXPECT_EQ(details().rowcount(), 0);
    EXPECT_EQ(records().rowcount(), 0);

    // While the connection given up still waits for its driver, no other is opened: the next
    // action fails at once with the same words.
    {
        ModalScript again;
        again.message(QStringLiteral("病历阅读"), outage_text(platform::Outage::timed_out, 2));
        waited.restart();
        act([&] { patients().setrow(1); });
        EXPECT_LT(waited.elapsed(), 1500);
        EXPECT_TRUE(again.done());
        EXPECT_EQ(details().rowcount(), 0);
    }

    // Once the server answers again, the statement given up ends and its connection closes; the
    // next action works on a connection of its own.
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(no_statement_left_to_its_driver());
    ModalScript nothing(std::chrono::seconds(2));
    act([&] { patients().setrow(3); });
    EXPECT_EQ(details_name(), "周杰");
    EXPECT_GE(records().rowcount(), 1);
    EXPECT_TRUE(nothing.seen().isEmpty());
}

// The details' table locked while the user changes patient: what the database answered before
// the details' statement stays shown (the record list and its current document's name), the
// details fail within one limit, told once, and nothing else is said of the patient.
TEST_F(outage, AChangeThatStopsAtTheDetailsKeepsTheRecordListItGot)
{
    test_db::TableLock lock("pat_master_index");
    ASSERT_TRUE(lock.held());
    sqlca.QueryTimeout = 1;
    {
        ModalScript script;
        script.message(QStringLiteral("病历阅读"), outage_text(platform::Outage::timed_out, 1));
        QElapsedTimer waited;
        waited.start();
        act([&] { patients().setrow(3); });  // 周杰
        EXPECT_LT(waited.elapsed(), 10000);
        EXPECT_TRUE(script.done()) << script.seen().join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_EQ(details().rowcount(), 0);
    ASSERT_GE(records().rowcount(), 1);
    for (long r = 1; r <= records().rowcount(); ++r)
        EXPECT_EQ(records().getitemstring(r, "patient_id"), patients().getitemstring(3, "p_id"));
    EXPECT_FALSE(browser_test::label(*window, "st_path").text().isEmpty());
    EXPECT_EQ(window->findChild<QGroupBox*>(QStringLiteral("gb_1"))->title(), QStringLiteral("病人列表"));
    EXPECT_EQ(window->findChild<QGroupBox*>(QStringLiteral("gb_3"))->title(), QStringLiteral("病人信息"));

    lock.release();
    EXPECT_TRUE(no_statement_left_to_its_driver());
    ModalScript nothing(std::chrono::seconds(2));
    act([&] { patients().setrow(1); });
    EXPECT_EQ(details_name(), "孙强");
    EXPECT_TRUE(nothing.seen().isEmpty());
}

// A table locked by a long transaction and a user who keeps trying: each statement waiting on it
// is cancelled on the server at its limit and its connection closed, so the database never holds
// more than the connection in use and one being given up, however often the user presses; the
// first action after the lock is released works, and the threads are back to what they were.
TEST_F(outage, StatementsGivenUpOnALockAreCancelledAndTheirConnectionsClosed)
{
    const std::string backends = "SELECT count(*) FROM pg_stat_activity WHERE usename = '" + test_db::user() +
                                 "' AND backend_type = 'client backend'";
    ASSERT_EQ(test_db::outage_cluster_query(backends), "1");
    // Counted after an ordinary press, as the count at the end is: what a first press starts
    // lazily is no pile-up.
    press_patient_list();
    ASSERT_EQ(patients().rowcount(), 4);
    const Usage before = usage();

    test_db::TableLock lock("pats_in_hospital");
    ASSERT_TRUE(lock.held());
    sqlca.QueryTimeout = 1;
    std::atomic<int> most{0};
    std::atomic<bool> stop{false};
    std::thread sampler([&] {
        while (!stop) {
            const std::string n = test_db::outage_cluster_query(backends);
            if (!n.empty())
                most = std::max(most.load(), std::stoi(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    constexpr int presses = 20;
    {
        ModalScript script(std::chrono::seconds(30));
        for (int press = 0; press < presses; ++press)
            script.message(QStringLiteral("病历阅读"), outage_text(platform::Outage::timed_out, 1));
        for (int press = 0; press < presses; ++press)
            press_patient_list();
        EXPECT_TRUE(script.done()) << script.seen().size() << " messages";
    }
    const Usage during = usage();
    lock.release();
    EXPECT_TRUE(no_statement_left_to_its_driver());
    stop = true;
    sampler.join();
    EXPECT_LE(most.load(), 2);

    ModalScript nothing(std::chrono::seconds(2));
    press_patient_list();
    EXPECT_EQ(patients().rowcount(), 4);
    EXPECT_EQ(details_name(), "孙强");
    EXPECT_TRUE(nothing.seen().isEmpty());
    EXPECT_EQ(test_db::outage_cluster_query(backends), "1");
    // The threads of the statements given up end once their driver has returned, and the cancels'
    // own threads once they have sent; on a busy machine that takes a moment after the last action.
    Usage after = usage();
    QElapsedTimer settling;
    settling.start();
    while (after.threads > before.threads && settling.elapsed() < 5000) {
        QTest::qWait(100);
        after = usage();
    }
    EXPECT_LE(after.threads, before.threads);
    std::printf("threads %ld / %ld / %ld, RSS %ld / %ld / %ld kB (before / after %d presses / after)\n", before.threads,
                during.threads, after.threads, before.rss_kb, during.rss_kb, after.rss_kb, presses);
}

}  // namespace
