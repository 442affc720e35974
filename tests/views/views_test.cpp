// The five data views against the hospital's seed: what each store holds, and what the controls
// show through their models (code tables, drop-downs, the date colour rule, the age display).
#include "views/d_browse_mr.h"
#include "views/d_dddw_user.h"
#include "views/d_pat_info.h"
#include "views/d_pat_inward_all.h"
#include "views/d_ward_vs_dept.h"

#include "platform/core/dataview/display_format.h"
#include "platform/core/gbk.h"
#include "platform/core/units.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/dataview/fit.h"
#include "platform/widgets/dataview/free_form_view.h"
#include "platform/widgets/dataview/grid_header.h"
#include "platform/widgets/dataview/grid_view.h"
#include "platform/widgets/dataview/view_model.h"
#include "platform/widgets/edge_3d.h"
#include "platform/widgets/fonts.h"
#include "tests/support/test_database.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform::dataview;
using platform::Text;
using platform::Transaction;
using test_db::Database;

// Gives a field as UTF-8 for comparing with the literals in this source. A null field becomes
// "(NULL)", so a failure message tells it apart from an empty string, and it compares unequal to
// any expected value here.
std::string cell(const Store& s, long row, const char* column)
{
    const Text text = s.getitemstring(row, column);
    return text.is_null() ? std::string("(NULL)") : test_db::utf8(text);
}

// The 21 columns that must be null when nobody lies in the bed. The view has 24; the other three
// are dept_code and bed_no, which an empty bed must still have, and cbed_class, which the
// empty-bed check leaves alone. A patient column added to the view belongs in this list too.
const std::vector<const char*> patient_columns = {"cname",
                                                  "csex",
                                                  "cdate_of_birth",
                                                  "ccharge_type",
                                                  "cmailing_address",
                                                  "cnext_of_kin",
                                                  "p_id",
                                                  "cinp_no",
                                                  "cadmission_date_time",
                                                  "cprepayments",
                                                  "cdoctor_in_charge",
                                                  "cpatient_condition",
                                                  "cnursing_class",
                                                  "cdiagnosis",
                                                  "cadm_ward_date_time",
                                                  "cunit_in_contract",
                                                  "cidentity",
                                                  "ctotal_charges",
                                                  "ctotal_costs",
                                                  "cphone_number_home",
                                                  "v_id"};
// The part of patient_columns that is null when a patient is in hospital but has no master row.
// Every name here also stands in the list above, while the stay's own columns, such as cdiagnosis
// and v_id, are left out because they must keep their values.
const std::vector<const char*> master_columns = {
    "cname",        "csex",    "cdate_of_birth",    "ccharge_type", "cmailing_address",
    "cnext_of_kin", "cinp_no", "cunit_in_contract", "cidentity",    "cphone_number_home"};

// Sets up a transaction for one test database and connects it on construction. A failed connect is
// not reported here: it stays in SQLCode, which ViewStores::sqlca() checks whenever a test asks
// for the transaction.
class Connection {
public:
    explicit Connection(Database database)
    {
        test_db::use(sqlca, database);
        sqlca.connect();
    }
    Transaction sqlca;
};

// Both test databases hold the same seed; each test that reads stores runs on both.
class ViewStores : public ::testing::TestWithParam<Database> {
protected:
    // One connection per database, opened on first use and shared by the tests of the suite. The
    // map is a function-local static, so it outlives the fixture object that GoogleTest makes anew
    // for each test.
    static std::map<Database, std::unique_ptr<Connection>>& connections()
    {
        static std::map<Database, std::unique_ptr<Connection>> c;
        return c;
    }
    // Destroys the connections when the suite ends. Left to the static map, they would last until
    // the program's static objects are destroyed, after main() has returned.
    static void TearDownTestSuite() { connections().clear(); }
    Transaction& sqlca()
    {
        // operator[] adds a null pointer the first time a database is asked for. Taking it by
        // reference matters: the connection made below is stored in the map and found again by the
        // next call.
        auto& c = connections()[GetParam()];
        if (!c)
            c = std::make_unique<Connection>(GetParam());
        // Runs on every call, so an error left in SQLCode by an earlier statement shows up at the
        // next use of the transaction. It is an EXPECT because the ASSERT macros can't be used in
        // a function that returns a value.
        EXPECT_EQ(c->sqlca.SQLCode, 0) << c->sqlca.SQLErrText.bytes();
        return c->sqlca;
    }
};

// Finds the first row whose column equals the value. Rows count from 1, so 0 is free to mean "not
// found", and callers assert on that before they read the row. The literal is UTF-8 and is turned
// into GBK first, because the store's text is compared in that encoding.
long row_of(const Store& s, const char* column, const char* value)
{
    for (long r = 1; r <= s.rowcount(); ++r)
        if (s.getitemstring(r, column) == test_db::gbk(value))
            return r;
    return 0;
}

