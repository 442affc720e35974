#pragma once
// d_pat_info: the patient in one bed (arguments wardcode, bedno), shown as the main window's
// detail panel, with the age in whole years and months computed from age_months.

#include "platform/core/dataview/definition.h"

namespace views {

const platform::dataview::Definition& d_pat_info();

}  // namespace views
