// Keys that select documents, as a hostile or unlucky database holds them: an id GBK cannot
// carry beside the id it would become, numbers beyond 16 bits beside the numbers they would
// wrap to, negative numbers. Whatever the row, the documents listed and read are its own or
// none, and "阅读病历" then says why and sends nothing. On a cluster of these tests' own (its
// columns widened for the case, and put back), with a real vantord and the stand-in word processor.
#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "platform/widgets/dataview/view_model.h"
#include "tests/support/modal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/vantord_process.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using browser_test::control;
using browser_test::label;
using platform::Text;

namespace {

// Returns what the psql run gives back, and the fixture takes anything but an empty string as
// failure. psql sends the one -c string as a single transaction, so a statement that fails midway
// leaves neither widened columns nor some of the rows behind.
std::string as_admin(const std::string& sql)
{
    return test_db::outage_cluster(
        "psql", {"-v", "ON_ERROR_STOP=1", "-d", test_db::database_name(test_db::Database::hospital), "-c", sql});
}

// Ward 9901 of department 99, bed n holding the case's patient. 甲某's id holds U+20000, which GBK
// lacks: as GBK it would read X?1, 乙某's id.
const char* const hostile_rows = R"(
ALTER TABLE pats_in_hospital ALTER COLUMN visit_id TYPE numeric(6, 0);
ALTER TABLE mr_index ALTER COLUMN visit_id TYPE numeric(6, 0);
ALTER TABLE mr_file_index ALTER COLUMN visit_id TYPE numeric(6, 0), ALTER COLUMN file_no TYPE numeric(6, 0);
INSERT INTO dept_dict VALUES ('99', E'测试\u202E科');
INSERT INTO comm.dept_vs_ward VALUES ('99', '9901');
INSERT INTO bed_rec (ward_code, bed_no, dept_code) VALUES
  ('9901', 1, '99'), ('9901', 2, '99'), ('9901', 3, '99'), ('9901', 4, '99'), ('9901', 5, '99');
INSERT INTO pats_in_hospital (patient_id, visit_id, ward_code, bed_no) VALUES
  (E'X\U00020000' || '1', 1, '9901', 1), ('X?1', 1, '9901', 2), ('99000003', 70000, '9901', 3),
  ('99000004', 1, '9901', 4), ('99000005', -1, '9901', 5);
INSERT INTO pat_master_index (patient_id, name) VALUES
  (E'X\U00020000' || '1', '甲某'), ('X?1', E'乙\u2067某\u2069'), ('99000003', '丙某'), ('99000004', '丁某'), ('99000005', '戊某');
INSERT INTO mr_index (patient_id, visit_id, access_path, mr_status) VALUES
  (E'X\U00020000' || '1', 1, 'D:\MRDATA', '1'), ('X?1', 1, 'D:\MRDATA', '1'), ('99000003', 70000, 'D:\MRDATA', '1'),
  ('99000003', 4464, 'D:\MRDATA', '1'), ('99000004', 1, 'D:\MRDATA', '1'), ('99000005', -1, 'D:\MRDATA', '1');
INSERT INTO mr_file_index (patient_id, visit_id, file_no, topic, file_name) VALUES
  (E'X\U00020000' || '1', 1, 1, '甲某', '1.doc'),
  ('X?1', 1, 1, E'\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u2066\u2068', '1.doc'),
  ('X?1', 1, 2, E'化验\u202Etxt.exe', '2.doc'),
  ('99000003', 70000, 1, '丙某一', '1.doc'), ('99000003', 70000, 2, '丙某二', '2.doc'),
  ('99000003', 70000, 3, '丙某三', '3.doc'), ('99000003', 70000, 4, '丙某四', '4.doc'),
  ('99000003', 4464, 9, '丙某旧', '9.doc'),
  ('99000004', 1, -25536, '丁某甲', '7.doc'), ('99000004', 1, 40000, '丁某乙', '8.doc'),
  ('99000005', -1, -2, '戊某', '5.doc');
)";

// The order matters. The first three deletes find their patients through pats_in_hospital, so that
// table is emptied of the ward only after them. The columns are narrowed last: numeric(4, 0) holds
// at most 9999, and ALTER TABLE would fail while visit 70000 or file 40000 is still stored.
const char* const seed_again = R"(
DELETE FROM mr_file_index WHERE patient_id IN (SELECT patient_id FROM pats_in_hospital WHERE ward_code = '9901');
DELETE FROM mr_index WHERE patient_id IN (SELECT patient_id FROM pats_in_hospital WHERE ward_code = '9901');
DELETE FROM pat_master_index WHERE patient_id IN (SELECT patient_id FROM pats_in_hospital WHERE ward_code = '9901');
DELETE FROM pats_in_hospital WHERE ward_code = '9901';
DELETE FROM bed_rec WHERE ward_code = '9901';
DELETE FROM comm.dept_vs_ward WHERE ward_code = '9901';
DELETE FROM dept_dict WHERE dept_code = '99';
ALTER TABLE pats_in_hospital ALTER COLUMN visit_id TYPE numeric(4, 0);
ALTER TABLE mr_index ALTER COLUMN visit_id TYPE numeric(4, 0);
ALTER TABLE mr_file_index ALTER COLUMN visit_id TYPE numeric(4, 0), ALTER COLUMN file_no TYPE numeric(4, 0);
)";

