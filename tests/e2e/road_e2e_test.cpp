// A ward user's road end to end: the built quorlin on a real X server, the real PostgreSQL test
// server and a real vantord. Log in through the login dialog, the configured ward's patient list
// (ward 2301: bed 1 孙强, bed 2 empty, bed 3 周杰), another patient, and reads whose bytes reach
// the word processor (a stand-in soffice that keeps what it was given).
#include "e2e/e2e_fixture.h"
#include "server/vantord_process.h"
#include "support/test_database.h"
#include "transfer/vantor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

constexpr const char* server_address = "127.61.10.1";   // mr_work_path.ip_addr of record_server

struct Document {
    const char* remote;
    const char* bytes;
};
// The names the program builds from access_path, the patient's sub-directory and file_name.
constexpr Document sun_qiang_admission{"E:\\MR\\SURGERY\\01\\00230000\\1.doc", "{\\rtf1 孙强 入院记录}"};
constexpr Document sun_qiang_operation{"E:\\MR\\SURGERY\\01\\00230000\\2.doc", "{\\rtf1 孙强 手术记录}"};
constexpr Document zhou_jie_admission{"E:\\MR\\SURGERY\\23\\23000001\\1.doc", "{\\rtf1 周杰 入院记录}"};

QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

class Road : public e2e::Session {
protected:
    void SetUp() override
    {
        e2e::Session::SetUp();
        ASSERT_TRUE(records_.isValid());
        const QDir dir(records_.path());
        dir.mkpath(QStringLiteral("root"));
        server_ = std::make_unique<vantor_test::vantord_process>(server_address, dir.filePath(QStringLiteral("root")).toStdString(),
                                                                 dir.filePath(QStringLiteral("vantord.log")).toStdString());
        ASSERT_TRUE(server_->listening()) << server_->log();
        const QString local = dir.filePath(QStringLiteral("document"));
        for (const Document& d : {sun_qiang_admission, sun_qiang_operation, zhou_jie_admission}) {
            QFile f(local);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(d.bytes);
            f.close();
            ASSERT_EQ(put_file(server_address, local.toLocal8Bit().constData(), d.remote, 1), 0) << d.remote;
        }
        test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::record_server, "2301");
    }

    // Logs in through the dialog; the id of the main window, or empty.
    QString log_in()
    {
        const QString login = expect_window("login dialog", QStringLiteral("用户登录"));
        if (login.isEmpty())
            return {};
        // The user name comes from quorlin.ini; the focus is in the password box.
        desktop.type(QString::fromStdString(test_db::password()));
        desktop.key(QStringLiteral("Return"));
        return expect_window("main window", QStringLiteral("病历阅读"));
    }

    // Where a user points in the main window, in pixels from its top left corner: the layout's
    // units (x 7/32, y 1/4 of a pixel) below a menu bar of about 20 pixels, at the middle of
    // each target, so a few pixels either way still hit it.
    static constexpr int read_button_x = 306, read_button_y = 414;     // 阅读病历
    static constexpr int patient_list_x = 170, empty_rows_y = 345;     // below the ward's four beds
    static constexpr int record_list_x = 489;                          // below the visit's documents

    QTemporaryDir records_;
    std::unique_ptr<vantor_test::vantord_process> server_;
};

TEST_F(Road, LogInReadTheFirstPatientThenAnother)
{
    start();
    const QString main_window = log_in();
    ASSERT_FALSE(main_window.isEmpty());
    EXPECT_TRUE(desktop.windows(QStringLiteral("用户登录")).isEmpty()) << failed_step("login dialog closed");

    // Bed 1's visit lists two documents; the last in the list is current.
    desktop.click(main_window, read_button_x, read_button_y);
    ASSERT_TRUE(quorlin.wait_for_opened(1, 30000)) << failed_step("first read");
    EXPECT_EQ(contents(quorlin.opened_documents().at(0)), QByteArray(sun_qiang_operation.bytes)) << failed_step("first document");

    // Into the patient list, past the empty bed 2, to bed 3; a double-click anywhere in the
    // record list reads its current document.
    desktop.click(main_window, patient_list_x, empty_rows_y);
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.click(main_window, record_list_x, empty_rows_y, 2);
    ASSERT_TRUE(quorlin.wait_for_opened(2, 30000)) << failed_step("second read");
    EXPECT_EQ(contents(quorlin.opened_documents().at(1)), QByteArray(zhou_jie_admission.bytes)) << failed_step("second document");
    EXPECT_TRUE(quorlin.running()) << failed_step("still running");
}

}  // namespace
