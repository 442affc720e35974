#pragma once
// What a change of the current patient asks of the database, decided once for the change itself
// (w_quorlin::dw_patinward_rowfocuschanged, through sqlca) and for its plan, which asks the same
// ahead as one job on the connection's thread (Transaction::run_ahead) so that the change waits
// for the database once: the ward of the row's bed, the record list, the current record's
// location, the details, and where the bed's patient lies when the details are not the row's.

#include "browser/read_words.h"
#include "platform/core/dataview/store.h"
#include "platform/core/statements_ahead.h"
#include "platform/core/text.h"
#include "platform/core/transaction.h"
#include "views/catalogue.h"

#include <QString>
#include <functional>
#include <optional>
#include <variant>

// The keys of the patient list's row, read as the change reads them.
struct patient_keys {
    QString listed_id;  // p_id exactly as the database gave it (null: an empty bed)
    std::optional<platform::Text> p_id;  // as it goes to the database, nullopt when it cannot
    std::optional<double> visit;
    std::optional<short> v_id;
    platform::Text dept_code;
    platform::SqlArg bed_no;  // a 16-bit number, NULL when absent or beyond
};

patient_keys row_patient(const platform::dataview::Store& patients, long row);

// The record list's arguments for the row, or why its documents cannot be selected.
struct record_list_keys {
    platform::Text patient_id;
    platform::SqlArg visit_id;
};
std::variant<record_list_keys, no_document> row_records(const patient_keys& keys);

// Whether the details show the row's patient: the same id as the database gave both (two ids
// GBK cannot tell apart are two patients), or nobody for an empty bed.
bool details_show_row(const platform::dataview::Store& details, const QString& listed_id);

// The ward whose bed the details show. A department of several wards: the one whose bed of this
// number holds the row's patient; an empty bed's ward cannot be told, and stays "".
template <class Database>
platform::Text ward_of_row(Database& database, const patient_keys& keys)
{
    platform::Text ward_code("");
    if (database.select_into(views::wards_of_department_statement, {keys.dept_code}, {&ward_code}) != 0 && keys.p_id &&
        !keys.p_id->is_null())
        database.select_into(views::ward_of_patients_bed_statement, {keys.dept_code, *keys.p_id, keys.bed_no},
                             {&ward_code});
    return ward_code;
}

// The ward where the carried patient lies in this bed: 0 found (into lies_in), 100 nowhere.
template <class Database>
long ward_patient_lies_in(Database& database, const platform::Text& carried, const platform::SqlArg& bed_no,
                          platform::Text& lies_in)
{
    return database.select_into(views::ward_of_patient_in_bed_statement, {carried, bed_no}, {&lies_in});
}

// The change's statements as the plan of one job.
std::function<void(platform::StatementsAhead&)> patient_change_plan(patient_keys keys);
