#pragma once
// The client-side filter: one column compared with one value. The value is data, never parsed
// as an expression, so a value holding a quote (or any other character) compares as itself.

#include "platform/core/dataview/cell.h"
#include "platform/core/text.h"

#include <string>
#include <variant>

namespace platform::dataview {

struct Column;

// Text values are GBK; a NULL text keeps the rows whose cell is NULL.
using FilterValue = std::variant<Text, double>;

struct Filter {
    std::string column;
    FilterValue value;
};

// A filter prepared for one column: the value converted once, then compared row by row.
class FilterMatcher {
public:
    FilterMatcher(const Filter& filter, const Column& column);
    bool matches(const Cell& cell) const;

private:
    bool null_value_ = false;
    bool numeric_ = false;
    bool numeric_value_ok_ = false;
    QString text_;
    double number_ = 0;
};

}  // namespace platform::dataview