TEST_P(ViewStores, PatInwardAllListsEveryBedInDepartmentThenBedOrder)
{
    Store s(views::d_pat_inward_all());
    // 18 rows are the 6 empty beds counted below and 12 occupied ones.
    ASSERT_EQ(s.retrieve(sqlca()), 18);
    ASSERT_EQ(s.definition().columns.size(), 24u);
    // Compares each row with the one before it, hence the start at 2. The pair orders by
    // department code first and by bed number within it. Equal pairs are allowed, so two beds with
    // the same number in one department pass. Reading bed_no through * relies on every bed having
    // a number.
    for (long r = 2; r <= s.rowcount(); ++r) {
        const auto before = std::make_pair(cell(s, r - 1, "dept_code"), *s.getitemnumber(r - 1, "bed_no"));
        const auto here = std::make_pair(cell(s, r, "dept_code"), *s.getitemnumber(r, "bed_no"));
        EXPECT_LE(before, here) << "row " << r;
    }
    // Empty beds: department and bed only.
    long empty = 0;
    // A null p_id is what marks a bed as empty. Counting these rows matters as well: without the
    // total checked after the loop, a result with no empty beds would pass without a single check.
    for (long r = 1; r <= s.rowcount(); ++r) {
        if (!s.getitemstring(r, "p_id").is_null())
            continue;
        ++empty;
        EXPECT_FALSE(s.getitemstring(r, "dept_code").is_null());
        EXPECT_TRUE(s.getitemnumber(r, "bed_no").has_value());
        for (const char* c : patient_columns)
            EXPECT_TRUE(s.getitemstring(r, c).is_null()) << c << " of row " << r << ": " << cell(s, r, c);
    }
    EXPECT_EQ(empty, 6);
    // In hospital without a master row: the stay's data, no master data.
    const long lost = row_of(s, "p_id", "P0000004");
    // Stops the test here if the row is missing, since the reads that follow would otherwise ask
    // for row 0.
    ASSERT_NE(lost, 0);
    for (const char* c : master_columns)
        EXPECT_TRUE(s.getitemstring(lost, c).is_null()) << c;
    // These three values come from the stay, so they must survive although the patient's master
    // data is absent. A join that dropped such patients would already fail at the search for the
    // row.
    EXPECT_EQ(s.getitemnumber(lost, "v_id"), 1.0);
    EXPECT_EQ(s.getitemnumber(lost, "bed_no"), 4.0);
    EXPECT_EQ(cell(s, lost, "cdiagnosis"), "心律失常");
    // A full row, every column where the database put it.
    const long r = row_of(s, "p_id", "12345678");
    ASSERT_NE(r, 0);
    // Numbers are compared as text too, so their decimals count: the prepayment must read
    // "5000.00" and not "5000", while v_id reads "3". Both databases have to give the same text.
    const std::vector<std::pair<const char*, const char*>> expected = {{"bed_no", "1"},
                                                                       {"cname", "张伟"},
                                                                       {"csex", "男"},
                                                                       {"ccharge_type", "医保"},
                                                                       {"cmailing_address", "北京市东城区和平里一号"},
                                                                       {"cnext_of_kin", "张强"},
                                                                       {"cinp_no", "100001"},
                                                                       {"cprepayments", "5000.00"},
                                                                       {"cdoctor_in_charge", "王建国"},
                                                                       {"cpatient_condition", "1"},
                                                                       {"cnursing_class", "1"},
                                                                       {"cdiagnosis", "冠状动脉粥样硬化性心脏病"},
                                                                       {"dept_code", "12"},
                                                                       {"cunit_in_contract", "市第一机床厂"},
                                                                       {"cbed_class", "01"},
                                                                       {"cidentity", "职工"},
                                                                       {"ctotal_charges", "3210.50"},
                                                                       {"ctotal_costs", "3210.50"},
                                                                       {"cphone_number_home", "13800138000"},
                                                                       {"v_id", "3"}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(cell(s, r, column), value) << column;
    // The same field as the last pair above, now read as a number: one column must serve both
    // getitemstring() and getitemnumber().
    EXPECT_EQ(s.getitemnumber(r, "v_id"), 3.0);
    // For the two dates the test checks the type held in the cell, not the moment. A date
    // delivered as text would fail here, though getitemstring() might still return something
    // readable.
    EXPECT_TRUE(std::holds_alternative<QDateTime>(s.cell(r, s.definition().column_index("cadmission_date_time"))));
    EXPECT_TRUE(std::holds_alternative<QDateTime>(s.cell(r, s.definition().column_index("cdate_of_birth"))));
}

TEST_P(ViewStores, PatInfoHasOneRowForAnOccupiedBedAndNoneOtherwise)
{
    Store s(views::d_pat_info());
    // The arguments are the ward code and the bed number, in that order. Here the first is a ward,
    // "1201", not a department code such as the "12" in the bed list.
    ASSERT_EQ(s.retrieve(sqlca(), {Text("1201"), 1LL}), 1);
    EXPECT_EQ(cell(s, 1, "pats_in_hospital_bed_no"), "1");
    EXPECT_EQ(cell(s, 1, "pat_master_index_name"), "张伟");
    EXPECT_EQ(cell(s, 1, "pat_master_index_sex"), "男");
    // 360 months is 30 * 12, the "30" years that the patient panel test expects for this same bed.
    EXPECT_EQ(s.getitemnumber(1, "age_months"), 360.0);
    EXPECT_EQ(cell(s, 1, "pats_in_hospital_patient_id"), "12345678");
    EXPECT_EQ(cell(s, 1, "pats_in_hospital_diagnosis"), "冠状动脉粥样硬化性心脏病");
    EXPECT_EQ(cell(s, 1, "pats_in_hospital_doctor_in_charge"), "王建国");
    EXPECT_EQ(s.getitemnumber(1, "pats_in_hospital_visit_id"), 3.0);
    EXPECT_EQ(cell(s, 1, "cinp_no"), "100001");
    EXPECT_EQ(cell(s, 1, "cprepayments"), "5000.00");
    EXPECT_EQ(cell(s, 1, "ctotal_costs"), "3210.50");
    EXPECT_FALSE(s.getitemstring(1, "cadmission_date_time").is_null());

    // Each retrieve() replaces the rows of the one before, so the store can be reused for the
    // cases below. A stay without a master row gives nothing here, whereas the bed list still
    // shows such a patient.
    EXPECT_EQ(s.retrieve(sqlca(), {Text("1201"), 3LL}), 0) << "empty bed";
    EXPECT_EQ(s.retrieve(sqlca(), {Text("1201"), 4LL}), 0) << "no master row";
    EXPECT_EQ(s.retrieve(sqlca(), {Text("1202"), 1LL}), 1) << "bed numbers repeat across wards";
    EXPECT_EQ(cell(s, 1, "pat_master_index_name"), "王芳");
    // As the main window passes them for a ward it could not find.
    EXPECT_EQ(s.retrieve(sqlca(), {Text(""), 1LL}), 0);
    // Null arguments must give an empty result and not an error: the count has to be 0, and
    // SQLCode is checked afterwards to show that the statements ran through.
    EXPECT_EQ(s.retrieve(sqlca(), {Text::null(), Text::null()}), 0);
    EXPECT_EQ(sqlca().SQLCode, 0);
}

TEST_P(ViewStores, BrowseMrListsAVisitsDocumentsInDatabaseOrder)
{
    Store s(views::d_browse_mr());
    ASSERT_EQ(s.retrieve(sqlca(), {Text("12345678"), 3LL}), 5);
    // The order the database itself returns for the same statement: the view never sorts.
    QSqlQuery q(sqlca().database());
    // Takes the statement text for the dialect of this connection, so that the query made by hand
    // is the one the store ran. The view is not promised to end in a zero byte, which is why the
    // size is passed along with the pointer.
    const std::string_view sql = s.definition().query.text_for(sqlca().dialect());
    ASSERT_TRUE(q.prepare(QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()))));
    // Values are bound by position: patient first, then visit, the same order as the arguments of
    // retrieve() above.
    q.addBindValue(QStringLiteral("12345678"));
    q.addBindValue(3.0);
    ASSERT_TRUE(q.exec());
    // The raw query is read by position and the store by name, so the comparison relies on file_no
    // being the first column of the statement. It also relies on the database returning the same
    // order when the statement runs twice.
    std::vector<double> database_order, view_order;
    while (q.next())
        database_order.push_back(q.value(0).toDouble());
    for (long r = 1; r <= s.rowcount(); ++r)
        view_order.push_back(*s.getitemnumber(r, "file_no"));
    EXPECT_EQ(view_order, database_order);

    // Looks the document up by number because its place in the list is not fixed. Both returns
    // must have type long for the lambda's return type to be deduced, hence 0L; a plain 0 would
    // not compile.
    const long r = [&] {
        for (long i = 1; i <= s.rowcount(); ++i)
            if (s.getitemnumber(i, "file_no") == 2.0)
                return i;
        return 0L;
    }();
    ASSERT_NE(r, 0);
    EXPECT_EQ(cell(s, r, "topic"), "首次病程记录");
    EXPECT_EQ(cell(s, r, "caccess_path"), "D:\\MRDATA");
    EXPECT_EQ(cell(s, r, "mr_file_index_file_name"), "2.doc");
    EXPECT_EQ(cell(s, r, "creator_id"), "DOCTOR1");
    EXPECT_EQ(cell(s, r, "patient_id"), "12345678");
    EXPECT_EQ(s.getitemnumber(r, "visit_id"), 3.0);
    EXPECT_FALSE(s.getitemstring(r, "mr_file_index_create_date_time").is_null());

    // With the next two calls this covers the arguments: a visit with no rows, the same patient
    // under another visit number (1 row instead of 5), and nulls, which must match nothing without
    // raising an error.
    EXPECT_EQ(s.retrieve(sqlca(), {Text("20230005"), 1LL}), 0) << "documents without the visit's mr_index row";
    EXPECT_EQ(s.retrieve(sqlca(), {Text("12345678"), 2LL}), 1) << "another visit of the same patient";
    EXPECT_EQ(s.retrieve(sqlca(), {Text::null(), Text::null()}), 0) << "an empty bed's absent patient";
    EXPECT_EQ(sqlca().SQLCode, 0);
}

