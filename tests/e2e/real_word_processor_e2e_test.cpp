// The reading road once with the real word processor: the built quorlin on a real X server, the
// real PostgreSQL test server, a real vantord and LibreOffice as installed on the system. Two
// reads of two patients: each opens a window of its own copy, and what the screen shows after
// the second is the second patient's document (a page of text, then a page that is a dark block).
// At the end of the run the word processor and the copies are gone. A run killed with its
// document on screen leaves LibreOffice up; the next run under the same login ends it. With the
// reading pane, the pane shows each in turn, and its button opens its document in LibreOffice.
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/record_server.h"
#include "tests/support/test_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* server_address = "127.61.10.1";  // mr_work_path.ip_addr of record_server

// Ward 2301: bed 1 孙强 (his last document is current), bed 3 周杰.
constexpr const char* sun_qiang_admission = "E:\\MR\\SURGERY\\01\\00230000\\1.doc";
constexpr const char* sun_qiang_operation = "E:\\MR\\SURGERY\\01\\00230000\\2.doc";
constexpr const char* zhou_jie_admission = "E:\\MR\\SURGERY\\23\\23000001\\1.doc";
constexpr const char* page_of_text = "{\\rtf1\\ansi Sun Qiang: operation note. A page of plain text.\\par}";
constexpr const char* dark_block =
    "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;}\\trowd\\trrh6000\\clcbpat1\\cellx9000"
    "\\pard\\intbl Zhou Jie\\cell\\row\\pard\\par}";

// LibreOffice names a window after its document's title, which the program sets to whose record
// it is ("1床 孙强 手术记录 (只读) - LibreOffice Writer"; the copy itself is named mr_view-RUN-N).
// "只读", not "read-only": the interface speaks Chinese, as the program does.
QString window_of(const QString& bed_and_patient)
{
    return QStringLiteral("^%1 .+ \\(只读\\) - LibreOffice").arg(bed_and_patient);
}

class RealWordProcessor : public e2e::Session {
protected:
    void SetUp() override
    {
        e2e::Session::SetUp();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            << "no soffice on PATH: scripts/install-deps installs LibreOffice";
        ASSERT_TRUE(server_.listening()) << server_.log();
        ASSERT_EQ(server_.store(sun_qiang_admission, page_of_text), 0);
        ASSERT_EQ(server_.store(sun_qiang_operation, page_of_text), 0);
        ASSERT_EQ(server_.store(zhou_jie_admission, dark_block), 0);
        test_db::write_ini(quorlin.run_folder().toStdString(), test_db::Database::record_server, "2301");
        quorlin.use_real_word_processor();
    }
    // The run's quorlin.ini with the reading pane on, and what else a case adds.
    void use_pane(const QByteArray& more = {})
    {
        QFile ini(quorlin.run_folder() + QStringLiteral("/quorlin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        QByteArray settings = ini.readAll();
        settings.replace("pane=0", "pane=1");
        settings += more;
        ini.resize(0);
        ini.write(settings);
    }
    void TearDown() override
    {
        // Whatever went wrong, no word processor of the test's runs outlives it.
        for (const pid_t group : word_processor_groups())
            ::kill(-group, SIGKILL);
    }

    // The process groups of every LibreOffice whose profile lies in the runs' private folder.
    std::vector<pid_t> word_processor_groups() const
    {
        const QByteArray profiles = QUrl::fromLocalFile(quorlin.private_folder()).toEncoded();
        std::vector<pid_t> groups;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
            const long pid = entry.toLong();
            if (pid > 1 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(profiles)) {
                const pid_t group = ::getpgid(static_cast<pid_t>(pid));
                if (group > 1 && group != ::getpgrp())
                    groups.push_back(group);
            }
        }
        return groups;
    }

    QByteArray copy_bytes(int n) const
    {
        for (const QString& copy : quorlin.copies()) {
            if (copy.endsWith(QStringLiteral("-%1").arg(n))) {
                QFile file(copy);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
            }
        }
        return QByteArray("(no copy ") + QByteArray::number(n) + ")";
    }

    // "用文字处理器打开": at the right end of the pane's bar, top right of the window at its least
    // width with the pane (3,000 + 2,186 units wide).
    static constexpr int word_button_x = 1070, word_button_y = 33;

    e2e::RecordServer server_{server_address};
};

TEST_F(RealWordProcessor, TheSecondPatientsReadShowsTheSecondPatientsDocument)
{
    start();
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());

