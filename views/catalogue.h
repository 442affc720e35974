#pragma once
// The statements that start-up, the main window and the record path run against the hospital's
// tables, each with its Oracle text and the PostgreSQL and SQLite texts where those differ. Run
// them with platform::Transaction::select_into; parameters are positional `?`, bound in the
// order given here. Targets, in order, are the selected columns. A statement added here goes
// into views/statements.cpp too, where the check of the Oracle texts finds it.

#include "platform/core/transaction.h"

namespace views {

// users: user_name, user_id, user_dept of the user whose db_user is ? (the upper-case login).
extern const platform::Sql user_statement;
// mr_work_path: mr_path, templet_path, file_user, file_pwd, ip_addr (no condition; one row).
extern const platform::Sql work_path_statement;
// hospital_config: hospital (no condition).
extern const platform::Sql hospital_name_statement;
// dept_vs_ward: ward_code of the department ? (a department with several wards gives -1).
extern const platform::Sql wards_of_department_statement;
// pats_in_hospital within dept_vs_ward: the ward_code, among the wards of the department ?,
// whose bed (bed_no ?) holds the patient ?: the row's own ward where its department has several.
extern const platform::Sql ward_of_patients_bed_statement;
// pats_in_hospital: the ward_code where the patient ? lies now in a bed numbered ?, whichever
// ward or department that is.
extern const platform::Sql ward_of_patient_in_bed_statement;
// COMM.DEPT_VS_WARD: DEPT_CODE of the ward ?.
extern const platform::Sql department_of_ward_statement;
// mr_index joined with mr_file_index: access_path, file_name, topic, creator_id, mr_status of
// the document (patient_id ?, visit_id ?, file_no ?).
extern const platform::Sql record_location_statement;

}  // namespace views