TEST_P(ViewStores, LookupListsHoldTheirRows)
{
    // These two lists supply names for codes. The record list test relies on the users: a document
    // by DOCTOR2 can show "李明" only if this pair is present.
    Store wards(views::d_ward_vs_dept());
    ASSERT_EQ(wards.retrieve(sqlca()), 4);  // a department with two wards gives two rows
    Store users(views::d_dddw_user());
    ASSERT_EQ(users.retrieve(sqlca()), 4);
    const long r = row_of(users, "db_user", "DOCTOR2");
    ASSERT_NE(r, 0);
    EXPECT_EQ(cell(users, r, "user_name"), "李明");
}

// The last argument names the runs, so a failure reads as .../postgresql or .../sqlite instead of
// a bare index. GoogleTest requires such names to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Databases, ViewStores, ::testing::Values(Database::hospital, Database::sqlite),
                         [](const auto& info) { return info.param == Database::sqlite ? "sqlite" : "postgresql"; });

// The controls on PostgreSQL, through the models the screen draws from.
class ViewControls : public ::testing::Test {
protected:
    // The connection is opened once for the suite and closed after its last test. It has to be
    // open before a test calls sqlca(), which dereferences the pointer without a check.
    static void SetUpTestSuite() { connection = std::make_unique<Connection>(Database::hospital); }
    static void TearDownTestSuite() { connection.reset(); }
    static Transaction& sqlca() { return connection->sqlca; }
    static std::unique_ptr<Connection> connection;
};

