// The main window on a busy ward, against the test hospital and a real vantord: type-to-find in
// the patient list, Enter and F5, the idle lock, and the access trail of every read.
#include "browser/lock_panel.h"
#include "browser/patient_search.h"
#include "browser/read_words.h"
#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "tests/support/modal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/vantord_process.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"
#include "transfer/vantor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>

using browser_test::cell;
using browser_test::control;
using browser_test::label;
using browser_test::store_on_server;
using platform::Text;

namespace {

// The window of a ward, connected to the test hospital, with the access trail in `trail()`.
struct ward : ::testing::Test {
    std::unique_ptr<browser_test::WardWindow> opened;
    w_quorlin* window = nullptr;

    void open(browser_test::WardWindowSetup setup)
    {
        opened = std::make_unique<browser_test::WardWindow>(std::move(setup));
        ASSERT_TRUE(opened->opened());
        window = &opened->window();
    }
    // Without a word processor, the documents read from where nobody listens.
    void open(const std::string& wardcode, const std::string& more_ini = "")
    {
        open({.ward = wardcode, .more_ini = more_ini, .word_processor = false, .server = "127.61.33.9"});
    }
    void TearDown() override
    {
        window = nullptr;
        opened.reset();
    }
    browser_test::Workstation& workstation() { return opened->workstation; }
    std::vector<std::string>& trail() { return opened->trail; }

    platform::dataview::Control& patients() { return control(*window, "dw_patinward"); }
    platform::dataview::Control& records() { return control(*window, "dw_mr_list"); }
    QString patient_name() { return QString::fromStdString(cell(patients(), patients().getrow(), "cname")); }

    // Keys go where the focus is, as a user's do.
    void type(const QString& keys)
    {
        for (QChar c : keys) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, c.toLatin1());
        }
    }
    void press(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
    bool focus_in(QWidget& widget)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == &widget || widget.isAncestorOf(focus));
    }
    // The offscreen platform gives no window back its activation when a message box closes, as
    // a desktop's window manager does.
    void reactivate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    }
    // A search from the patient list, ended by Esc.
    void find(const QString& keys)
    {
        patients().setfocus();
        type(keys);
        press(Qt::Key_Escape);
    }
};

}  // namespace

// Department 12: 张伟 bed 1, 李娜 2, 3 empty, 4 without a name, 赵六 5, 6 empty (ward 1201);
// 王芳 bed 1, 2 empty, 钱七 3 (ward 1202).
TEST_F(ward, typing_finds_a_bed_by_number_initials_or_syllables)
{
    open("1201");
    struct Case {
        const char* typed;
        const char16_t* name;
    } const cases[] = {{"zw", u"张伟"}, {"lina", u"李娜"}, {"zhaol", u"赵六"}, {"qq", u"钱七"}, {"5", u"赵六"}};
    for (const Case& c : cases) {
        find(QString::fromLatin1(c.typed));
        EXPECT_EQ(patient_name(), QString::fromUtf16(c.name)) << c.typed;
        // The row change ran: the documents are the patient's.
        for (long r = 1; r <= records().rowcount(); ++r)
            EXPECT_EQ(cell(records(), r, "patient_id"), cell(patients(), patients().getrow(), "p_id")) << c.typed;
    }

    // No match leaves the row, and the label says so.
    find(QStringLiteral("zw"));
    const long zhang = patients().getrow();
    patients().setfocus();
    type(QStringLiteral("xy"));
    EXPECT_EQ(window->type_to_find().keys().label().text(), QStringLiteral("xy  未找到"));
    press(Qt::Key_Escape);
    EXPECT_EQ(patients().getrow(), zhang);
}

