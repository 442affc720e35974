#pragma once
// d_ward_vs_dept: the department of each ward, as the lookup list behind the patient list's
// department column.

#include "platform/core/dataview/definition.h"

namespace views {

const platform::dataview::Definition& d_ward_vs_dept();

}  // namespace views