std::unique_ptr<Connection> ViewControls::connection;

// Reads what the screen would show for an item, by asking the model and not the store. Control
// rows count from 1 and model rows from 0, so row 1 becomes index 0. The name is that of an item
// on the view; an unknown one is reported as a failure.
QString shown(const Control& c, long row, const char* item, int role = Qt::DisplayRole)
{
    const ViewModel& m = c.model();
    const int column = m.item_column(item);
    EXPECT_GE(column, 0) << item;
    return m.data(m.index(static_cast<int>(row - 1), column), role).toString();
}

// The text colour the model gives an item, by the same row and name rules as shown(). If the model
// gave no brush, the result would be black, the colour of a default QBrush, which none of the
// checks here expects.
QColor colour(const Control& c, long row, const char* item)
{
    const ViewModel& m = c.model();
    return m.data(m.index(static_cast<int>(row - 1), m.item_column(item)), Qt::ForegroundRole).value<QBrush>().color();
}

// The counterpart of row_of() for a Control. It records the failure itself, so callers need no
// assertion of their own, but the test carries on with row 0 after that.
long control_row(const Control& c, const char* column, const char* value)
{
    for (long r = 1; r <= c.rowcount(); ++r)
        if (c.getitemstring(r, column) == test_db::gbk(value))
            return r;
    ADD_FAILURE() << column << " " << value << " not listed";
    return 0;
}

TEST_F(ViewControls, PatientListShowsCodesDepartmentsAndDates)
{
    Control list(views::d_pat_inward_all());
    list.settransobject(sqlca());
    ASSERT_EQ(list.retrieve(), 18);
    ASSERT_NE(list.child("dept_code"), nullptr);
    EXPECT_EQ(list.child("dept_code")->rowcount(), 4) << "the drop-down was filled on the same connection";

    // The codes in the store are not repeated here, only the text expected on screen. For 12345678
    // the store test reads "1" in both cpatient_condition and cnursing_class; the two code tables
    // turn these into "病危" and "一级".
    struct Case {
        const char* p_id;
        const char16_t* condition;
        const char16_t* nursing;
        const char16_t* department;
    };
    const std::vector<Case> cases = {
        {"12345678", u"病危", u"一级", u"心血管内科"},
        {"42", u"病重", u"二级", u"心血管内科"},
        {"P0000004", u" ", u"三级", u"心血管内科"},  // condition "3" is a single blank
        {"35000001", u"病重", u"特护", u"儿科"},
        {"20230005", u"", u"二级", u"心血管内科"},  // no condition recorded
        {"23000001", u"病重", u"一级", u"普通外科"},
    };
    // Rows are found by patient id, so the cases do not depend on the order of the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p_id);
        const long r = control_row(list, "p_id", c.p_id);
        EXPECT_EQ(shown(list, r, "cpatient_condition"), QString::fromUtf16(c.condition));
        EXPECT_EQ(shown(list, r, "cnursing_class"), QString::fromUtf16(c.nursing));
        EXPECT_EQ(shown(list, r, "dept_code"), QString::fromUtf16(c.department));
    }

    // An empty bed: department and bed only; silver (invisible) dates.
    const long empty = control_row(list, "dept_code", "23") + 1;  // 2301 bed 2
    ASSERT_TRUE(list.getitemstring(empty, "p_id").is_null());
    EXPECT_EQ(shown(list, empty, "bed_no"), QStringLiteral("2"));
    EXPECT_EQ(shown(list, empty, "dept_code"), QStringLiteral("普通外科"));
    // An item with no value must show an empty string, not a placeholder. That includes the two
    // items with code tables, where a null code must not pick up some entry's text.
    for (const char* item : {"cname", "cinp_no", "cadmission_date_time", "cadm_ward_date_time", "cdoctor_in_charge",
                             "cpatient_condition", "cnursing_class"})
        EXPECT_EQ(shown(list, empty, item), QString()) << item;
    // The colour is checked even though the text is empty, since the rule sets it from the row's
    // data whether or not there is anything to draw.
    EXPECT_EQ(colour(list, empty, "cadmission_date_time"), QColor(192, 192, 192));
    EXPECT_EQ(colour(list, empty, "cadm_ward_date_time"), QColor(192, 192, 192));

    // Not yet on the ward: the admission date blue, the ward date silver.
    const long waiting = control_row(list, "p_id", "20230005");
    // Three colours from one row show that the rule works per item: the admission date and the
    // name are blue while the missing ward date is silver.
    EXPECT_EQ(colour(list, waiting, "cadmission_date_time"), QColor(0, 0, 255));
    EXPECT_EQ(colour(list, waiting, "cadm_ward_date_time"), QColor(192, 192, 192));
    EXPECT_EQ(colour(list, waiting, "cname"), QColor(0, 0, 255));

    // "[shortdate] [time]": the short date, then the time of day; under the tests' C locale as
    // on a Chinese workstation, year/month/day.
    const QDateTime admitted =
        std::get<QDateTime>(list.store().cell(waiting, list.definition().column_index("cadmission_date_time")));
    const QString text = shown(list, waiting, "cadmission_date_time");
    // Month and day have no leading zeros but the time does: 5 March 2024 at 8:07:09 would read
    // "2024/3/5 08:07:09".
    EXPECT_EQ(text, QStringLiteral("%1/%2/%3 ")
                            .arg(admitted.date().year())
                            .arg(admitted.date().month())
                            .arg(admitted.date().day()) +
                        admitted.time().toString(QStringLiteral("HH:mm:ss")));

    // A department that the lookup list lacks shows its code.
    EXPECT_EQ(shown(list, list.rowcount(), "dept_code"), QStringLiteral("88"));
    EXPECT_EQ(shown(list, 1, "bed_no"), QStringLiteral("1"));

    // The header row.
    const ViewModel& m = list.model();
    // Headings are looked up by the name of the item below them. The spaces inside the text belong
    // to the heading and are compared too.
    EXPECT_EQ(m.headerData(m.item_column("dept_code"), Qt::Horizontal).toString(), QStringLiteral("科  室"));
    EXPECT_EQ(m.headerData(m.item_column("cnursing_class"), Qt::Horizontal).toString(), QStringLiteral("护理"));
    // The model has one column per item on the view, 9 here, not one per column of the query, of
    // which there are 24. This is why shown() goes through item_column().
    EXPECT_EQ(m.columnCount(), 9);
}