// Each test gets its own rows, server and window, and the database is put back after each, so the
// tests do not depend on their order.
struct hostile_keys : ::testing::Test {
    // Held by pointer because the window may only be built once SetUp has put the rows in the
    // database.
    std::unique_ptr<browser_test::WardWindow> ward;
    // Borrowed from ward, and valid only as long as ward holds its object.
    w_quorlin* window = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(as_admin(hostile_rows), "");
        // Every document the rows could name, each saying whose it is: a mix-up shows.
        browser_test::WardWindowSetup setup{.ward = "9901", .server = "127.61.35.1"};
        // The folders come from the patient id filled up with zeros to ten characters: the last
        // two, then the first eight. X?1 becomes 0000000X?1 and so ?1/0000000X; 99000003 becomes
        // 0099000003 and so 03/00990000.
        for (const char* file : {"1", "2"})
            setup.documents.emplace_back(std::string("D/MRDATA/?1/0000000X/") + file + ".doc",
                                         std::string("乙某 ") + file);
        // Files 1 to 4 belong to visit 70000 and file 9 to visit 4464, which is 70000 - 65536. The
        // path does not name the visit, so both visits share a folder, and a wrapped visit number
        // would find a real document to show.
        for (const char* file : {"1", "2", "3", "4", "9"})
            setup.documents.emplace_back(std::string("D/MRDATA/03/00990000/") + file + ".doc",
                                         std::string("丙某 ") + file);
        // 8.doc is file_no 40000 and 7.doc is file_no -25536, which is 40000 - 65536. Both are
        // there to be served, so a wrapped number would deliver the wrong text instead of merely
        // failing.
        for (const char* file : {"7", "8"})
            setup.documents.emplace_back(std::string("D/MRDATA/04/00990000/") + file + ".doc",
                                         std::string("丁某 ") + file);
        setup.documents.emplace_back("D/MRDATA/05/00990000/5.doc", "戊某 5");
        ward = std::make_unique<browser_test::WardWindow>(std::move(setup));
        ASSERT_TRUE(ward->opened());
        window = &ward->window();
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, so ward may still be empty here;
    // reset then does nothing. The window goes before the rows it shows are deleted.
    void TearDown() override
    {
        window = nullptr;
        ward.reset();
        EXPECT_EQ(as_admin(seed_again), "");
    }
    // Counts the " get " entries in the whole server log so far, so a caller has to compare with a
    // count taken earlier.
    long gets_served() const
    {
        const std::string log = ward->server_log();
        long lines = 0;
        for (std::size_t at = log.find(" get "); at != std::string::npos; at = log.find(" get ", at + 1))
            ++lines;
        return lines;
    }
};