    // 孙强: the first start of the program's own LibreOffice, with a fresh profile.
    desktop.click(main_window, read_button_x, read_button_y);
    const QString first = desktop.wait_for_window_matching(window_of(QStringLiteral("1床 孙强")), 180000);
    ASSERT_FALSE(first.isEmpty()) << failed_step("first document, titled with bed and name, in Chinese");
    QThread::sleep(3);  // drawn
    const double dark_after_first = desktop.dark_share();
    EXPECT_GE(dark_after_first, 0) << failed_step("first screenshot");
    RecordProperty("dark_after_first", std::to_string(dark_after_first));
    EXPECT_LT(dark_after_first, 0.05) << failed_step("a page of text");

    // 病历阅读 to the front, bed 3 (周杰), a double-click in the record list reads his document.
    desktop.raise(main_window);
    desktop.click(main_window, patient_list_x, empty_rows_y);
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.click(main_window, record_list_x, empty_rows_y, 2);
    const QString second = desktop.wait_for_window_matching(window_of(QStringLiteral("3床 周杰")), 120000);
    ASSERT_FALSE(second.isEmpty()) << failed_step("second document, titled with bed and name");
    EXPECT_NE(second, first);
    EXPECT_EQ(copy_bytes(2), QByteArray(dark_block)) << "the window shows the copy holding 周杰's document";
    QThread::sleep(3);
    const double dark_after_second = desktop.dark_share();
    RecordProperty("dark_after_second", std::to_string(dark_after_second));
    EXPECT_GT(dark_after_second, 0.12) << "the screen shows 周杰's dark page, not 孙强's text; "
                                       << failed_step("the second patient's document on screen");

