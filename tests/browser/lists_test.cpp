// The patient list narrowed to the workstation's department, and what follows the current
// patient: details, record list and the document that a read would fetch.
#include "browser/w_quorlin.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"
#include "globals/mr.h"
#include "tests/support/test_database.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using browser_test::cell;
using browser_test::control;
using browser_test::label;
using platform::Text;

namespace {

// Each test opens a ward window from a workstation setup, changes the current row or presses a
// button, and then compares what hangs on that row. The patient list drives the rest: its current
// row decides the details in dw_patinfo, the records in dw_mr_list, the path in st_path and the
// global gs_remote_file. The expected rows, patient ids and paths come from the test database, so
// a change to its patients or visits has to be matched here.
struct lists : ::testing::Test {
    // The global outlives each test's window, so it is emptied here to keep one test's path from
    // reaching the next.
    void SetUp() override { gs_remote_file = Text(); }

    // The window of the ward, opened but not shown.
    static browser_test::WardWindowSetup ward(const char* wardcode)
    {
        return {.ward = wardcode, .word_processor = false, .show = false};
    }

    // A multiset keeps duplicates and ignores row order: four patients of department 23 give
    // {"23","23","23","23"}, so a missing or doubled row fails the comparison while a different
    // sort order does not.
    static std::multiset<std::string> departments(const platform::dataview::Control& list)
    {
        std::multiset<std::string> seen;
        // Rows count from 1 and the last is rowcount() itself; an empty list skips the loop and
        // gives an empty set.
        for (long row = 1; row <= list.rowcount(); ++row)
            seen.insert(cell(list, row, "dept_code"));
        return seen;
    }
};

}  // namespace

TEST_F(lists, the_ward_code_narrows_the_list_to_its_department)
{
    using depts = std::multiset<std::string>;
    const struct {
        const char* what;
        std::string ini;  // the [dept] section's line, or "" for none
        depts expected;
    } cases[] = {
        {"the ward 2301 of 普通外科", "wardcode=2301", depts{"23", "23", "23", "23"}},
        {"both wards of 心血管内科 from one of them", "wardcode=1202",
         depts{"12", "12", "12", "12", "12", "12", "12", "12", "12"}},
        {"0000: every department", "wardcode=0000",
         depts{"12", "12", "12", "12", "12", "12", "12", "12", "12", "23", "23", "23", "23", "35", "35", "35", "35",
               "88"}},
        {"0000 with spaces around it", "wardcode=  0000 ",
         depts{"12", "12", "12", "12", "12", "12", "12", "12", "12", "23", "23", "23", "23", "35", "35", "35", "35",
               "88"}},
        {"no wardcode", "", depts{}},
        {"a ward nobody knows", "wardcode=9999", depts{}},
    };
    for (const auto& c : cases) {
        // The ini is written by hand in prepare, with .ward left empty, so that the spaces around
        // 0000 and the absent wardcode key reach the window exactly as the case states them.
        browser_test::WardWindow ward({.ward = "",
                                       .word_processor = false,
                                       .prepare =
                                           [&](browser_test::Workstation& workstation) {
                                               workstation.dir.write(QStringLiteral("quorlin.ini"),
                                                                     "[dept]\r\n" + c.ini + "\r\n");
                                           },
                                       .show = false});
        ASSERT_TRUE(ward.opened()) << c.what;
        w_quorlin& window = ward.window();
        const auto& list = control(window, "dw_patinward");
        EXPECT_EQ(departments(list), c.expected) << c.what;
        // The current row follows from the fill: 0 when the list has no rows, otherwise 1. With no
        // current patient, the details and the record list must be empty too.
        if (c.expected.empty()) {
            EXPECT_EQ(list.getrow(), 0) << c.what;
            EXPECT_EQ(control(window, "dw_patinfo").rowcount(), 0) << c.what;
            EXPECT_EQ(control(window, "dw_mr_list").rowcount(), 0) << c.what;
        } else {
            EXPECT_EQ(list.getrow(), 1) << c.what;
        }
    }
}

