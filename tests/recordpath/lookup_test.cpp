// f_get_remote_file_name through sqlca against a small SQLite file made for it, and
// f_select_current_row on a real grid filled from that file.
#include "globals/mr.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/dataview/view_model.h"
#include "recordpath/f_get_remote_file_name.h"
#include "recordpath/f_select_current_row.h"
#include "views/d_browse_mr.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using platform::Text;

namespace {

// Makes null and empty distinguishable in a failure message: null prints as (NULL), empty as two
// quotes.
std::string shown(const Text& t)
{
    return t.is_null() ? std::string("(NULL)") : "'" + t.bytes() + "'";
}

// Record tables with the cases below; sqlca connected to them through ODBC as the program is.
class RecordTables : public ::testing::Test {
protected:
    // Runs once for the suite. The file is filled through Qt's own SQLite driver and then opened
    // by sqlca through ODBC. A failed ASSERT here only leaves this function early, without
    // connecting; SetUp then stops each test with the connection error.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString file = dir_->filePath(QStringLiteral("records.sqlite"));
        {
            // The inner block destroys the query and the database handle before removeDatabase,
            // which must not be called while either still uses the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (
                const char* statement : {
                    "CREATE TABLE mr_index (patient_id varchar(10), visit_id integer, access_path varchar(40), mr_status varchar(1))",
                    "CREATE TABLE mr_file_index (patient_id varchar(10), visit_id integer, file_no integer, topic varchar(40),"
                    " file_name varchar(16), creator_id varchar(16), create_date_time timestamp)",
                    "CREATE TABLE users (db_user varchar(16), user_name varchar(8), user_id varchar(10), user_dept varchar(8))",
                    "INSERT INTO mr_index VALUES ('12345678', 3, 'D:\\MRDATA', '1'), ('42', 1, 'D:\\MRDATA\\', '1'),"
                    " ('123', 2, 'D:/MRDATA/', '1'), ('5', 1, '', '1'), ('N1', 1, NULL, '1'), ('N2', 1, 'D:\\MRDATA', '1'),"
                    " ('G1', 1, 'D:\\病历乗', '1'), ('D2', 1, 'D:\\A', '1'), ('D2', 1, 'D:\\B', '1')",
                    "INSERT INTO mr_file_index (patient_id, visit_id, file_no, topic, file_name) VALUES"
                    " ('12345678', 3, 2, '首次病程记录', '2.doc'), ('12345678', 3, 1, '入院记录', '1.doc'),"
                    " ('12345678', 3, 3, '病程记录', '3.doc'), ('42', 1, 1, '入院记录', '1.doc'),"
                    " ('123', 2, 1, '入院记录', '1.doc'), ('5', 1, 1, '入院记录', '1.doc'), ('N1', 1, 1, '入院记录', '1.doc'),"
                    " ('N2', 1, 1, '入院记录', NULL), ('G1', 1, 1, '入院记录', '1.doc'), ('X9', 1, 1, '入院记录', '1.doc'),"
                    " ('D2', 1, 1, '入院记录', '1.doc')",
                })
                ASSERT_TRUE(q.exec(QString::fromUtf8(statement))) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        sqlca.DBMS = Text("odbc");
        sqlca.DBParm = Text("ConnectString='DRIVER=SQLite3;Database=" + file.toStdString() + ";NoCreat=1'");
        sqlca.connect();
    }
    static void TearDownTestSuite()
    {
        // Disconnect first, so that the file is no longer open when resetting the pointer deletes
        // the directory.
        sqlca.disconnect();
        dir_.reset();
    }
    void SetUp() override { ASSERT_TRUE(sqlca.is_connected()) << sqlca.SQLErrText.bytes(); }

    // Static because the directory must outlive the single fixture objects, one of which is made
    // for each test.
    static std::unique_ptr<QTemporaryDir> dir_;
};

std::unique_ptr<QTemporaryDir> RecordTables::dir_;

}  // namespace

