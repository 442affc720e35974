// The details beside the patient list show the highlighted row's own patient or nobody, whatever
// the hospital's layout or what changed in the database since the list was filled. On a cluster
// of these tests' own, whose rows a case may change (and puts back).
#include "browser/w_quorlin.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"
#include "globals/mr.h"
#include "tests/support/test_database.h"
#include "platform/core/statement_thread.h"

#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>

using browser_test::cell;
using browser_test::control;

namespace {

// SQL as the cluster's superuser on the hospital database.
void as_admin(const std::string& sql)
{
    if (!sql.empty()) {
        ASSERT_EQ(
            test_db::outage_cluster("psql", {"-d", test_db::database_name(test_db::Database::hospital), "-c", sql}),
            "");
    }
}

const QString list_title = QStringLiteral("病人列表");
const QString out_of_date = QStringLiteral("病人列表已变化，请按病人列表");
const QString details_title = QStringLiteral("病人信息");
const QString lent = QStringLiteral("病人信息（本床病人属于其他病区或科室）");

TEST(details, ShowTheHighlightedRowsOwnPatientOrNobody)
{
    // Ward 2301 (department 23, its one ward): 孙强 bed 1, bed 2 empty, 周杰 bed 3, bed 4 empty.
    // Department 12 has wards 1201 and 1202, each with a bed 1 (张伟, 王芳) and a bed 2 (李娜, empty).
    // Ward 3501 (department 35): bed 3 吴一一.
    struct Case {
        const char* what;
        const char* wardcode;
        std::string before_opening;  // SQL run before the window opens
        std::string after_filling;  // SQL run once the list is filled
        std::string undo;  // puts the seed back
        const char* row_name;  // the row made current: its cname ("" an empty bed) and bed
        int row_bed;
        const char* details;  // the details' patient, "" for nobody
        bool marked;  // the list is said to be out of date
        bool lent;  // the bed's patient is said to belong to another ward or department
    };
    const std::string swap_beds =
        "UPDATE pats_in_hospital SET bed_no = 4 - bed_no WHERE ward_code = '2301' AND bed_no IN (1, 3)";
    const std::string swap_two_wards_beds =
        "UPDATE pats_in_hospital SET bed_no = 3 - bed_no WHERE ward_code = '1201' AND bed_no IN (1, 2)";
    const Case cases[] = {
        {"normal bed", "2301", "", "", "", "周杰", 3, "周杰", false, false},
        {"empty bed", "2301", "", "", "", "", 2, "", false, false},
        // Refilling the list changes nothing here: the bed stays lent.
        {"bed 3 of ward 2301 lent to department 35, whose own bed 3 holds 吴一一", "3501",
         "UPDATE bed_rec SET dept_code = '35' WHERE ward_code = '2301' AND bed_no = 3", "",
         "UPDATE bed_rec SET dept_code = '23' WHERE ward_code = '2301' AND bed_no = 3", "周杰", 3, "", false, true},
        {"bed 3 of ward 2301 lent to department 12 of two wards", "1201",
         "UPDATE bed_rec SET dept_code = '12' WHERE ward_code = '2301' AND bed_no = 3", "",
         "UPDATE bed_rec SET dept_code = '23' WHERE ward_code = '2301' AND bed_no = 3", "周杰", 3, "", false, true},
        {"beds 1 and 3 swapped after the fill", "2301", "", swap_beds, swap_beds, "周杰", 3, "", true, false},
        {"two wards, beds 1 and 2 of the first swapped after the fill", "1201", "", swap_two_wards_beds,
         swap_two_wards_beds, "张伟", 1, "", true, false},
        {"two wards, bed 1 of the first", "1201", "", "", "", "张伟", 1, "张伟", false, false},
        {"two wards, bed 1 of the second", "1201", "", "", "", "王芳", 1, "王芳", false, false},
        {"two wards, the empty bed 2", "1201", "", "", "", "", 2, "", false, false},
        {"two wards, bed 4 without a master record", "1201", "", "", "", "", 4, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        as_admin(c.before_opening);
        {
            browser_test::WardWindow ward({.ward = c.wardcode, .word_processor = false, .show = false});
            ASSERT_TRUE(ward.opened());
            w_quorlin& window = ward.window();
            as_admin(c.after_filling);
            auto& patients = control(window, "dw_patinward");
            auto& details = control(window, "dw_patinfo");
            auto& records = control(window, "dw_mr_list");
            auto& list = *window.findChild<QGroupBox*>(QStringLiteral("gb_1"));
            long row = 0;
            for (long r = 1; r <= patients.rowcount() && row == 0; ++r) {
                const std::string name = cell(patients, r, "cname");
                if ((name == c.row_name || (name == "(NULL)" && *c.row_name == '\0')) &&
                    patients.getitemnumber(r, "bed_no") == c.row_bed)
                    row = r;
            }
            ASSERT_NE(row, 0) << "no row " << c.row_name << " bed " << c.row_bed;
            // Away and back, so the change is the row's own even where it is current already.
            patients.setrow(row == 1 ? 2 : 1);
            const long handed_over = platform::StatementThread::handed_over();
            patients.setrow(row);
            // Whichever of its lookups the row needs, the change waits for the database once.
            EXPECT_EQ(platform::StatementThread::handed_over() - handed_over, 1);
            EXPECT_EQ(details.rowcount() == 0 ? "" : cell(details, 1, "pat_master_index_name"), c.details);
            EXPECT_EQ(list.title(), c.marked ? out_of_date : list_title);
            EXPECT_EQ(window.findChild<QGroupBox*>(QStringLiteral("gb_3"))->title(), c.lent ? lent : details_title);
            // The documents are the row's patient's in every case.
            const platform::Text p_id = patients.getitemstring(row, "p_id");
            for (long r = 1; r <= records.rowcount(); ++r)
                EXPECT_EQ(records.getitemstring(r, "patient_id"), p_id);
            if (c.marked) {
                as_admin(c.undo);
                window.findChild<QPushButton*>(QStringLiteral("cb_retrieve"))->click();
                EXPECT_EQ(list.title(), list_title);
            }
        }
        if (!c.marked)
            as_admin(c.undo);
    }
}

}  // namespace