TEST_F(ward, the_search_keeps_its_keys_then_enter_reads)
{
    open("1201");
    for (long r = 1; r <= patients().rowcount(); ++r) {
        if (cell(patients(), r, "cname") == "李娜")
            patients().setrow(r);
    }
    ASSERT_EQ(patient_name(), QStringLiteral("李娜"));
    patients().setfocus();
    type(QStringLiteral("z"));
    // From the bed after 李娜's: 赵六, bed 5, who has no documents: the focus stays in the list.
    EXPECT_EQ(patient_name(), QStringLiteral("赵六"));
    EXPECT_TRUE(focus_in(patients()));
    type(QStringLiteral("w"));
    // 张伟 has documents: the row change has moved the focus to the record list, and the search
    // keeps the keys.
    EXPECT_EQ(patient_name(), QStringLiteral("张伟"));
    EXPECT_TRUE(focus_in(records()));
    type(QStringLiteral("e"));
    EXPECT_EQ(patient_name(), QStringLiteral("张伟"));
    EXPECT_EQ(window->type_to_find().keys().typed(), QStringLiteral("zwe"));
    EXPECT_TRUE(window->type_to_find().keys().label().isVisible());
    // The pause ends it; the focus is where a click on the row leaves it.
    QTRY_VERIFY_WITH_TIMEOUT(!window->type_to_find().keys().active(), 10000);
    EXPECT_FALSE(window->type_to_find().keys().label().isVisible());
    EXPECT_TRUE(focus_in(records()));
    ASSERT_EQ(records().rowcount(), 5);
    const std::string file_no = cell(records(), records().getrow(), "file_no");

    test_support::ModalScript unreachable;
    unreachable.message(fetch_failure_title(), fetch_words(VANTOR_ERR_CONNECT).advice);
    press(Qt::Key_Return);
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    EXPECT_TRUE(unreachable.done());
    reactivate();
    EXPECT_EQ(label(*window, "st_result").text(), QStringLiteral("-2   失败")) << "nobody serves the documents";
    ASSERT_EQ(trail().size(), 1u);
    EXPECT_TRUE(trail()[0].ends_with(" user=DOCTOR1 patient=12345678 visit=3 file=" + file_no +
                                     " remote=" + platform::to_qstring(gs_remote_file).toStdString() + " result=-2"))
        << trail()[0];

    // A new search after the pause: the other bed 1.
    patients().setfocus();
    type(QStringLiteral("1"));
    const QString first = patient_name();
    QTRY_VERIFY_WITH_TIMEOUT(!window->type_to_find().keys().active(), 10000);
    patients().setfocus();
    type(QStringLiteral("1"));
    const QString second = patient_name();
    EXPECT_NE(first, second);
    EXPECT_TRUE((first == u"张伟" && second == u"王芳") || (first == u"王芳" && second == u"张伟"))
        << first.toStdString() << " " << second.toStdString();
}

TEST_F(ward, enter_reads_f5_refills_and_each_read_leaves_a_line)
{
    // 孙强 (23000001): documents 1 and 2 on E:\MR\SURGERY; 周杰's document is not on the server.
    open({.ward = "2301",
          .server = "127.61.33.1",
          .documents = {{"E/MR/SURGERY/01/00230000/1.doc", "admission"},
                        {"E/MR/SURGERY/01/00230000/2.doc", "operation"}}});

    // Enter in the patient list reads nothing.
    patients().setfocus();
    press(Qt::Key_Return);
    EXPECT_EQ(label(*window, "st_result").text(), QString());
    EXPECT_TRUE(trail().empty());

    records().setfocus();
    const std::string file_no = cell(records(), records().getrow(), "file_no");
    press(Qt::Key_Enter);
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    EXPECT_EQ(label(*window, "st_result").text(), QStringLiteral("0   成功"));
    ASSERT_TRUE(workstation().wait_for_invocations(1));

    patients().setrow(3);  // 周杰
    records().setfocus();
    test_support::ModalScript missing;
    missing.message(fetch_failure_title(), fetch_words(VANTOR_ERR_REFUSED).advice);
    press(Qt::Key_Return);
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    EXPECT_TRUE(missing.done());
    reactivate();
    EXPECT_EQ(label(*window, "st_result").text(), QStringLiteral("-4   失败"));

    ASSERT_EQ(trail().size(), 2u);
    EXPECT_TRUE(trail()[0].ends_with(" user=DOCTOR1 patient=23000001 visit=1 file=" + file_no +
                                     " remote=E:\\MR\\SURGERY\\01\\00230000\\" + file_no + ".doc result=0"))
        << trail()[0];
    EXPECT_TRUE(
        trail()[1].ends_with(" user=DOCTOR1 patient=2300000123 visit=4 file=1"
                             " remote=E:\\MR\\SURGERY\\23\\23000001\\1.doc result=-4"))
        << trail()[1];
    for (const std::string& line : trail()) {
        EXPECT_TRUE(line.starts_with("read time=")) << line;
        EXPECT_EQ(line.find(test_db::password()), std::string::npos) << line;
        EXPECT_EQ(line.find("admission"), std::string::npos) << line;
    }

    // F5 refills the patient list as "病人列表" does: row 1 again.
    EXPECT_EQ(patients().getrow(), 3);
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_EQ(patients().getrow(), 1);
    EXPECT_EQ(patients().rowcount(), 4);
    EXPECT_EQ(cell(control(*window, "dw_patinfo"), 1, "pats_in_hospital_patient_id"), "23000001");
}

