#pragma once
// Values crossing between the data view and Qt SQL: retrieval arguments to bound values, and
// fetched values to typed cells.

#include "platform/core/dataview/cell.h"
#include "platform/core/dataview/definition.h"
#include "platform/core/dataview/text_block.h"
#include "platform/core/sql_arg.h"

#include <QVariant>

namespace platform::dataview {

// The argument as the declared type asks: a number argument binds a number (NULL when given a
// NULL or non-numeric text), a text argument binds text.
QVariant bind_value(const SqlArg& argument, ArgumentType type);

// A fetched value as its column's type, text kept in `texts`; NULL stays NULL, a value that
// cannot be read as the type becomes NULL.
Cell to_cell(const QVariant& value, const Column& column, TextBlock& texts);

}  // namespace platform::dataview
