#pragma once
// The full name of a record document on the record file server: the visit's root folder
// (mr_index.access_path) with a backslash unless it ends in one, the patient's sub-directory
// (gf_gen_mr_path) and the document's file name (mr_file_index.file_name), read through sqlca.
// "" when the document is not found or the statement fails (nothing is shown); absent when the
// root folder or the file name is absent.

#include "platform/core/text.h"

platform::Text f_get_remote_file_name(const platform::Text& patient_id, short visit_id, short file_no);

namespace recordpath {

// The same, asked of `database`: sqlca (a platform::Transaction), or a plan that asks it ahead of
// the call (a platform::StatementsAhead), whose answer the call then takes.
template <class Database>
platform::Text remote_file_name(Database& database, const platform::Text& patient_id, short visit_id, short file_no);

}  // namespace recordpath
