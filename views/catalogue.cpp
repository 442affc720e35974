#include "views/catalogue.h"

namespace views {

const platform::Sql user_statement{
    "SELECT user_name, user_id, user_dept FROM users WHERE db_user = ?",
};

const platform::Sql work_path_statement{
    "SELECT mr_path, templet_path, file_user, file_pwd, ip_addr FROM mr_work_path",
};

const platform::Sql hospital_name_statement{
    "SELECT hospital FROM hospital_config",
};

const platform::Sql wards_of_department_statement{
    "SELECT ward_code FROM dept_vs_ward WHERE dept_code = ?",
};

const platform::Sql ward_of_patients_bed_statement{
    "SELECT pats_in_hospital.ward_code FROM pats_in_hospital, dept_vs_ward "
    "WHERE pats_in_hospital.ward_code = dept_vs_ward.ward_code AND dept_vs_ward.dept_code = ? "
    "AND pats_in_hospital.patient_id = ? AND pats_in_hospital.bed_no = ?",
};

const platform::Sql ward_of_patient_in_bed_statement{
    "SELECT ward_code FROM pats_in_hospital WHERE patient_id = ? AND bed_no = ?",
};

// PostgreSQL reads comm.dept_vs_ward as written; SQLite has no schemas and one table.
const platform::Sql department_of_ward_statement{
    "SELECT DEPT_CODE FROM COMM.DEPT_VS_WARD WHERE WARD_CODE = ?",
    {},
    "SELECT DEPT_CODE FROM DEPT_VS_WARD WHERE WARD_CODE = ?",
};

// mr_status is mr_index's; the columns stay unqualified as each lives in one table only.
const platform::Sql record_location_statement{
    "SELECT access_path, file_name, topic, creator_id, mr_status FROM mr_index, mr_file_index "
    "WHERE mr_index.patient_id = mr_file_index.patient_id AND mr_index.visit_id = mr_file_index.visit_id "
    "AND mr_file_index.patient_id = ? AND mr_file_index.visit_id = ? AND mr_file_index.file_no = ?",
};

}  // namespace views