TEST_F(ViewControls, PatientListFiltersByDepartment)
{
    Control list(views::d_pat_inward_all());
    list.settransobject(sqlca());
    ASSERT_EQ(list.retrieve(), 18);
    // All four filters run on one retrieve. "35" still finds its 4 beds after "12" has cut the
    // list to 9, so filter() must start again from all retrieved rows. An empty value matches no
    // row rather than lifting the filter, and the last value, with its quotes and OR, must be
    // compared as plain text.
    for (const auto& [department, beds] :
         std::vector<std::pair<const char*, long>>{{"12", 9}, {"35", 4}, {"", 0}, {"12' OR '1'='1", 0}}) {
        SCOPED_TRACE(department);
        list.setfilter("dept_code", Text(department));
        list.filter();
        EXPECT_EQ(list.rowcount(), beds);
        // The count alone could be right with the wrong rows, so the department of every row left
        // is checked as well.
        for (long r = 1; r <= list.rowcount(); ++r)
            EXPECT_EQ(list.getitemstring(r, "dept_code"), Text(department));
    }
}

TEST_F(ViewControls, RecordListShowsTheDoctorsName)
{
    Control records(views::d_browse_mr());
    records.settransobject(sqlca());
    ASSERT_EQ(records.retrieve({Text("12345678"), 3LL}), 5);
    // Pairs of document number and name shown. Document 2 is stored with creator DOCTOR1 and must
    // show "王建国". Document 5 shows "GONE01", a code without a name in the list, while 3 and 4 must
    // show an empty cell.
    const std::vector<std::pair<double, const char16_t*>> cases = {
        {2, u"王建国"}, {1, u"李明"}, {3, u""}, {4, u""}, {5, u"GONE01"}};
    for (const auto& [file_no, doctor] : cases) {
        SCOPED_TRACE(file_no);
        long r = 0;
        // The order of the documents is not fixed, so the row is searched for by number. r stays 0
        // if it is absent, and the assertion after the loop stops the test.
        for (long i = 1; i <= records.rowcount(); ++i)
            if (records.getitemnumber(i, "file_no") == file_no)
                r = i;
        ASSERT_NE(r, 0);
        EXPECT_EQ(shown(records, r, "creator_id"), QString::fromUtf16(doctor));
        // file_no is a number in the store, yet it must be shown without decimals:
        // QString::number(2.0) gives "2".
        EXPECT_EQ(shown(records, r, "file_no"), QString::number(file_no));
    }
    const ViewModel& m = records.model();
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("病 历 主 题"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    // A visit without documents: rows none, the header row stays.
    EXPECT_EQ(records.retrieve({Text("20230005"), 1LL}), 0);
    EXPECT_EQ(m.rowCount(), 0);
    // m was taken before the second retrieve and is still used here: the control keeps the same
    // model and changes its rows.
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("医生"));
}

