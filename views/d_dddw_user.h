#pragma once
// d_dddw_user: the users as a lookup list, through which the record list shows each document's
// author by name.

#include "platform/core/dataview/definition.h"

namespace views {

const platform::dataview::Definition& d_dddw_user();

}  // namespace views
