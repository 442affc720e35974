#pragma once
// d_browse_mr: the record documents of one patient visit (arguments pat_id, visit_id), in the
// order the database returns them — the main window's record list.

#include "platform/core/dataview/definition.h"

namespace views {

const platform::dataview::Definition& d_browse_mr();

}  // namespace views
