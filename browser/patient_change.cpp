/*
 * Reads a patient row into keys and builds from them a function that runs, through the
 * StatementsAhead it is given, the queries that follow from that patient. row_patient() takes the
 * keys, row_records() decides whether they can ask for a record list, and details_show_row()
 * whether the details found belong to the row. Later statements use earlier results, so their
 * order matters.
 */
#include "browser/patient_change.h"

#include "browser/document_keys.h"
#include "platform/core/whole_number.h"
#include "recordpath/carried_patient_id.h"
#include "recordpath/f_get_remote_file_name.h"
#include "views/d_browse_mr.h"
#include "views/d_pat_info.h"

using platform::SqlArg;
using platform::Text;

namespace {

// A 16-bit key bound as a number; absent (or refused) binds NULL.
SqlArg bound(std::optional<short> number)
{
    if (!number)
        return Text::null();
    return static_cast<long long>(*number);
}

}  // namespace

patient_keys row_patient(const platform::dataview::Store& patients, long row)
{
    patient_keys keys;
    keys.listed_id = platform::dataview::cell_text(patients.value(row, "p_id"));
    keys.p_id = recordpath::carried_patient_id(keys.listed_id);
    // Kept beside its 16-bit form so that row_records() can tell a missing visit from one out of
    // range.
    keys.visit = patients.getitemnumber(row, "v_id");
    keys.v_id = platform::whole_number<short>(keys.visit);
    keys.dept_code = patients.getitemstring(row, "dept_code");
    keys.bed_no = bound(platform::whole_number<short>(patients.getitemnumber(row, "bed_no")));
    return keys;
}

std::variant<record_list_keys, no_document> row_records(const patient_keys& keys)
{
    if (!keys.p_id)
        return no_document::patient_id_not_carried;
    // A visit of 40000 does not fit 16 bits and is refused; a missing one passes and is bound as
    // NULL.
    if (keys.visit && !keys.v_id)
        return no_document::visit_out_of_range;
    return record_list_keys{*keys.p_id, bound(keys.v_id)};
}

// An empty result counts as a match only for a row without an id; otherwise the first details row
// must carry the listed id.
bool details_show_row(const platform::dataview::Store& details, const QString& listed_id)
{
    if (details.rowcount() > 0)
        return !listed_id.isNull() &&
               platform::dataview::cell_text(details.value(1, "pats_in_hospital_patient_id")) == listed_id;
    return listed_id.isNull();
}

std::function<void(platform::StatementsAhead&)> patient_change_plan(patient_keys keys)
{
    return [keys = std::move(keys)](platform::StatementsAhead& ahead) {
        using platform::dataview::Store;
        const Text ward_code = ward_of_row(ahead, keys);
        if (const auto listed = row_records(keys); const auto* records = std::get_if<record_list_keys>(&listed)) {
            const auto list =
                Store::retrieve_ahead(ahead, views::d_browse_mr(), {records->patient_id, records->visit_id});
            // The list's last row becomes current once it is filled: its document is located.
            const long last = list->rowcount();
            if (last >= 1) {
                if (const auto named = row_document(*list, last);
                    const auto* document = std::get_if<document_keys>(&named))
                    recordpath::remote_file_name(ahead, document->patient_id, document->visit_id, document->file_no);
            }
        }
        const auto details = Store::retrieve_ahead(ahead, views::d_pat_info(), {ward_code, keys.bed_no});
        // The lookup runs only for a patient with a usable id whose details are missing or belong
        // to another; lies_in is filled and then dropped, as only running the statement counts
        // here.
        if (!details_show_row(*details, keys.listed_id) && keys.p_id && !keys.p_id->is_null()) {
            Text lies_in("");
            ward_patient_lies_in(ahead, *keys.p_id, keys.bed_no, lies_in);
        }
    };
}