TEST_F(ward, the_idle_lock_is_off_unless_the_site_sets_it)
{
    for (const char* setting : {"", "[security]\r\nidlelock=0\r\n", "[security]\r\nidlelock=ten\r\n"}) {
        open("2301", setting);
        EXPECT_FALSE(window->idle_lock_on()) << setting;
        EXPECT_FALSE(window->locked());
        TearDown();
    }
}

TEST_F(ward, the_idle_lock_hides_the_data_and_asks_for_the_password)
{
    open("2301", "[security]\r\nidlelock=0.02\r\n");  // 1.2 seconds
    ASSERT_TRUE(window->idle_lock_on());
    patients().setrow(3);
    QTRY_VERIFY_WITH_TIMEOUT(window->locked(), 10000);

    auto* panel = window->findChild<lock_panel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("st_user"))->text(), QStringLiteral("用户：王建国（DOCTOR1）"));
    for (const char* name : {"dw_patinward", "dw_patinfo", "dw_mr_list"})
        EXPECT_FALSE(control(*window, name).isVisible()) << name;
    for (const char* name : {"st_path", "st_start", "st_end", "st_result"})
        EXPECT_FALSE(label(*window, name).isVisible()) << name;
    for (const char* name : {"cb_retrieve", "cb_read", "cb_1"})
        EXPECT_FALSE(window->findChild<QPushButton*>(QString::fromLatin1(name))->isVisible()) << name;

    auto enter_password = [&](const QString& password) {
        auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("sle_password"));
        edit->setText(password);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    QString report;
    test_support::ModalScript wrong;
    wrong.window(QStringLiteral("w_db_error"), [&report](QWidget* w) {
        report = w->findChild<QPlainTextEdit*>(QStringLiteral("mle_message"))->toPlainText();
        QTest::keyClick(w, Qt::Key_Return);
    });
    enter_password(QStringLiteral("wrong"));
    EXPECT_TRUE(wrong.done());
    EXPECT_TRUE(report.contains(QStringLiteral("password authentication failed"))) << report.toStdString();
    EXPECT_TRUE(window->locked());

    enter_password(QString::fromStdString(test_db::password()));
    EXPECT_FALSE(window->locked());
    EXPECT_TRUE(patients().isVisible());
    EXPECT_TRUE(label(*window, "st_path").isVisible());
    EXPECT_EQ(patients().getrow(), 3) << "the window is as it was";
    EXPECT_TRUE(sqlca.is_connected());

    // Locked again; three wrong passwords end the program as three failed logins do.
    QTRY_VERIFY_WITH_TIMEOUT(window->locked(), 10000);
    test_support::ModalScript three;
    auto close_report = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); };
    three.window(QStringLiteral("w_db_error"), close_report)
        .window(QStringLiteral("w_db_error"), close_report)
        .window(QStringLiteral("w_db_error"), close_report)
        .message(QStringLiteral("用户登录"), QStringLiteral("三次登录失败，退出登录"));
    for (int i = 1; i <= 3; ++i)
        enter_password(QStringLiteral("wrong%1").arg(i));
    EXPECT_TRUE(three.done());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
}

TEST_F(ward, the_idle_lock_comes_on_time_over_a_message_left_open)
{
    open({.ward = "2301",
          .more_ini = "[security]\r\nidlelock=0.02\r\n",  // 1.2 seconds
          .word_processor = false,  // none on PATH
          .server = "127.61.33.2",
          .documents = {{"E/MR/SURGERY/23/23000001/1.doc", "hernia repair"}}});
    patients().setrow(3);  // 周杰
    const struct {
        const char* server;
        QString message;  // the read's, which nobody answers
        QString result;
    } cases[] = {
        {"127.61.33.9", fetch_failure_title(), QStringLiteral("-2   失败")},  // nobody listens there
        {"127.61.33.2", QStringLiteral("系统错误"), QStringLiteral("0   成功")},  // no word processor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        gu_filesystem.ip = Text(c.server);
        QStringList shown;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&shown] {
            if (QWidget* box = QApplication::activeModalWidget(); box && !shown.contains(box->windowTitle()))
                shown << box->windowTitle();
        });
        look.start(20);
        // Only a message the lock failed to close is answered, after a while, and fails the test.
        test_support::ModalScript nobody(std::chrono::seconds(15));
        QElapsedTimer waited;
        waited.start();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->locked(), 10000);
        EXPECT_LT(waited.elapsed(), 8000);
        QTest::qWait(100);
        EXPECT_EQ(shown, QStringList{c.message});
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the message went with the lock";
        EXPECT_TRUE(nobody.seen().isEmpty());
        EXPECT_FALSE(window->reading());
        EXPECT_EQ(label(*window, "st_result").text(), c.result);

        auto* edit = window->findChild<lock_panel*>()->findChild<QLineEdit*>(QStringLiteral("sle_password"));
        edit->setText(QString::fromStdString(test_db::password()));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_FALSE(window->locked());
    }
}

