#pragma once
// The floor of a patient change: its four statements prepared once in a floor client of their own
// (client_protocol.h) and executed with each change's arguments, as the window would run them.

#include "floor_process.h"

#include "platform/core/dataview/store.h"
#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace ward_bench {

// What one patient row change passes to its statements: the row's cells and the ward that the
// first statement finds for its department ("" when it finds none or several).
struct ChangeArguments {
    platform::Text p_id, dept;
    std::optional<double> v_id;
    long long bed = 0;
    platform::Text ward;
};

// The arguments of the patient list's row (a store of the patient list), the ward looked up on sqlca.
ChangeArguments change_arguments(const platform::dataview::Store& list, long row);

// The remote name of the document the change makes current: the last of the visit's list (read on sqlca).
QString current_document(const ChangeArguments& a);

// The four statements prepared once in a floor client; run() executes them with a change's
// arguments and gives their summed time as the client measures it.
struct PreparedChange {
    floors::FloorProcess client;
    bool ready = false;

    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               platform::Dialect dialect);
    std::optional<double> run(const ChangeArguments& a);
};

}  // namespace ward_bench