// The record list as drawn: the header row and the row-indicator margin on the view's silver,
// "序号" unshaded and whole, the heading boxes with a raised edge.
TEST_F(ViewControls, RecordListHeaderAndMarginAreDrawnOnSilver)
{
    Control records(views::d_browse_mr());
    // Five documents are needed for the positions below, which count on empty space under the last
    // row.
    records.settransobject(sqlca());
    ASSERT_EQ(records.retrieve({Text("12345678"), 3LL}), 5);
    // Turning on the hand makes room for the margin at the left. Its width is checked below as 96
    // units, through the grid's vertical header.
    records.setrowfocusindicator(RowFocusIndicator::hand);
    records.resize(platform::x_pixels(1300), platform::y_pixels(800));
    records.show();
    // Gives the event loop time to lay out and paint the window before it is grabbed.
    QTest::qWait(20);
    GridView& grid = *records.grid();
    const QImage image = grid.grab().toImage();
    const QColor silver(192, 192, 192);
    const int margin = grid.verticalHeader()->width();
    const int header = grid.horizontalHeader()->height();
    // The sample points below are computed from these two sizes, so a wrong size stops the test
    // here instead of causing confusing colour failures.
    ASSERT_EQ(margin, platform::x_pixels(96));
    ASSERT_EQ(header, platform::y_pixels(72));

    EXPECT_EQ(image.pixelColor(1, 1), silver) << "the corner above the margin";
    // 40 units is half of an 80-unit row, so this is the right-hand edge of the margin at
    // mid-height of the first row. The next point lies 7 rows of 80 down, at 560 units, past the
    // 400 that the five rows take.
    EXPECT_EQ(image.pixelColor(margin - 1, header + platform::y_pixels(40)), silver) << "beside the hand";
    EXPECT_EQ(image.pixelColor(2, header + platform::y_pixels(80) * 7), silver) << "the margin below the rows";
    EXPECT_EQ(image.pixelColor(image.width() - 2, 3), silver) << "the header right of the last heading";

    // "序号": 110 units from the column's left, 64 high from 4 down; transparent, raised edge.
    const QRect box(margin, platform::y_pixels(4), platform::x_pixels(110), platform::y_pixels(64));
    EXPECT_EQ(image.pixelColor(box.left(), box.center().y()), QColor(255, 255, 255)) << "lit left edge";
    EXPECT_EQ(image.pixelColor(box.center().x(), box.bottom()), QColor(0, 0, 0)) << "dark bottom edge";
    // Inside the edge: silver, or the blue text blended into silver; nothing shaded or pale.
    int shaded = 0;
    // Starts two pixels in on all four sides to leave out the raised edge, whose white and black
    // would count as wrong colours.
    for (int x = box.left() + 2; x <= box.right() - 2; ++x)
        for (int y = box.top() + 2; y <= box.bottom() - 2; ++y) {
            // Silver is (192,192,192) and pure text blue (0,0,255); a half-and-half blend is about
            // (96,96,224), so red equals green, stays at or below 192, and blue is at least 192. A
            // darker grey such as (128,128,128) fails on blue and a paler one such as
            // (224,224,224) on red. Text smoothing that tints the edges of letters would fail as
            // well, since red and green would differ.
            const QColor c = image.pixelColor(x, y);
            if (!(c.red() == c.green() && c.red() <= 192 && c.blue() >= 192))
                ++shaded;
        }
    EXPECT_EQ(shaded, 0) << "pixels of the heading neither silver nor its blue text";
    // The text's blue ink, a little into the next heading's box (from 128 units on).
    int ink_left = -1, ink_right = -1;
    // The scan runs past the box's right edge at 110 units, so that ink reaching beyond it is
    // counted. x grows in the outer loop, so the first hit fixes ink_left and the last one leaves
    // ink_right.
    for (int x = box.left(); x < margin + platform::x_pixels(128 - 9) + 8; ++x)
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Silver, white and black all have blue equal to red, so neither the background nor
            // the edges count as ink. The margin of 24 also leaves out very faint letter edges.
            if (c.blue() > c.red() + 24) {
                ink_left = ink_left < 0 ? x : ink_left;
                ink_right = x;
            }
        }
    const QFont font = records.model().headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>();
    // The measured span includes both end columns, hence the + 1 below. If no ink were found, both
    // ends would still be -1 and the span would be 1, too narrow for two characters, so a missing
    // heading fails too.
    const int ink = QFontMetrics(font).tightBoundingRect(QStringLiteral("序号")).width();
    EXPECT_GE(ink_right - ink_left + 1, ink) << "the heading is drawn whole, not cut at its box";
}