namespace {

// The ward's window on 周杰's bed, his one document on a real vantord, the stand-in word processor.
struct ward_reading : ward {
    void open_on_zhou_jie(const char* address, const std::string& more_ini = "")
    {
        open({.ward = "2301",
              .more_ini = more_ini,
              .server = address,
              .documents = {{"E/MR/SURGERY/23/23000001/1.doc", "周杰: hernia repair"}}});
        patients().setrow(3);
    }
};

}  // namespace

TEST_F(ward_reading, the_lock_closes_the_documents_on_screen_and_a_read_after_unlocking_opens_one_again)
{
    open_on_zhou_jie("127.61.33.3", "[security]\r\nidlelock=10\r\n");
    auto* cb_read = window->findChild<QPushButton*>(QStringLiteral("cb_read"));

    // Locked with nothing open: the panel does not speak of documents.
    window->lock();
    auto* panel = window->findChild<lock_panel*>();
    ASSERT_NE(panel, nullptr);
    auto* st_documents = panel->findChild<QLabel*>(QStringLiteral("st_documents"));
    ASSERT_NE(st_documents, nullptr);
    EXPECT_FALSE(st_documents->isVisible());
    auto unlock = [&] {
        auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("sle_password"));
        edit->setText(QString::fromStdString(test_db::password()));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_FALSE(window->locked());
    };
    unlock();

    QTest::mouseClick(cb_read, Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    ASSERT_EQ(label(*window, "st_result").text(), QStringLiteral("0   成功"));
    ASSERT_TRUE(workstation().wait_for_invocations(1));
    ASSERT_TRUE(workstation().word_processor_running());
    ASSERT_EQ(workstation().copies().size(), 1);

    window->lock();
    EXPECT_TRUE(window->locked());
    EXPECT_FALSE(workstation().word_processor_running()) << "the patient's document is not left open beside the lock";
    EXPECT_EQ(workstation().copies(), QStringList());
    EXPECT_TRUE(st_documents->isVisible());
    EXPECT_EQ(st_documents->text(), QStringLiteral("已打开的病历文档均已关闭；解锁后请重新阅读病历。"));

    unlock();
    QTest::mouseClick(cb_read, Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    EXPECT_EQ(label(*window, "st_result").text(), QStringLiteral("0   成功"));
    ASSERT_TRUE(workstation().wait_for_invocations(2));
    EXPECT_TRUE(workstation().word_processor_running()) << "a new instance for the read after the lock";
    EXPECT_EQ(browser_test::file_bytes(workstation().received(2)), QByteArray("周杰: hernia repair"));
}

// What the lock panel says of documents after a read: a document shown by the word processor is
// closed and mentioned; a copy fetched when no word processor could be reached was never on
// screen, and the panel does not speak of it.
TEST(ward_lock_panel, speaks_of_closed_documents_only_when_it_closed_one)
{
    struct Case {
        bool word_processor;
        bool mentioned;
    } const cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word_processor ? "a document open" : "none could be opened");
        browser_test::WardWindow ward({.word_processor = c.word_processor,
                                       .server = "127.61.33.6",
                                       .documents = {{"E/MR/SURGERY/23/23000001/1.doc", "周杰: hernia repair"}}});
        ASSERT_TRUE(ward.opened());
        const browser_test::Workstation& workstation = ward.workstation;
        w_quorlin* const window = &ward.window();
        control(*window, "dw_patinward").setrow(3);  // 周杰

        test_support::ModalScript script;
        if (!c.word_processor)
            script.message(QStringLiteral("系统错误"), QStringLiteral("打开WORD出错,请检查WORD!"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton);
        ASSERT_TRUE(browser_test::wait_for_read_end(*window));
        EXPECT_TRUE(script.done());
        ASSERT_EQ(label(*window, "st_result").text(), QStringLiteral("0   成功"));
        ASSERT_EQ(workstation.copies().size(), 1) << "the fetched copy is kept either way";

        window->lock();
        ASSERT_TRUE(window->locked());
        EXPECT_EQ(workstation.copies(), QStringList());
        auto* st_documents = window->findChild<lock_panel*>()->findChild<QLabel*>(QStringLiteral("st_documents"));
        ASSERT_NE(st_documents, nullptr);
        EXPECT_EQ(st_documents->isVisible(), c.mentioned);
        EXPECT_EQ(st_documents->text(), QStringLiteral("已打开的病历文档均已关闭；解锁后请重新阅读病历。"));
    }
}

