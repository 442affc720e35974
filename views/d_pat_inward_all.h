#pragma once
// d_pat_inward_all: every bed of every ward with its current in-patient, ordered by department
// and bed — the main window's patient list, narrowed there by a filter on dept_code.

#include "platform/core/dataview/definition.h"

namespace views {

const platform::dataview::Definition& d_pat_inward_all();

}  // namespace views