TEST_F(RecordTables, remote_file_name_joins_root_sub_directory_and_file)
{
    // The last two characters of the identifier name the first sub-directory, and what precedes
    // them, padded with zeros to eight, names the second: 12345678 gives 78\00123456, 123 gives
    // 23\00000001, and 5 is first padded to 05. Null and empty results mean different things: a
    // row that was found with a NULL root or file name gives null, while no row, or two where one
    // is expected, gives the empty text. The comparison keeps these apart because null and empty
    // Text are unequal.
    const struct {
        const char* patient_id;
        short visit_id, file_no;
        Text expected;
    } cases[] = {
        {"12345678", 3, 2, Text("D:\\MRDATA\\78\\00123456\\2.doc")},  // root without a backslash
        {"42", 1, 1, Text("D:\\MRDATA\\42\\00000000\\1.doc")},  // root with one: no second
        {"123", 2, 1, Text("D:/MRDATA/\\23\\00000001\\1.doc")},  // a slash gets one after it
        {"5", 1, 1, Text("\\05\\00000000\\1.doc")},  // empty root
        {"G1", 1, 1, Text("D:\\\xB2\xA1\xC0\xFA\x81\x5CG1\\00000000\\1.doc")},  // last byte 0x5C
        {"N1", 1, 1, Text::null()},  // root absent
        {"N2", 1, 1, Text::null()},  // file name absent
        {"12345678", 3, 99, Text("")},  // no such document
        {"X9", 1, 1, Text("")},  // the visit has no mr_index row
        {"D2", 1, 1, Text("")},  // two rows where one is expected
    };
    for (const auto& c : cases) {
        const Text name = f_get_remote_file_name(Text(c.patient_id), c.visit_id, c.file_no);
        EXPECT_EQ(name, c.expected) << c.patient_id << "/" << c.visit_id << "/" << c.file_no << " gave " << shown(name);
    }
    // In SQL nothing equals NULL, so this takes the no-row path and ends in the empty text, not in
    // null.
    EXPECT_EQ(f_get_remote_file_name(Text::null(), 3, 2), Text("")) << "an absent identifier matches nothing";
}

TEST_F(RecordTables, a_failing_statement_gives_the_empty_name)
{
    // Without a connection the select fails with -1 before it reaches the file, which stands in
    // for failing statements in general.
    sqlca.disconnect();
    EXPECT_EQ(f_get_remote_file_name(Text("12345678"), 3, 2), Text(""));
    EXPECT_EQ(sqlca.SQLCode, -1);
    // sqlca is shared by the whole suite, and SetUp requires it to be connected, so it is restored
    // here. The checks above are EXPECT rather than ASSERT so that a failure still reaches this
    // line.
    sqlca.connect();
}

TEST_F(RecordTables, select_current_row_highlights_the_current_row_alone)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* grid = new platform::dataview::Control(views::d_browse_mr(), &window);
    layout->addWidget(other);
    layout->addWidget(grid);
    window.show();
    window.activateWindow();
    // hasFocus() is true only in the active window, so the focus checks below would mean nothing
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->settransobject(sqlca);

    // No rows: nothing touched, not even redraw or focus.
    ASSERT_EQ(grid->retrieve({Text("NOBODY"), 1LL}), 0);
    // Focus is parked elsewhere and redraw switched off, so that either one being touched by the
    // call would show.
    other->setFocus();
    grid->setredraw(false);
    EXPECT_EQ(f_select_current_row(*grid), 0);
    EXPECT_FALSE(grid->redraw());
    EXPECT_TRUE(other->hasFocus());
    grid->setredraw(true);

    // A current row: it alone is highlighted and the grid has the focus.
    ASSERT_EQ(grid->retrieve({Text("12345678"), 3LL}), 3);
    // Row 2 is current while 1 and 3 are highlighted by hand, so the call has old highlights to
    // clear as well as a new one to set.
    grid->setrow(2);
    grid->selectrow(1, true);
    grid->selectrow(3, true);
    EXPECT_EQ(f_select_current_row(*grid), 2);
    EXPECT_FALSE(grid->isselected(1));
    EXPECT_TRUE(grid->isselected(2));
    EXPECT_FALSE(grid->isselected(3));
    // The focus is expected on the presenter inside the control, not on the control itself.
    EXPECT_TRUE(grid->presenter().hasFocus());
    EXPECT_TRUE(grid->redraw());

    // Rows but none current: row 1 is highlighted, not made current.
    grid->model().set_current(0);
    // The highlight left on row 2 by the previous step must go, and getrow() must still be 0
    // although the call returns 1: the result is the highlighted row, not necessarily the current
    // one.
    EXPECT_EQ(f_select_current_row(*grid), 1);
    EXPECT_TRUE(grid->isselected(1));
    EXPECT_FALSE(grid->isselected(2));
    EXPECT_EQ(grid->getrow(), 0);
}