TEST_F(hostile_keys, the_documents_listed_and_read_are_the_rows_own_or_none)
{
    const QString advice_id = QStringLiteral("此病人的病人号含有本系统不能传送的字符，病历不能读取。\n请通知信息科。");
    const QString advice_visit = QStringLiteral("此病人的住院次数超出本系统的范围，病历不能读取。\n请通知信息科。");
    const QString advice_file = QStringLiteral("这份病历的序号超出本系统的范围，不能读取。\n请通知信息科。");
    // Bed 4 still lists two documents: -25536 fits in 16 signed bits and only 40000 does not. The
    // refusal there concerns the current document, which is the last one listed, just as bed 2
    // delivers its document 2.
    const struct {
        const char* what;
        long bed;
        long documents;  // listed for the row
        const char* title;  // of the record list's frame
        const char* received;  // what the word processor is given; nullptr: nothing is sent
        QString message;  // what "阅读病历" says instead
    } cases[] = {
        {"an id GBK lacks, beside the X?1 it would become", 1, 0, "病历列表（病人号无法传送）", nullptr, advice_id},
        {"X?1 itself: its own two documents", 2, 2, "病历列表", "乙某 2", {}},
        {"visit 70000, beside the visit 4464 it would wrap to", 3, 0, "病历列表（住院次数超出范围）", nullptr,
         advice_visit},
        {"file_no 40000 current, beside the -25536 it would wrap to", 4, 2, "病历列表（病历序号超出范围）", nullptr,
         advice_file},
        {"a negative visit and file number: its own", 5, 1, "病历列表", "戊某 5", {}},
    };
    auto& patients = control(*window, "dw_patinward");
    auto& records = control(*window, "dw_mr_list");
    auto& frame = *window->findChild<QGroupBox*>(QStringLiteral("gb_2"));
    auto* cb_read = window->findChild<QPushButton*>(QStringLiteral("cb_read"));
    ASSERT_EQ(patients.rowcount(), 5);
    // Running total of the reads that reach the word processor: 1 after bed 2, 2 after bed 5.
    int reads = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is expected in bed order, so the bed number serves as row number; the assertion
        // below checks that.
        const long row = c.bed;
        ASSERT_EQ(patients.getitemnumber(row, "bed_no"), c.bed);
        // Row 1 is left by way of row 2 and the others by way of row 1, so that the second setrow
        // is a real change of row.
        patients.setrow(row == 1 ? 2 : 1);
        patients.setrow(row);
        EXPECT_EQ(records.rowcount(), c.documents);
        // Compared as Unicode text, in which the ids of beds 1 and 2 differ. As GBK both would
        // read X?1 and a mix-up would pass.
        const std::string p_id = platform::dataview::cell_text(patients.store().value(row, "p_id")).toStdString();
        for (long r = 1; r <= records.rowcount(); ++r) {
            EXPECT_EQ(platform::dataview::cell_text(records.store().value(r, "patient_id")).toStdString(), p_id);
            EXPECT_EQ(records.getitemnumber(r, "visit_id"), patients.getitemnumber(row, "v_id"));
        }
        EXPECT_EQ(frame.title().toStdString(), c.title);

        const long served = gets_served();
        test_support::ModalScript script;
        // Set up before the click, because the box can open while the click is still being
        // handled.
        if (!c.received)
            script.message(QStringLiteral("病历阅读"), c.message);
        QTest::mouseClick(cb_read, Qt::LeftButton);
        ASSERT_TRUE(browser_test::wait_for_read_end(*window));
        EXPECT_TRUE(script.done());
        if (c.received) {
            ++reads;
            // Waiting for the total, not for just one invocation, keeps bed 5 from being satisfied
            // by the document bed 2 delivered.
            ASSERT_TRUE(ward->workstation.wait_for_invocations(reads));
            EXPECT_EQ(label(*window, "st_result").text(), QStringLiteral("0   成功"));
            EXPECT_EQ(browser_test::file_bytes(ward->workstation.received()).toStdString(), c.received);
            // The server is a process of its own, so its log line may come later than the result
            // in the window.
            QTRY_COMPARE_WITH_TIMEOUT(gets_served(), served + 1, 10000);
        } else {
            // Gives a request sent by mistake time to reach the log; compared at once, the count
            // could still look unchanged.
            QTest::qWait(300);
            EXPECT_EQ(gets_served(), served) << "nothing is sent for it";
            // Bed 3 comes straight after bed 2's successful read, and must show no path either.
            EXPECT_EQ(label(*window, "st_path").text().toStdString(), "");
        }
    }
    // Only the reads that were sent leave an entry in the trail; the three refused ones add none.
    EXPECT_EQ(static_cast<long>(ward->trail.size()), reads);
}

// Direction controls in what the database holds (a topic, a name, a department's name) would
// reorder what is drawn: "化验\u202Etxt.exe" would read "化验exe.txt". Every cell shows them inert.
TEST_F(hostile_keys, every_cell_shows_the_characters_in_the_order_they_are_stored)
{
    auto& patients = control(*window, "dw_patinward");
    // The rows of this patient hold, between the two topics and the name, each of the twelve
    // characters looked for below.
    patients.setrow(2);  // 乙某 (X?1)
    // Takes the display text of every cell, which is what gets drawn, and not the stored value.
    const auto shown = [](const platform::dataview::Control& list) {
        QStringList texts;
        const auto& model = list.model();
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                texts << model.data(model.index(r, c), Qt::DisplayRole).toString();
        return texts;
    };
    const QStringList records = shown(control(*window, "dw_mr_list"));
    // contains compares whole cells, so this asks for the control character to be gone and for
    // every other character to be kept in its stored order.
    EXPECT_TRUE(records.contains(QStringLiteral("化验txt.exe"))) << records.join(u'|').toStdString();
    EXPECT_TRUE(shown(patients).contains(QStringLiteral("乙某")));
    EXPECT_TRUE(shown(patients).contains(QStringLiteral("测试科")));
    EXPECT_TRUE(shown(control(*window, "dw_patinfo")).contains(QStringLiteral("乙某")));
    for (const char* name : {"dw_patinward", "dw_mr_list", "dw_patinfo"}) {
        for (const QString& text : shown(control(*window, name))) {
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                // Embeddings and overrides with their end mark (202A to 202E), isolates with
                // theirs (2066 to 2069), and the three single marks. All lie below U+10000, so
                // looking at one UTF-16 unit at a time finds them.
                EXPECT_FALSE((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
                             u == 0x200F || u == 0x061C)
                    << name << ": U+" << std::hex << static_cast<int>(u);
            }
        }
    }
}

}  // namespace
