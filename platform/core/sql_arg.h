#pragma once
// A value bound to a statement's `?` marker, and what Qt SQL is given for it.

#include "platform/core/text.h"

#include <QVariant>

#include <variant>

namespace platform {

// A bound parameter: text (GBK; a NULL Text binds NULL), a whole number or a float.
using SqlArg = std::variant<Text, long long, double>;

// The argument as its own kind: text as a string (a NULL text as a NULL string, so the driver
// still binds a character parameter), a whole number as a 64-bit integer, a float as a double.
QVariant bound_value(const SqlArg& arg);

}  // namespace platform
