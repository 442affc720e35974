// w_quorlin: the patient list and the patient shown beside it.
#include "browser/w_quorlin.h"

#include "browser/patient_change.h"
#include "browser/patient_search.h"
#include "globals/mr.h"
#include "platform/core/profile.h"
#include "platform/widgets/dataview/control.h"
#include "recordpath/f_select_current_row.h"
#include "views/catalogue.h"

#include <QGroupBox>
#include <QScopedValueRollback>
#include <optional>

using platform::Text;

void w_quorlin::cb_retrieve_clicked()
{
    fill_patient_list();
    show_current_patient();
}

void w_quorlin::fill_patient_list()
{
    gb_1_->setTitle(QStringLiteral("病人列表"));
    dw_mr_list_->settransobject(sqlca);
    dw_patinfo_->settransobject(sqlca);
    dw_patinward_->settransobject(sqlca);
    {
        // The fill makes the unfiltered row 1 current and the filter another row: neither is
        // acted on, the patient current once the list is final is shown below.
        QScopedValueRollback<bool> filling(filling_patients_, true);
        dw_patinward_->retrieve();
        const Text wardcode = platform::profile_string(gs_ini_file, Text("dept"), Text("wardcode"), Text(""));
        Text dept_code("");
        sqlca.select_into(views::department_of_ward_statement, {wardcode}, {&dept_code});
        if (platform::trim(wardcode) != Text("0000")) {
            dw_patinward_->setfilter("dept_code", dept_code);
            dw_patinward_->filter();
        }
    }
    patient_search_->refresh();
}

void w_quorlin::show_current_patient()
{
    const long current = dw_patinward_->getrow();
    if (current >= 1)
        dw_patinward_rowfocuschanged(current);
    else
        show_no_patient();
}

void w_quorlin::dw_patinward_rowfocuschanged(long currentrow)
{
    if (filling_patients_ || currentrow < 1)
        return;
    f_select_current_row(*dw_patinward_);
    // Another patient: nothing of the last one's record stays in the pane.
    clear_pane();
    gb_3_->setTitle(QStringLiteral("病人信息"));
    // The keys go on exactly as the database gave them, or not at all.
    const patient_keys keys = row_patient(dw_patinward_->store(), currentrow);
    // What follows asks the database what the plan has just asked it, at one hand-over.
    const platform::Transaction::Answers answers = sqlca.run_ahead(patient_change_plan(keys));

    const Text ward_code = ward_of_row(sqlca, keys);
    const auto listed = row_records(keys);
    if (const auto* why = std::get_if<no_document>(&listed))
        show_no_documents(*why);
    else
        fill_record_list(std::get<record_list_keys>(listed).patient_id, std::get<record_list_keys>(listed).visit_id);
    dw_patinfo_->settransobject(sqlca);
    dw_patinfo_->retrieve({ward_code, keys.bed_no});
    keep_details_to_patient(keys, ward_code);
}

// The details may show the row's patient or nobody, never another: a bed lent to another
// department, or beds changed since the list was filled, would put the patient of another bed
// beside this patient's documents. What is said is what is true: a patient who lies in this
// bed of another ward (the bed is lent) belongs there, and refilling the list changes nothing;
// a patient no longer in this bed, or a bed taken since, means the list is out of date.
void w_quorlin::keep_details_to_patient(const patient_keys& keys, const Text& ward_code)
{
    if (details_show_row(dw_patinfo_->store(), keys.listed_id))
        return;
    dw_patinfo_->reset();
    if (keys.p_id && !keys.p_id->is_null()) {
        Text lies_in("");
        const long found = ward_patient_lies_in(sqlca, *keys.p_id, keys.bed_no, lies_in);
        if (found == 0 && lies_in != ward_code)
            gb_3_->setTitle(QStringLiteral("病人信息（本床病人属于其他病区或科室）"));
        // In this very bed and ward, yet without details (no master record), nothing changed; a
        // database that did not answer says so itself.
        if (found != 100)
            return;
    }
    gb_1_->setTitle(QStringLiteral("病人列表已变化，请按病人列表"));
}

// A list emptied by the filter shows nobody: no details, no documents, nothing to read.
void w_quorlin::show_no_patient()
{
    gb_3_->setTitle(QStringLiteral("病人信息"));
    dw_patinfo_->reset();
    dw_mr_list_->reset();
    forget_current_document();
}
