// w_quorlin: the patient list and the patient shown beside it.
#include "browser/w_quorlin.h"

#include "browser/patient_search.h"
#include "globals/mr.h"
#include "platform/core/profile.h"
#include "platform/core/whole_number.h"
#include "platform/widgets/dataview/control.h"
#include "recordpath/carried_patient_id.h"
#include "recordpath/f_select_current_row.h"
#include "views/catalogue.h"

#include <QGroupBox>
#include <QScopedValueRollback>
#include <optional>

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
    const std::optional<Text> p_id = recordpath::carried_patient_id(*dw_patinward_, currentrow, "p_id");
    const std::optional<double> visit = dw_patinward_->getitemnumber(currentrow, "v_id");
    const std::optional<short> v_id = platform::whole_number<short>(visit);
    const Text dept_code = dw_patinward_->getitemstring(currentrow, "dept_code");
    const SqlArg bed_no = bound(platform::whole_number<short>(dw_patinward_->getitemnumber(currentrow, "bed_no")));

    Text ward_code("");
    if (sqlca.select_into(views::wards_of_department_statement, {dept_code}, {&ward_code}) != 0 && p_id &&
        !p_id->is_null()) {
        // A department of several wards: the one whose bed of this number holds the row's
        // patient. An empty bed's ward cannot be told; it shows no details, as any empty bed.
        sqlca.select_into(views::ward_of_patients_bed_statement, {dept_code, *p_id, bed_no}, {&ward_code});
    }
    if (!p_id)
        show_no_documents(no_document::patient_id_not_carried);
    else if (visit && !v_id)
        show_no_documents(no_document::visit_out_of_range);
    else
        fill_record_list(*p_id, bound(v_id));
    dw_patinfo_->settransobject(sqlca);
    dw_patinfo_->retrieve({ward_code, bed_no});
    keep_details_to_patient(platform::dataview::cell_text(dw_patinward_->store().value(currentrow, "p_id")), p_id,
                            bed_no, ward_code);
}

// The details may show the row's patient or nobody, never another: a bed lent to another
// department, or beds changed since the list was filled, would put the patient of another bed
// beside this patient's documents. What is said is what is true: a patient who lies in this
// bed of another ward (the bed is lent) belongs there, and refilling the list changes nothing;
// a patient no longer in this bed, or a bed taken since, means the list is out of date.
void w_quorlin::keep_details_to_patient(const QString& p_id, const std::optional<Text>& carried, const SqlArg& bed_no,
                                        const Text& ward_code)
{
    const bool shown = dw_patinfo_->rowcount() > 0;
    // Compared as the database gave both: two ids GBK cannot tell apart are two patients.
    if (shown && platform::dataview::cell_text(dw_patinfo_->store().value(1, "pats_in_hospital_patient_id")) == p_id &&
        !p_id.isNull())
        return;
    if (!shown && p_id.isNull())
        return;
    dw_patinfo_->reset();
    if (carried && !carried->is_null()) {
        Text lies_in("");
        const long found = sqlca.select_into(views::ward_of_patient_in_bed_statement, {*carried, bed_no}, {&lies_in});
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
