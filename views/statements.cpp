#include "views/statements.h"

#include "views/catalogue.h"
#include "views/d_browse_mr.h"
#include "views/d_dddw_user.h"
#include "views/d_pat_info.h"
#include "views/d_pat_inward_all.h"
#include "views/d_ward_vs_dept.h"
#include "views/months_between.h"

namespace views {

namespace {

// The expression alone is no statement; this is the smallest one that reads it.
const platform::Sql age_months_statement{
    "SELECT " QUORLIN_AGE_MONTHS_ORACLE " FROM PAT_MASTER_INDEX",
    "SELECT " QUORLIN_AGE_MONTHS_POSTGRESQL " FROM PAT_MASTER_INDEX",
    "SELECT " QUORLIN_AGE_MONTHS_SQLITE " FROM PAT_MASTER_INDEX",
};

// A view's query under the view's own name (the definitions live as long as the program).
named_statement query_of(const platform::dataview::Definition& view)
{
    return {view.name, view.query};
}

}  // namespace

std::vector<named_statement> every_statement()
{
    return {
        {"user_statement", user_statement},
        {"work_path_statement", work_path_statement},
        {"hospital_name_statement", hospital_name_statement},
        {"wards_of_department_statement", wards_of_department_statement},
        {"ward_of_patients_bed_statement", ward_of_patients_bed_statement},
        {"ward_of_patient_in_bed_statement", ward_of_patient_in_bed_statement},
        {"department_of_ward_statement", department_of_ward_statement},
        {"record_location_statement", record_location_statement},
        query_of(d_pat_inward_all()),
        query_of(d_ward_vs_dept()),
        query_of(d_pat_info()),
        query_of(d_browse_mr()),
        query_of(d_dddw_user()),
        {"age_months", age_months_statement},
    };
}

}  // namespace views
