// The user's road against the real hospital seed and a real vantord: log in, the ward's beds,
// patients changed by click and by keys, the last document current, a read that lands the
// server's bytes in the local file and in the word processor, and a read that fails.
#include "app/mr_events.h"
#include "browser/read_words.h"
#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/file_size_signal.h"
#include "platform/core/gbk.h"
#include "platform/widgets/dataview/view_model.h"
#include "tests/support/file_mode.h"
#include "tests/support/login_ui.h"
#include "tests/support/modal.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/vantord_process.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"
#include "transfer/vantor.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using browser_test::cell;
using browser_test::click_row;
using browser_test::control;
using browser_test::file_bytes;
using browser_test::label;
using browser_test::store_on_server;
using platform::Text;

using browser_test::mode_of;

namespace {

}  // namespace

TEST(users_road, from_the_login_to_the_document_in_the_word_processor)
{
    browser_test::Workstation workstation;
    workstation.ini_for_start_up("2301");  // 普通外科: one ward, so the details can be shown
    workstation.install_word_processor();
    vantor_test::temp_dir server_root;
    // 孙强 (23000001): documents 1 and 2 on E:\MR\SURGERY. 周杰's document is not on the server.
    const std::string first = std::string("admission note\r\n\0\xff binary", 25);
    const std::string second = std::string(40000, 'x') + "operation note";
    store_on_server(server_root.path(), "E/MR/SURGERY/01/00230000/1.doc", first);
    store_on_server(server_root.path(), "E/MR/SURGERY/01/00230000/2.doc", second);
    vantor_test::vantord_process server("127.61.31.1", server_root.path().string(), server_root.file("log"));
    ASSERT_TRUE(server.listening());

    test_support::ModalScript script;
    script.window(QStringLiteral("w_login"), [](QWidget* w) {
        test_support::log_in(w, QString::fromStdString(test_db::user()), QString::fromStdString(test_db::password()));
    });
    std::unique_ptr<w_quorlin> window = mr_open();
    ASSERT_TRUE(script.done());
    ASSERT_NE(window, nullptr);
    gu_filesystem.ip = Text("127.61.31.1");  // the seed names 127.0.0.1; the test's server listens here

    auto& patients = control(*window, "dw_patinward");
    auto& details = control(*window, "dw_patinfo");
    auto& records = control(*window, "dw_mr_list");
    QLabel& st_path = label(*window, "st_path");
    QLabel& st_result = label(*window, "st_result");

    // The ward's four beds; row 1's patient shown; the last of his two documents current.
    ASSERT_EQ(patients.rowcount(), 4);
    EXPECT_EQ(cell(patients, 1, "p_id"), "23000001");
    EXPECT_EQ(cell(patients, 2, "p_id"), "(NULL)");
    EXPECT_EQ(cell(patients, 3, "p_id"), "2300000123");
    EXPECT_EQ(patients.getrow(), 1);
    EXPECT_TRUE(patients.isselected(1));
    ASSERT_EQ(details.rowcount(), 1);
    EXPECT_EQ(cell(details, 1, "pats_in_hospital_patient_id"), "23000001");
    ASSERT_EQ(records.rowcount(), 2);
    EXPECT_EQ(records.getrow(), 2);
    EXPECT_TRUE(records.isselected(2));
    EXPECT_EQ(records.model().indicator(), platform::dataview::RowFocusIndicator::hand);
    const std::string last_file = cell(records, 2, "file_no");
    ASSERT_TRUE(last_file == "1" || last_file == "2") << last_file;
    const QString last_name =
        QStringLiteral("E:\\MR\\SURGERY\\01\\00230000\\") + QString::fromStdString(last_file) + ".doc";
    EXPECT_EQ(st_path.text(), last_name);
    EXPECT_EQ(gs_remote_file, platform::to_text(last_name));

    // A click on 周杰's bed: his details and his one document.
    click_row(patients, 3);
    EXPECT_EQ(patients.getrow(), 3);
    ASSERT_EQ(details.rowcount(), 1);
    EXPECT_EQ(cell(details, 1, "pats_in_hospital_patient_id"), "2300000123");
    EXPECT_EQ(records.rowcount(), 1);
    EXPECT_EQ(st_path.text(), QStringLiteral("E:\\MR\\SURGERY\\23\\23000001\\1.doc"));

    // His document is not on the server: the code and 失败, what it means, no word processor.
    test_support::ModalScript missing;
    missing.message(fetch_failure_title(), fetch_words(VANTOR_ERR_REFUSED).advice);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    EXPECT_TRUE(missing.done());
    EXPECT_EQ(st_result.text(), QStringLiteral("-4   失败"));
    EXPECT_EQ(label(*window, "st_read").text(), fetch_words(VANTOR_ERR_REFUSED).meaning);
    EXPECT_TRUE(label(*window, "st_start").text().startsWith(QStringLiteral("开始时间:")));
    EXPECT_TRUE(label(*window, "st_end").text().startsWith(QStringLiteral("结束时间:")));

    // Up: the empty bed between. Nobody's details, no documents, nothing left to read.
    QTest::keyClick(&patients.presenter(), Qt::Key_Up);
    EXPECT_EQ(patients.getrow(), 2);
    EXPECT_EQ(details.rowcount(), 0);
    EXPECT_EQ(records.rowcount(), 0);
    EXPECT_EQ(st_path.text(), QString());
    EXPECT_EQ(gs_remote_file, Text());
    // 阅读病历 says so and sends nothing: the status line keeps the failed read's outcome.
    {
        const std::string served = server.log();
        test_support::ModalScript none_chosen;
        none_chosen.message(QStringLiteral("病历阅读"), QStringLiteral("请先选择要阅读的病历"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton);
        EXPECT_TRUE(none_chosen.done());
        EXPECT_FALSE(window->reading());
        EXPECT_EQ(st_result.text(), QStringLiteral("-4   失败"));
        QTest::qWait(200);
        EXPECT_EQ(server.log(), served);
    }

    // Up again: back to 孙强; a double-click on the record list's heading reads his last document.
    QTest::keyClick(&patients.presenter(), Qt::Key_Up);
    EXPECT_EQ(patients.getrow(), 1);
    EXPECT_EQ(st_path.text(), last_name);
    auto* grid = qobject_cast<QTableView*>(&records.presenter());
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    EXPECT_EQ(st_result.text(), QStringLiteral("0   成功"));
    EXPECT_EQ(label(*window, "st_read").text(), QStringLiteral("病历已打开"));
    const QByteArray expected = QByteArray::fromStdString(last_file == "1" ? first : second);
    // The failed read left nothing behind: one copy, the document's.
    ASSERT_EQ(workstation.copies().size(), 1) << workstation.copies().join(QLatin1Char(' ')).toStdString();
    const QString copy = workstation.last_copy();
    EXPECT_EQ(file_bytes(copy), expected);
    EXPECT_EQ(mode_of(copy), 0600);
    EXPECT_EQ(mode_of(workstation.copies_folder()), 0700);

    ASSERT_TRUE(workstation.wait_for_invocations(1));
    EXPECT_EQ(file_bytes(workstation.received()), expected);
    const QByteArray profile = QUrl::fromLocalFile(workstation.run_folder() + "/office").toEncoded();
    EXPECT_EQ(file_bytes(workstation.invocations()),
              "-env:UserInstallation=" + profile + " --nologo --norestore --view " + copy.toUtf8() + "\n")
        << "started once, for the read that succeeded, with a profile of the program's own";
    EXPECT_TRUE(workstation.word_processor_running());
    // Its window is to say whose record it is: the title waits in the profile under the copy's
    // name (which names no patient) for the profile's macro; the interface speaks Chinese, as the
    // program does, in the tests' C locale.
    const QString note = workstation.run_folder() + "/office/user/titles/" + QFileInfo(copy).fileName();
    EXPECT_EQ(QString::fromUtf8(file_bytes(note)),
              QStringLiteral("1床 孙强 ") + QString::fromStdString(cell(records, records.getrow(), "topic")));
    EXPECT_EQ(mode_of(note), 0600);
    EXPECT_TRUE(file_bytes(workstation.run_folder() + "/office/user/registrymodifications.xcu")
                    .contains("\"UILocale\" oor:op=\"fuse\"><value>zh-CN</value>"));

    window.reset();
    mr_close();
    EXPECT_FALSE(workstation.word_processor_running()) << "the program's word processor ends with it";
    EXPECT_EQ(workstation.copies(), QStringList()) << "no copy outlives the run";
    EXPECT_FALSE(QFileInfo::exists(note)) << "nor its title";
}

TEST(reading, without_a_word_processor_the_read_succeeds_and_the_user_is_told)
{
    browser_test::WardWindow ward({.word_processor = false,  // nothing on PATH
                                   .server = "127.61.31.2",
                                   .documents = {{"E/MR/SURGERY/23/23000001/1.doc", "hernia repair"}}});
    ASSERT_TRUE(ward.opened());
    const browser_test::Workstation& workstation = ward.workstation;
    w_quorlin& window = ward.window();
    control(window, "dw_patinward").setrow(3);  // 周杰
    ASSERT_EQ(label(window, "st_path").text(), QStringLiteral("E:\\MR\\SURGERY\\23\\23000001\\1.doc"));

    QString result_under_the_box;
    QString words_under_the_box;
    test_support::ModalScript script;
    script.window(QString(), [&](QWidget* w) {
        result_under_the_box = label(window, "st_result").text();
        words_under_the_box = label(window, "st_read").text();
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("系统错误"));
        EXPECT_EQ(box->text(), QStringLiteral("打开WORD出错,请检查WORD!"));
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        EXPECT_EQ(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(window));
    EXPECT_TRUE(script.done());
    // The fetch's 成功 stands, with the words that the document is not on the screen.
    EXPECT_EQ(result_under_the_box, QStringLiteral("0   成功"));
    EXPECT_EQ(words_under_the_box, QStringLiteral("病历已取回，未能打开"));
    EXPECT_EQ(label(window, "st_result").toolTip(), QStringLiteral("病历已取回，未能打开"));
    EXPECT_EQ(file_bytes(workstation.last_copy()), QByteArray("hernia repair")) << "the document stays in its copy";
}

TEST(reading, the_second_patients_read_shows_the_second_patients_document)
{
    // The stand-in, like the real word processor, only raises a path it has open already.
    browser_test::WardWindow ward({.server = "127.61.31.3",
                                   .documents = {{"E/MR/SURGERY/01/00230000/1.doc", "孙强: admission note"},
                                                 {"E/MR/SURGERY/01/00230000/2.doc", "孙强: operation note"},
                                                 {"E/MR/SURGERY/23/23000001/1.doc", "周杰: hernia repair"}}});
    ASSERT_TRUE(ward.opened());
    const browser_test::Workstation& workstation = ward.workstation;
    w_quorlin& window = ward.window();
    auto* cb_read = window.findChild<QPushButton*>(QStringLiteral("cb_read"));
    QLabel& st_result = label(window, "st_result");

    control(window, "dw_patinward").setrow(1);  // 孙强
    const QByteArray first =
        file_bytes(QString::fromStdString(ward.server_root()) + QStringLiteral("/E/MR/SURGERY/01/00230000/") +
                   QString::fromStdString(cell(control(window, "dw_mr_list"), 2, "file_no")) + ".doc");
    QTest::mouseClick(cb_read, Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(window));
    ASSERT_EQ(st_result.text(), QStringLiteral("0   成功"));
    ASSERT_TRUE(workstation.wait_for_invocations(1));

    control(window, "dw_patinward").setrow(3);  // 周杰
    QTest::mouseClick(cb_read, Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(window));
    ASSERT_EQ(st_result.text(), QStringLiteral("0   成功"));
    ASSERT_TRUE(workstation.wait_for_invocations(2));

    EXPECT_EQ(file_bytes(workstation.received(1)), first);
    EXPECT_EQ(file_bytes(workstation.received(2)), QByteArray("周杰: hernia repair"))
        << "the word processor was given a path it had not seen, holding the second patient's document";
    EXPECT_EQ(file_bytes(workstation.received()), QByteArray("周杰: hernia repair"));
}

namespace {

// A ward window on 周杰's bed (ward 2301, bed 3) whose reads go to `server`.
struct ReadingWindow {
    explicit ReadingWindow(const char* server) : ward({.server = server})
    {
        control(ward.window(), "dw_patinward").setrow(3);
    }
    // Reads the current document; a failure's message box is answered.
    QString read()
    {
        test_support::ModalScript failure;
        failure.window(QString(), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::mouseClick(&ward.button("cb_read"), Qt::LeftButton);
        EXPECT_TRUE(browser_test::wait_for_read_end(ward.window()));
        return label(ward.window(), "st_result").text();
    }

    browser_test::WardWindow ward;
    browser_test::Workstation& workstation = ward.workstation;
};

}  // namespace

TEST(reading, a_fetch_cut_off_half_way_leaves_no_copy_behind)
{
    const std::string name = "E:\\MR\\SURGERY\\23\\23000001\\1.doc";
    qint64 partial = -1;
    std::unique_ptr<ReadingWindow> ward;
    // The server sends two blocks and then drops the connection; the copy is looked at when the
    // first has been written.
    const std::string block = vantor_test::pattern(16384);
    vantor_test::scripted_server server(
        "127.61.31.4",
        {vantor_test::status(0), vantor_test::data(0, block),
         vantor_test::acted(
             [&] {
                 // The block goes through the program's pipe into the copy.
                 QDeadlineTimer copied(vantor_test::peer_wait_ms);
                 while ((partial = QFileInfo(ward->workstation.last_copy()).size()) < 16384 && !copied.hasExpired())
                     QThread::msleep(5);
             },
             vantor_test::data(0, block)),
         vantor_test::reset()});
    ward = std::make_unique<ReadingWindow>("127.61.31.4");
    ASSERT_TRUE(ward->ward.opened());
    EXPECT_EQ(ward->read(), QStringLiteral("-1   失败"));
    server.finish();
    EXPECT_EQ(partial, 16384) << "half the document had reached its copy";
    EXPECT_EQ(ward->workstation.copies(), QStringList()) << "and the copy is gone";
    EXPECT_FALSE(QFile::exists(ward->workstation.invocations())) << "nothing was opened";
}

TEST(reading, a_document_beyond_the_file_size_limit_fails_its_read_and_the_program_lives)
{
    platform::ignore_file_size_signal();
    vantor_test::temp_dir server_root;
    store_on_server(server_root.path(), "E/MR/SURGERY/23/23000001/1.doc", std::string(256 * 1024, 'z'));
    vantor_test::vantord_process server("127.61.31.5", server_root.path().string(), server_root.file("log"));
    ASSERT_TRUE(server.listening());
    ReadingWindow ward("127.61.31.5");
    ASSERT_TRUE(ward.ward.opened());

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString result = ward.read();
    ::setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_EQ(result, QStringLiteral("-1   失败"));
    EXPECT_EQ(ward.workstation.copies(), QStringList());
    EXPECT_EQ(ward.read(), QStringLiteral("0   成功")) << "without the limit the same read works";
}

TEST(reading, a_record_number_beyond_16_bits_names_no_document)
{
    // An SQLite copy of the hospital, which keeps numbers of any size: 周杰's document 1 renumbered
    // 40000, and a document -25536 (40000 wrapped round to 16 bits) that is another one's.
    vantor_test::temp_dir folder;
    const QString file = QString::fromStdString(folder.file("hospital.sqlite"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test_db::sqlite_file()), file));
    {
        QSqlDatabase edit = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sixteen_bits"));
        edit.setDatabaseName(file);
        ASSERT_TRUE(edit.open());
        QSqlQuery query(edit);
        ASSERT_TRUE(
            query.exec(QStringLiteral("UPDATE mr_file_index SET file_no = 40000 WHERE patient_id = '2300000123'")));
        ASSERT_TRUE(
            query.exec(QStringLiteral("INSERT INTO mr_file_index (patient_id, visit_id, file_no, topic, file_name) "
                                      "VALUES ('2300000123', 4, -25536, 'other', 'other.doc')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sixteen_bits"));

    {
        browser_test::WardWindow ward(
            {.word_processor = false,
             .database = test_db::Database::sqlite,
             .dbparm = "ConnectString='DRIVER=SQLite3;Database=" + file.toStdString() + ";NoCreat=1'",
             .show = false});
        ASSERT_TRUE(ward.opened());
        w_quorlin& window = ward.window();
        control(window, "dw_patinward").setrow(3);  // 周杰
        auto& records = control(window, "dw_mr_list");
        ASSERT_EQ(records.rowcount(), 2);
        for (long row = 1; row <= 2; ++row) {
            records.setrow(row);
            const std::string file_no = cell(records, row, "file_no");
            const QString expected =
                file_no == "40000" ? QString() : QStringLiteral("E:\\MR\\SURGERY\\23\\23000001\\other.doc");
            EXPECT_EQ(label(window, "st_path").text(), expected) << "file_no " << file_no;
            EXPECT_EQ(platform::to_qstring(gs_remote_file), expected) << "file_no " << file_no;
        }
    }
}