    // The end of the run closes the program's word processor and removes the copies.
    quorlin.terminate();
    EXPECT_EQ(quorlin.wait_for_exit(60000), 0) << failed_step("ending");
    EXPECT_TRUE(desktop.wait_for_window_matching(QStringLiteral("LibreOffice"), 1).isEmpty())
        << failed_step("no document window left");
    EXPECT_EQ(quorlin.copies(), QStringList());
    // Nor is the run's profile kept, with its list of them or pictures of their first pages.
    EXPECT_EQ(QDir(quorlin.private_folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(RealWordProcessor, AKilledRunsWordProcessorAndCopiesGoWhenTheNextRunStarts)
{
    start();
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());
    desktop.click(main_window, read_button_x, read_button_y);
    ASSERT_FALSE(desktop.wait_for_window_matching(window_of(QStringLiteral("1床 孙强")), 180000).isEmpty())
        << failed_step("document");

    // Killed: LibreOffice stays on screen with the patient's document, as it does.
    quorlin.kill();
    QThread::sleep(2);
    EXPECT_FALSE(desktop.wait_for_window_matching(window_of(QStringLiteral("1床 孙强")), 1).isEmpty())
        << failed_step("the orphan");
    EXPECT_EQ(quorlin.copies().size(), 1);

    // The next run under the same login ends it and removes the copy.
    e2e::QuorlinProcess next;
    test_db::write_ini(next.run_folder().toStdString(), test_db::Database::record_server, "2301");
    start_beside(next);
    ASSERT_FALSE(log_in(QString::fromStdString(test_db::password())).isEmpty()) << next.output().toStdString();
    QDeadlineTimer deadline(30000);
    while (!word_processor_groups().empty() && !deadline.hasExpired())
        QThread::msleep(200);
    EXPECT_TRUE(word_processor_groups().empty()) << failed_step("the orphan ended");
    EXPECT_TRUE(desktop.wait_for_window_matching(QStringLiteral("LibreOffice"), 1).isEmpty())
        << failed_step("no document window left");
    EXPECT_EQ(quorlin.copies(), QStringList()) << "the killed run's copy is gone";
    next.terminate();
    EXPECT_EQ(next.wait_for_exit(60000), 0) << next.output().toStdString();
    EXPECT_EQ(QDir(quorlin.private_folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

// The same road with the reading pane ([reader] pane=1): each patient's document is drawn inside
// the window by the page-drawing helper, the next patient's replaces it, and once the idle lock
// has fallen no document pixel, no helper and none of its files is left.
TEST_F(RealWordProcessor, ThePaneShowsEachPatientsDocumentInTurnAndTheLockLeavesNothing)
{
    use_pane("\r\n[security]\r\nidlelock=0.25\r\n");
    if (HasFatalFailure())
        return;
    // This run's helper only: it is given a profile inside this run's private folder, and other
    // runs of the program on the machine have helpers of their own.
    const auto helper_running = [this] {
        const QByteArray ours = QFile::encodeName(quorlin.private_folder());
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = cmdline.readAll();
            if (line.contains("quorlin-pages") && line.contains(ours))
                return true;
        }
        return false;
    };
    const auto pages_left = [this] {
        QStringList left;
        for (const QString& run : QDir(quorlin.private_folder()).entryList({QStringLiteral("run-*")}, QDir::Dirs))
            for (const QString& sub : {QStringLiteral("/pages/tmp"), QStringLiteral("/pages/profile")})
                left += QDir(quorlin.private_folder() + QLatin1Char('/') + run + sub)
                            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        return left;
    };
    start();
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());
    const double dark_before = desktop.dark_share();

    desktop.click(main_window, read_button_x, read_button_y);
    QThread::sleep(4);  // drawn
    const double dark_after_first = desktop.dark_share();
    RecordProperty("pane_dark_after_first", std::to_string(dark_after_first));
    EXPECT_LT(dark_after_first, dark_before + 0.02) << failed_step("孙强's page of text in the pane");
    EXPECT_TRUE(desktop.wait_for_window_matching(QStringLiteral("LibreOffice"), 1).isEmpty())
        << failed_step("no word processor window: the pane shows it");

    desktop.click(main_window, patient_list_x, empty_rows_y);
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.click(main_window, record_list_x, empty_rows_y, 2);
    QDeadlineTimer drawn(30000);
    double dark_after_second = desktop.dark_share();
    while (dark_after_second < dark_after_first + 0.03 && !drawn.hasExpired()) {
        QThread::msleep(200);
        dark_after_second = desktop.dark_share();
    }
    RecordProperty("pane_dark_after_second", std::to_string(dark_after_second));
    EXPECT_GE(dark_after_second, dark_after_first + 0.03) << failed_step("周杰's dark page in the pane");
    EXPECT_TRUE(helper_running());

    // The idle lock falls: the pane is emptied, the helper ended, its folder wiped.
    QDeadlineTimer locked(60000);
    while (helper_running() && !locked.hasExpired())
        QThread::msleep(200);
    EXPECT_FALSE(helper_running()) << failed_step("the helper ended by the lock");
    QThread::sleep(1);
    EXPECT_LT(desktop.dark_share(), dark_after_first + 0.01) << failed_step("no document pixels after the lock");
    EXPECT_EQ(pages_left(), QStringList()) << failed_step("nothing left of the helper's files");

    quorlin.terminate();
    EXPECT_EQ(quorlin.wait_for_exit(60000), 0) << failed_step("ending");
    EXPECT_EQ(QDir(quorlin.private_folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

// "用文字处理器打开" in the pane's bar opens the record the pane shows in the program's own
// LibreOffice; closed there, the pane still has it, and the button opens it again.
TEST_F(RealWordProcessor, ThePanesButtonOpensItsDocumentInTheWordProcessorEvenAfterItWasClosed)
{
    use_pane();
    if (HasFatalFailure())
        return;
    start();
    const QString main_window = log_in(QString::fromStdString(test_db::password()));
    ASSERT_FALSE(main_window.isEmpty());
    desktop.click(main_window, read_button_x, read_button_y);
    QThread::sleep(4);  // drawn in the pane
    ASSERT_TRUE(desktop.wait_for_window_matching(QStringLiteral("LibreOffice"), 1).isEmpty())
        << failed_step("the pane shows it, no word processor yet");

    for (const char* round : {"first", "after LibreOffice was closed"}) {
        SCOPED_TRACE(round);
        desktop.raise(main_window);
        desktop.click(main_window, word_button_x, word_button_y);
        const QString document = desktop.wait_for_window_matching(window_of(QStringLiteral("1床 孙强")), 180000);
        ASSERT_FALSE(document.isEmpty()) << failed_step("用文字处理器打开: 孙强's document in LibreOffice");
        EXPECT_EQ(copy_bytes(1), QByteArray(page_of_text)) << "the copy the pane shows";
        // The user closes LibreOffice.
        desktop.focus(document);
        desktop.key(QStringLiteral("ctrl+q"));
        QDeadlineTimer closed(60000);
        while (!word_processor_groups().empty() && !closed.hasExpired())
            QThread::msleep(200);
        ASSERT_TRUE(word_processor_groups().empty()) << failed_step("LibreOffice closed by the user");
        QThread::sleep(2);  // the program has seen it go
        EXPECT_EQ(quorlin.copies().size(), 1) << "the pane still shows its copy";
    }

    quorlin.terminate();
    EXPECT_EQ(quorlin.wait_for_exit(60000), 0) << failed_step("ending");
    EXPECT_EQ(QDir(quorlin.private_folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace
