// Two runs of the built quorlin under one login on one display, against the real PostgreSQL test
// server and a real vantord: each reads its own patient into its own folder and word processor;
// the idle lock and the end of one run take what is its own and nothing of the other's; a run
// killed with its document open leaves its word processor and copy, which the next run under
// the login ends and removes. The stand-in soffice keys its instances by profile, as the real one
// does, and stays when the run that started it is killed.
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/record_server.h"
#include "tests/support/test_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <fstream>
#include <functional>

namespace {

constexpr const char* server_address = "127.61.10.1";  // mr_work_path.ip_addr of record_server

// Ward 2301: bed 1 孙强 (his last document current when the window opens), bed 3 周杰.
constexpr const char* sun_qiang_operation = "E:\\MR\\SURGERY\\01\\00230000\\2.doc";
constexpr const char* zhou_jie_admission = "E:\\MR\\SURGERY\\23\\23000001\\1.doc";
constexpr const char* sun_qiang_bytes = "{\\rtf1 孙强 手术记录}";
constexpr const char* zhou_jie_bytes = "{\\rtf1 周杰 入院记录}";

bool eventually(const std::function<bool()>& condition, int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

QStringList run_folders(const QString& private_folder)
{
    return QDir(private_folder).entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

class Runs : public e2e::Session {
protected:
    void SetUp() override
    {
        e2e::Session::SetUp();
        ASSERT_TRUE(server_.listening()) << server_.log();
        ASSERT_EQ(server_.store(sun_qiang_operation, sun_qiang_bytes), 0);
        ASSERT_EQ(server_.store(zhou_jie_admission, zhou_jie_bytes), 0);
        test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::record_server, "2301");
    }

    // Another run under the login of `quorlin`, its quorlin.ini with `more` added; logged in.
    QString start_beside(e2e::QuorlinProcess& run, const std::set<QString>& known, const char* more = "")
    {
        const auto ini = test_db::write_ini(run.run_folder().toStdString(), test_db::Database::record_server, "2301");
        std::ofstream(ini, std::ios::app) << more;
        e2e::Session::start_beside(run);
        return log_in(QString::fromStdString(test_db::password()), known);
    }

    e2e::RecordServer server_{server_address};
};

TEST_F(Runs, TwoRunsUnderOneLoginKeepApartAndAKilledOnesAreEndedByTheNext)
{
    // The first run reads 孙强's document.
    start();
    const QString first_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(first_window.isEmpty());
    desktop.click(first_window, read_button_x, read_button_y);
    ASSERT_TRUE(quorlin.wait_for_opened(1, 30000)) << failed_step("first run's read");
    EXPECT_EQ(opened(1), QByteArray(sun_qiang_bytes));
    EXPECT_EQ(quorlin.opened_by(1), quorlin.pid());

    // The second run (its idle lock after 6 seconds) reads 周杰's: its own word processor.
    e2e::QuorlinProcess second;
    const QString second_window = start_beside(second, {first_window}, "[security]\r\nidlelock=0.1\r\n");
    ASSERT_FALSE(second_window.isEmpty());
    EXPECT_EQ(quorlin.copies().size(), 1) << "the second run's start leaves the first run's copy";
    desktop.click(second_window, patient_list_x, empty_rows_y);
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.click(second_window, record_list_x, empty_rows_y, 2);
    ASSERT_TRUE(quorlin.wait_for_opened(2, 30000)) << failed_step("second run's read");
    EXPECT_EQ(opened(2), QByteArray(zhou_jie_bytes));
    EXPECT_EQ(quorlin.opened_by(2), second.pid()) << "the second run's document went to a word processor it started";
    EXPECT_EQ(quorlin.word_processors().size(), 2) << "one word processor each";
    EXPECT_EQ(run_folders(quorlin.private_folder()).size(), 2);
    EXPECT_EQ(quorlin.copies().size(), 2);

    // The second run locks: its word processor and copy go, the first run's stay.
    EXPECT_TRUE(eventually([&] { return quorlin.word_processors().size() == 1; }, 20000))
        << failed_step("second run's lock");
    EXPECT_TRUE(eventually([&] { return quorlin.copies().size() == 1; }, 5000));
    ASSERT_EQ(quorlin.copies().size(), 1);
    QFile first_copy(quorlin.copies().first());
    ASSERT_TRUE(first_copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(first_copy.readAll(), QByteArray(sun_qiang_bytes)) << "the first run's copy is left";
    first_copy.close();

    // The second run ends: nothing of its own stays, nothing of the first run's goes.
    second.terminate();
    EXPECT_EQ(second.wait_for_exit(30000), 0) << second.output().toStdString();
    EXPECT_EQ(run_folders(quorlin.private_folder()).size(), 1);
    EXPECT_EQ(quorlin.copies().size(), 1);
    const QList<qint64> orphan = quorlin.word_processors();
    ASSERT_EQ(orphan.size(), 1) << "the first run's word processor is still up";

    // The first run is killed: its word processor and copy stay behind it, as they would.
    quorlin.kill();
    QThread::msleep(500);
    EXPECT_EQ(quorlin.word_processors(), orphan);
    EXPECT_EQ(quorlin.copies().size(), 1);

    // The third run under the login ends the orphan and removes its folder as it starts, before
    // anybody logs in. (The other runs' windows are gone, and X may give their ids to the new
    // run's.)
    e2e::QuorlinProcess third;
    test_db::write_ini(third.run_folder().toStdString(), test_db::Database::record_server, "2301");
    e2e::Session::start_beside(third);
    ASSERT_FALSE(expect_window("third run's login", QStringLiteral("用户登录")).isEmpty());
    EXPECT_TRUE(eventually([&] { return quorlin.word_processors().isEmpty(); }, 15000))
        << failed_step("the orphan ended");
    EXPECT_EQ(quorlin.copies(), QStringList());
    desktop.type(QString::fromStdString(test_db::password()));
    desktop.key(QStringLiteral("Return"));
    ASSERT_FALSE(expect_window("third run", QStringLiteral("病历阅读")).isEmpty()) << third.output().toStdString();
    EXPECT_EQ(run_folders(quorlin.private_folder()).size(), 1) << "the third run's own alone";
    third.terminate();
    EXPECT_EQ(third.wait_for_exit(30000), 0) << third.output().toStdString();
    EXPECT_EQ(QDir(quorlin.private_folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace
