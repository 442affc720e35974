/*
 * Runs one query for a document's location and joins its root folder, the patient's sub-directory
 * and the file name.
 */
#include "recordpath/f_get_remote_file_name.h"

#include "globals/mr.h"
#include "recordpath/gf_gen_mr_path.h"
#include "recordpath/trailing_backslash.h"
#include "views/catalogue.h"

using platform::Text;

Text f_get_remote_file_name(const Text& patient_id, short visit_id, short file_no)
{
    Text file_path, file_name, topic, ls_id, mr_status;
    sqlca.select_into(views::record_location_statement,
                      {patient_id, static_cast<long long>(visit_id), static_cast<long long>(file_no)},
                      {&file_path, &file_name, &topic, &ls_id, &mr_status});
    if (sqlca.SQLCode != 0)
        return Text();
    // Root D:\mr, patient 12345678 and file a.doc give D:\mr\78\00123456\a.doc.
    return recordpath::with_trailing_backslash(file_path) + gf_gen_mr_path(patient_id) + file_name;
}