TEST_F(ViewControls, PatientPanelShowsTheAgeInYearsAndMonths)
{
    Control panel(views::d_pat_info());
    panel.settransobject(sqlca());
    FreeFormView& form = *panel.free_form();
    // Finds the widget that draws a named item: the model gives the item's index and the form
    // returns the widget at that index.
    const auto widget = [&](const char* name) { return form.object_widget(panel.model().item_column(name)); };
    // For labels only: the cast gives null for another kind of widget. That is why the bed number,
    // a line edit, is read separately further down.
    const auto text_of = [&](const char* name) { return qobject_cast<QLabel*>(widget(name))->text(); };

    // One bed per age pattern. A null year or months means that the number and its unit label are
    // both hidden. aimed is filled in where months are shown: 3 years and 2.5 months is 3 * 12 +
    // 2.5 = 38.5.
    struct Case {
        const char* what;
        const char* ward;
        long long bed;
        const char* year;  // nullptr: hidden, with "岁"
        const char* months;  // nullptr: hidden, with "月"
        double aimed = 0;  // the age in months the seed aims at, where months are shown
    };
    const std::vector<Case> cases = {
        {"30 years", "1201", 1, "30", nullptr},
        {"3 years and 2.5 months", "3501", 1, "3", "2.5", 38.5},
        {"0.4 months", "3501", 2, nullptr, "0.4", 0.4},
        {"exactly 12 months", "3501", 3, "1", nullptr},
        {"a newborn", "3501", 4, nullptr, nullptr},
        {"over five years, a month part is not shown", "2301", 1, "50", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(panel.retrieve({Text(c.ward), c.bed}), 1);
        // Uses isHidden() because the panel is not shown in this test: isVisible() would be false
        // for every child of a window that is not on screen, whatever the view decided.
        EXPECT_EQ(!widget("year")->isHidden(), c.year != nullptr);
        EXPECT_EQ(!widget("year_t")->isHidden(), c.year != nullptr);
        EXPECT_EQ(!widget("months")->isHidden(), c.months != nullptr);
        EXPECT_EQ(!widget("months_t")->isHidden(), c.months != nullptr);
        if (c.year) {
            EXPECT_EQ(text_of("year"), QString::fromUtf8(c.year));
        }
        if (c.months) {
            // Oracle's 31-day months leave a few hours a year (around 11 March for 0.4 months)
            // in which no date of birth gives the aimed age; the seed then takes the nearest,
            // whose month part may round to another tenth.
            const double age = panel.getitemnumber(1, "age_months").value_or(-1);
            // Within 0.005 of the aim the text must match exactly. An age of 38.498 still leaves
            // 2.498 months, which rounds to "2.5"; outside that distance the test asks just for
            // some month text.
            if (std::fabs(age - c.aimed) < 0.005) {
                EXPECT_EQ(text_of("months"), QString::fromUtf8(c.months));
            } else {
                EXPECT_FALSE(text_of("months").isEmpty()) << "age " << age;
            }
        }
        // The unit labels keep their text even when hidden, so these checks apply to every case,
        // the newborn included.
        EXPECT_EQ(text_of("year_t"), QStringLiteral("岁"));
        EXPECT_EQ(text_of("months_t"), QStringLiteral("月"));
        // The model and the widget must agree: the same decision is read once more as the text
        // "true" or "false" from the model's own role.
        EXPECT_EQ(shown(panel, 1, "year", ViewModel::VisibleRole),
                  c.year ? QStringLiteral("true") : QStringLiteral("false"));
    }

    // The loop ended on another ward's patient, so the first bed is loaded again before its fields
    // are read.
    ASSERT_EQ(panel.retrieve({Text("1201"), 1LL}), 1);
    EXPECT_EQ(text_of("pat_master_index_name"), QStringLiteral("张伟"));
    EXPECT_EQ(text_of("pats_in_hospital_patient_id"), QStringLiteral("12345678"));
    EXPECT_EQ(text_of("pats_in_hospital_diagnosis"), QStringLiteral("冠状动脉粥样硬化性心脏病"));
    EXPECT_EQ(text_of("pat_master_index_sex_t"), QStringLiteral("性别"));
    auto* bed = qobject_cast<QLineEdit*>(widget("pats_in_hospital_bed_no"));
    ASSERT_NE(bed, nullptr) << "the bed number is the one editable field";
    EXPECT_EQ(bed->text(), QStringLiteral("1"));
    EXPECT_FALSE(bed->isHidden());

    // An empty bed: no row, and the panel shows nothing at all.
    ASSERT_EQ(panel.retrieve({Text("1201"), 3LL}), 0);
    for (int c = 0; c < panel.model().columnCount(); ++c)
        EXPECT_TRUE(form.object_widget(c)->isHidden()) << panel.model().item_at(c).name;
}

// What a view is designed to show reads whole in the face the workstation has: the widest date
// and time, a five-digit bed number, the longest code-table texts, every heading inside its
// raised border and every label. A free text too long for its field (a long name, a long
// diagnosis) ends in "…", the whole of it in the field's tooltip.
TEST_F(ViewControls, EveryDesignedValueReadsWholeInTheFaceUsed)
{
    platform::install_font_substitutes();  // the faces the program draws in
    // Month, day and hour all have two digits because the short date adds no zeros: 1 January
    // would be two characters narrower and prove less.
    const Cell widest_time = wall_clock(QDate(2028, 12, 28), QTime(23, 58, 58));
    // Text cells refer to their characters until the store has copied them.
    std::deque<QString> texts;
    const auto text = [&texts](QString characters) {
        // The cell holds a pointer and a length, not a copy. A deque does not move its elements as
        // it grows, so the strings stay where they are, and texts outlives the setitem() calls
        // that read them.
        const QString& kept = texts.emplace_back(std::move(characters));
        return Cell{CellText{reinterpret_cast<const char16_t*>(kept.utf16()), kept.size()}};
    };
    const QString long_text = QStringLiteral("冠状动脉粥样硬化性心脏病伴不稳定型心绞痛及陈旧性下壁心肌梗死心功能三级");
    struct Value {
        const char* column;
        Cell cell;
        bool designed;  // must show whole; else free text, which may be cut with "…"
    };
    // One view with the values to put into its first row. arguments must select at least one row,
    // since the values overwrite a retrieved row and do not insert one.
    struct View {
        const Definition& (*definition)();
        std::vector<platform::SqlArg> arguments;
        std::vector<Value> values;
    };
    // A view is listed twice where one item needs two trials. The name "李秀英" must fit whole while
    // "欧阳娜娜" may be cut; 71.9 months (5 * 12 + 11.9) tries the widest month part and 1260 (105 *
    // 12) a three-digit year.
    const std::vector<View> views = {
        {&views::d_pat_inward_all,
         {},
         {{"bed_no", Decimal{88888, 0}, true},
          {"cinp_no", text(QStringLiteral("888888")), true},
          {"cadmission_date_time", widest_time, true},
          {"cadm_ward_date_time", widest_time, true},
          {"cpatient_condition", text(QStringLiteral("1")), true},
          {"cnursing_class", text(QStringLiteral("0")), true},
          {"cname", text(QStringLiteral("欧阳娜娜")), false},
          {"cdoctor_in_charge", text(QStringLiteral("欧阳建国")), false},
          {"dept_code", text(QStringLiteral("12")), false}}},
        {&views::d_pat_inward_all, {}, {{"cname", text(QStringLiteral("李秀英")), true}}},  // most names
        {&views::d_pat_info,
         {Text("1201"), 1LL},
         {{"pats_in_hospital_bed_no", Decimal{88888, 0}, true},
          {"pats_in_hospital_patient_id", text(QStringLiteral("8888888888")), true},
          {"age_months", 71.9, true},  // 5 years and 11.9 months
          {"pat_master_index_name", text(QStringLiteral("欧阳娜娜")), false},
          {"pat_master_index_sex", text(QStringLiteral("未知")), false},
          {"pats_in_hospital_diagnosis", text(long_text), false},
          {"pats_in_hospital_doctor_in_charge", text(QStringLiteral("欧阳建国")), false}}},
        {&views::d_pat_info, {Text("1201"), 1LL}, {{"age_months", 1260.0, true}}},  // 105 years
        {&views::d_browse_mr,
         {Text("12345678"), 3LL},
         {{"file_no", Decimal{888, 0}, true},
          {"topic", text(long_text), false},
          {"creator_id", text(QStringLiteral("DOCTOR1")), false}}},
        {&views::d_dddw_user,
         {},
         {{"user_name", text(QStringLiteral("欧阳建国")), false},
          {"db_user", text(QStringLiteral("SURGEON1234567890")), false}}},
        {&views::d_ward_vs_dept, {}, {{"dept_dict_dept_name", text(long_text), false}}},
    };
    // Rounds the width up, as part of a pixel still needs a whole one. Taking off 1e-6 first keeps
    // a width of 40.0000001, a rounding error, from becoming 41.
    const auto whole_pixels = [](const QString& text, const QFont& font) {
        return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text) - 1e-6));
    };
    for (const View& view : views) {
        Control control(view.definition());
        SCOPED_TRACE(control.definition().name);
        control.settransobject(sqlca());
        ASSERT_GE(control.retrieve(view.arguments), 1);
        std::map<std::string, bool> designed;
        // Overwrites row 1 through the control, so the values pass through the same formats, code
        // tables and expressions as retrieved ones. setitem() must return 1, or the checks below
        // would measure the old value.
        for (const Value& v : view.values) {
            ASSERT_EQ(control.setitem(1, v.column, v.cell), 1) << v.column;
            // Below, the flag is looked up under the item's column and under its name. A name not
            // listed here reads as false, since operator[] adds a default entry.
            designed[v.column] = v.designed;
        }
        control.resize(1200, 400);
        control.show();
        const ViewModel& model = control.model();
        for (int c = 0; c < model.columnCount(); ++c) {
            const Item& item = model.item_at(c);
            SCOPED_TRACE(item.name);
            // Texts of the definition, code tables and dates are designed; other values are
            // designed where the table says so.
            const bool whole = item.kind == ItemKind::text || designed[item.column] || designed[item.name];
            // Model row 0 is the control's row 1, the one just filled in.
            const QModelIndex index = model.index(0, c);
            // grid() is null for a free-form view. The grid branch ends in continue, so what
            // follows it deals with free-form widgets.
            if (GridView* grid = control.grid()) {
                // As the style draws a cell: its text between a margin on either side.
                const QString text = index.data(Qt::DisplayRole).toString();
                const QRect cell = grid->visualRect(index);
                // The style keeps its focus margin plus one pixel free on either side of the text.
                // With a margin of 2, a cell 100 pixels wide leaves 100 - 2 * 3 = 94 for the text.
                const int room =
                    cell.width() - 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
                if (whole_pixels(text, index.data(Qt::FontRole).value<QFont>()) > room) {
                    EXPECT_FALSE(whole) << text.toStdString() << " cut in " << room << " pixels";
                    EXPECT_EQ(grid->textElideMode(), Qt::ElideRight);
                    // Sends the grid the event it would get from a resting mouse pointer, at the
                    // middle of the cell, so the tooltip can be read without moving the real
                    // pointer. It is hidden again before the next cell is tried.
                    QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
                    QApplication::sendEvent(grid->viewport(), &help);
                    EXPECT_EQ(QToolTip::text(), text);
                    QToolTip::hideText();
                }
                if (const Item* heading = model.header_of(c)) {
                    // The cast has no check at run time: it relies on the grid's horizontal header
                    // being a GridHeader, the type that knows where a heading's box lies.
                    const QRect box = static_cast<GridHeader*>(grid->horizontalHeader())->heading_box(c);
                    // The heading must fit between the raised edges on both sides with two pixels
                    // to spare. It is measured in its own font, which can differ from that of the
                    // cells below.
                    EXPECT_LE(whole_pixels(heading->text, qt_font(heading->font)),
                              box.width() - 2 * platform::edge_3d_width - 2)
                        << heading->text.toStdString() << " over its border";
                }
                continue;
            }
            QWidget* widget = control.free_form()->object_widget(c);
            // Items the view hides for this row, such as the months at 105 years, have no visible
            // text to measure.
            if (widget->isHidden())
                continue;
            // The model's full text, to be held against what the widget shows: a label may show a
            // shortened form of it.
            const QString text = index.data(Qt::EditRole).toString();
            // The editable field has to hold its full text and show all of it, whatever the table
            // says, as its content is what the user edits.
            if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                EXPECT_EQ(edit->text(), text);
                EXPECT_TRUE(fits(text, edit->font(), text_room(*edit))) << text.toStdString();
                continue;
            }
            auto& label = *qobject_cast<QLabel*>(widget);
            // Both parts are needed: a label could hold the full text and still be too narrow to
            // draw it.
            if (label.text() == text && fits(text, label.font(), text_room(label)))
                continue;
            // Reached for a shortened label alone: it must be free text, end in "…" and offer the
            // full text in its tooltip.
            EXPECT_FALSE(whole) << text.toStdString() << " cut";
            EXPECT_TRUE(label.text().endsWith(QChar(u'…'))) << label.text().toStdString();
            EXPECT_EQ(label.toolTip(), text);
        }
    }
}

}  // namespace
