/*
 * Turns one record list row into the three keys that name its document, or into the reason for the
 * first key that fails.
 */
#include "browser/document_keys.h"

#include "platform/core/whole_number.h"
#include "recordpath/carried_patient_id.h"

std::variant<document_keys, no_document> row_document(const platform::dataview::Store& records, long row)
{
    const auto patient_id =
        recordpath::carried_patient_id(platform::dataview::cell_text(records.value(row, "patient_id")));
    const auto visit_id = platform::whole_number<short>(records.getitemnumber(row, "visit_id"));
    const auto file_no = platform::whole_number<short>(records.getitemnumber(row, "file_no"));
    // A null id is answered like one that cannot be carried, and before either number is judged.
    if (!patient_id || patient_id->is_null())
        return no_document::patient_id_not_carried;
    if (!visit_id)
        return no_document::visit_out_of_range;
    if (!file_no)
        return no_document::file_no_out_of_range;
    return document_keys{*patient_id, *visit_id, *file_no};
}