TEST_F(ward_reading, the_user_closing_the_word_processor_removes_the_copies_it_showed)
{
    open_on_zhou_jie("127.61.33.4");
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    ASSERT_TRUE(workstation().wait_for_invocations(1));
    ASSERT_EQ(workstation().copies().size(), 1);

    workstation().end_word_processor();
    QTRY_VERIFY_WITH_TIMEOUT(workstation().copies().isEmpty(), 10000);
}

// A word processor that dies or stops before it shows the document: the read says so, and the
// user is told as when none can be reached, instead of 病历已打开 over an empty screen.
TEST_F(ward_reading, a_word_processor_that_dies_before_showing_the_document_is_reported)
{
    open_on_zhou_jie("127.61.33.5", "[security]\r\nidlelock=10\r\n");
    for (const char* dies : {"kill -KILL $$", "kill -STOP $$", "exit 1"}) {
        SCOPED_TRACE(dies);
        workstation().install_word_processor_that(dies);
        test_support::ModalScript script;
        QString box;
        script.window(QString(), [&](QWidget* w) {
            auto* message = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(message, nullptr);
            box = message->windowTitle() + QLatin1Char('/') + message->text();
            message->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton);
        ASSERT_TRUE(browser_test::wait_for_read_end(*window));
        EXPECT_EQ(label(*window, "st_result").text(), QStringLiteral("0   成功"));
        QTRY_VERIFY_WITH_TIMEOUT(script.done(), 5000);
        EXPECT_EQ(box, QStringLiteral("系统错误/打开WORD出错,请检查WORD!"));
        EXPECT_EQ(label(*window, "st_read").text(), QStringLiteral("病历已取回，未能打开"));
        window->lock();  // ends what is left of it (the stopped one)
        auto* panel = window->findChild<lock_panel*>();
        auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("sle_password"));
        edit->setText(QString::fromStdString(test_db::password()));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_FALSE(window->locked());
    }
    // The one that starts and shows is not reported.
    workstation().install_word_processor();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton);
    ASSERT_TRUE(browser_test::wait_for_read_end(*window));
    ASSERT_TRUE(workstation().wait_for_invocations(1));
    QTest::qWait(1500);
    EXPECT_EQ(label(*window, "st_read").text(), QStringLiteral("病历已打开"));
}

TEST(word_processor_left_behind, a_killed_runs_instance_is_ended_at_the_next_start_and_no_other_process)
{
    browser_test::Workstation workstation;
    workstation.ini_for_ward("2301");
    // A killed run's folder: its lock free, its word processor's profile in it.
    const QString profile = workstation.copies_folder() + QStringLiteral("/run-0badf00d/office");
    const QString url = QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded);
    // The program's word processor (its command line names the profile), or any other process.
    for (const bool ours : {true, false}) {
        ASSERT_TRUE(QDir().mkpath(profile));
        QFile lock(workstation.copies_folder() + QStringLiteral("/run-0badf00d.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.close();
        QProcess left;
        left.start(QStringLiteral("/usr/bin/setsid"),
                   {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("/bin/sleep 60; :"),
                    ours ? QStringLiteral("-env:UserInstallation=") + url : QStringLiteral("other")});
        ASSERT_TRUE(left.waitForStarted(5000));
        // Until setsid has made its session and started the shell.
        QTRY_VERIFY_WITH_TIMEOUT(
            browser_test::file_bytes(QStringLiteral("/proc/%1/cmdline").arg(left.processId())).startsWith("/bin/sh"),
            5000);
        {
            w_quorlin window;
            EXPECT_FALSE(QFile::exists(profile)) << "the killed run's folder goes";
            EXPECT_EQ(left.waitForFinished(ours ? 15000 : 500), ours) << (ours ? "ended" : "left alone");
        }
        if (left.state() != QProcess::NotRunning && left.processId() > 1)
            ::kill(static_cast<pid_t>(-left.processId()), SIGKILL);
        left.waitForFinished(5000);
    }
}
