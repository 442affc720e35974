/*
 * Finds a record document with one statement and joins root folder, patient sub-directory and file
 * name into its full name; the global function runs the shared template on sqlca.
 */
#include "recordpath/f_get_remote_file_name.h"

#include "globals/mr.h"
#include "platform/core/statements_ahead.h"
#include "recordpath/gf_gen_mr_path.h"
#include "recordpath/trailing_backslash.h"
#include "views/catalogue.h"

using platform::Text;

Text f_get_remote_file_name(const Text& patient_id, short visit_id, short file_no)
{
    return recordpath::remote_file_name(sqlca, patient_id, visit_id, file_no);
}

namespace recordpath {

template <class Database>
Text remote_file_name(Database& database, const Text& patient_id, short visit_id, short file_no)
{
    Text file_path, file_name, topic, ls_id, mr_status;
    if (database.select_into(views::record_location_statement,
                             {patient_id, static_cast<long long>(visit_id), static_cast<long long>(file_no)},
                             {&file_path, &file_name, &topic, &ls_id, &mr_status}) != 0)
        return Text();
    // Root D:\mr, id 12345678 and file a.doc give D:\mr\78\00123456\a.doc.
    return with_trailing_backslash(file_path) + gf_gen_mr_path(patient_id) + file_name;
}

// The template's body is visible only here, so a further database type needs its own instantiation
// or callers fail to link.
template Text remote_file_name(platform::Transaction&, const Text&, short, short);
template Text remote_file_name(platform::StatementsAhead&, const Text&, short, short);

}  // namespace recordpath