TEST_F(lists, opening_shows_the_last_bed_then_row_1)
{
    // Declared before the window because the handler holds a reference to it; locals are destroyed
    // in reverse order, so the vector outlives the handler.
    std::vector<std::string> shown;
    browser_test::WardWindowSetup setup = ward("3501");
    // The handler has to be connected before the window opens, since the retrievals it records
    // happen during opening.
    setup.before_open = [&](w_quorlin& window) {
        auto& details = control(window, "dw_patinfo");
        QObject::connect(&details, &platform::dataview::Control::retrieveend, &details,
                         [&] { shown.push_back(cell(details, 1, "pats_in_hospital_patient_id")); });
    };
    browser_test::WardWindow opened(std::move(setup));
    ASSERT_TRUE(opened.opened());
    w_quorlin& window = opened.window();
    // What the fill itself shows before is the window's affair; the two moves end it.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(shown.end() - 2, shown.end()),
              (std::vector<std::string>{"35000004", "35000001"}))
        << "郑小宝 in the last bed, then 刘洋洋 in row 1";
    EXPECT_EQ(control(window, "dw_patinward").getrow(), 1);
}

TEST_F(lists, a_patient_without_documents_leaves_nothing_to_read)
{
    browser_test::WardWindow opened(ward("3501"));
    ASSERT_TRUE(opened.opened());
    w_quorlin& window = opened.window();
    auto& patients = control(window, "dw_patinward");
    ASSERT_EQ(cell(patients, 1, "p_id"), "35000001");
    // Row 1 must have a path first; otherwise the empty path expected after the move would prove
    // nothing.
    ASSERT_EQ(label(window, "st_path").text(), QStringLiteral("D:\\MRDATA\\01\\00350000\\1.doc"));

    patients.setrow(2);  // 陈宝宝: no record index for her visit
    EXPECT_EQ(cell(control(window, "dw_patinfo"), 1, "pats_in_hospital_patient_id"), "35000002");
    EXPECT_EQ(control(window, "dw_mr_list").rowcount(), 0);
    EXPECT_EQ(gs_remote_file, Text());
    EXPECT_EQ(label(window, "st_path").text(), QString());
}

TEST_F(lists, after_a_new_fill_the_patient_shown_is_the_one_highlighted)
{
    browser_test::WardWindow opened(ward("2301"));
    ASSERT_TRUE(opened.opened());
    w_quorlin& window = opened.window();
    auto& patients = control(window, "dw_patinward");
    // Moving off row 1 first makes the return to it after the button press visible.
    patients.setrow(3);
    ASSERT_EQ(cell(control(window, "dw_patinfo"), 1, "pats_in_hospital_patient_id"), "2300000123");

    // Pressed again: row 1 of the department, 孙强, current and shown.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cb_retrieve")), Qt::LeftButton);
    EXPECT_EQ(patients.getrow(), 1);
    EXPECT_TRUE(patients.isselected(1));
    EXPECT_FALSE(patients.isselected(3));
    EXPECT_EQ(cell(control(window, "dw_patinfo"), 1, "pats_in_hospital_patient_id"), "23000001");
    EXPECT_EQ(control(window, "dw_mr_list").rowcount(), 2);

    // The workstation's ward changed to one nobody knows: an empty list shows nobody.
    opened.workstation.ini_for_ward("9999");
    // The window stays open: the rewritten ini is expected to take effect at this press.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cb_retrieve")), Qt::LeftButton);
    EXPECT_EQ(patients.rowcount(), 0);
    EXPECT_EQ(control(window, "dw_patinfo").rowcount(), 0);
    EXPECT_EQ(control(window, "dw_mr_list").rowcount(), 0);
    EXPECT_EQ(gs_remote_file, Text());
    EXPECT_EQ(label(window, "st_path").text(), QString());
}

TEST_F(lists, an_empty_bed_shows_no_documents_and_no_details)
{
    browser_test::WardWindow opened(ward("2301"));
    ASSERT_TRUE(opened.opened());
    w_quorlin& window = opened.window();
    auto& patients = control(window, "dw_patinward");
    patients.setrow(2);
    // The empty bed still has its own row in the list, unlike an unknown ward, which has no rows;
    // only what depends on a patient is empty.
    EXPECT_EQ(cell(patients, 2, "bed_no"), "2");
    EXPECT_EQ(control(window, "dw_mr_list").rowcount(), 0);
    EXPECT_EQ(control(window, "dw_patinfo").rowcount(), 0);
}
