// A ward user's road end to end: the built quorlin on a real X server, the real PostgreSQL test
// server and a real vantord. Log in through the login dialog, the configured ward's patient list
// (ward 2301: bed 1 孙强, bed 2 empty, bed 3 周杰), another patient, and reads whose bytes reach
// the word processor (a stand-in soffice that keeps what it was given).
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/record_server.h"
#include "tests/support/test_database.h"

#include <QDir>

namespace {

constexpr const char* server_address = "127.61.10.1";  // mr_work_path.ip_addr of record_server

struct Document {
    const char* remote;
    const char* bytes;
};
// The names the program builds from access_path, the patient's sub-directory and file_name.
constexpr Document sun_qiang_admission{"E:\\MR\\SURGERY\\01\\00230000\\1.doc", "{\\rtf1 孙强 入院记录}"};
constexpr Document sun_qiang_operation{"E:\\MR\\SURGERY\\01\\00230000\\2.doc", "{\\rtf1 孙强 手术记录}"};
constexpr Document zhou_jie_admission{"E:\\MR\\SURGERY\\23\\23000001\\1.doc", "{\\rtf1 周杰 入院记录}"};

class Road : public e2e::Session {
protected:
    void SetUp() override
    {
        e2e::Session::SetUp();
        ASSERT_TRUE(server_.listening()) << server_.log();
        for (const Document& d : {sun_qiang_admission, sun_qiang_operation, zhou_jie_admission})
            ASSERT_EQ(server_.store(d.remote, d.bytes), 0) << d.remote;
        test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::record_server, "2301");
    }

    e2e::RecordServer server_{server_address};
};

TEST_F(Road, LogInReadTheFirstPatientThenAnother)
{
    start();
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());
    EXPECT_TRUE(desktop.windows(QStringLiteral("用户登录")).isEmpty()) << failed_step("login dialog closed");

    // Bed 1's visit lists two documents; the last in the list is current.
    desktop.click(main_window, read_button_x, read_button_y);
    ASSERT_TRUE(quorlin.wait_for_opened(1, 30000)) << failed_step("first read");
    EXPECT_EQ(opened(1), QByteArray(sun_qiang_operation.bytes)) << failed_step("first document");

    // Into the patient list, past the empty bed 2, to bed 3; a double-click anywhere in the
    // record list reads its current document.
    desktop.click(main_window, patient_list_x, empty_rows_y);
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.click(main_window, record_list_x, empty_rows_y, 2);
    ASSERT_TRUE(quorlin.wait_for_opened(2, 30000)) << failed_step("second read");
    EXPECT_EQ(opened(2), QByteArray(zhou_jie_admission.bytes)) << failed_step("second document");
    EXPECT_TRUE(quorlin.running()) << failed_step("still running");
}

TEST_F(Road, ADocumentBeyondTheFileSizeLimitFailsItsReadAndTheProgramLives)
{
    // 孙强's current document is four times the limit the program runs under.
    const std::string large(256 * 1024, 'z');
    ASSERT_EQ(server_.store(sun_qiang_operation.remote, large.c_str()), 0);
    quorlin.limit_file_size(64 * 1024);
    start();
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());

    desktop.click(main_window, read_button_x, read_button_y);
    const QString failure = expect_window("failure told", QStringLiteral("读取病历失败"));
    ASSERT_FALSE(failure.isEmpty());
    ASSERT_TRUE(quorlin.running()) << failed_step("alive after the read");
    EXPECT_TRUE(quorlin.opened_documents().isEmpty()) << "nothing is opened of a read that failed";
    EXPECT_EQ(quorlin.copies(), QStringList()) << "and nothing of it is left";
    desktop.key(QStringLiteral("Return"));

    // The same window reads another patient's (small) document as usual.
    desktop.click(main_window, patient_list_x, empty_rows_y);
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.click(main_window, record_list_x, empty_rows_y, 2);
    ASSERT_TRUE(quorlin.wait_for_opened(1, 30000)) << failed_step("read after the failure");
    EXPECT_EQ(opened(1), QByteArray(zhou_jie_admission.bytes));
}

}  // namespace
