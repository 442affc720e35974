/*
 * Compares cells with the filter value in a form fixed at construction: as doubles for decimal and
 * number columns, as text for the other types.
 */
#include "platform/core/dataview/filter.h"

#include "platform/core/dataview/definition.h"
#include "platform/core/gbk.h"

namespace platform::dataview {

FilterMatcher::FilterMatcher(const Filter& filter, const Column& column)
    : numeric_(column.type == ColumnType::decimal || column.type == ColumnType::number)
{
    if (const auto* t = std::get_if<Text>(&filter.value)) {
        null_value_ = t->is_null();
        text_ = from_gbk(t->bytes());
        if (numeric_) {
            bool ok = false;
            number_ = text_.trimmed().toDouble(&ok);
            // Text that is no number, such as "abc", leaves this false, and a numeric column then
            // matches no row.
            numeric_value_ok_ = ok;
        }
    } else {
        number_ = std::get<double>(filter.value);
        numeric_value_ok_ = true;
        text_ = QString::number(number_, 'g', 15);
    }
}

bool FilterMatcher::matches(const Cell& cell) const
{
    if (is_null(cell))
        return null_value_;
    // A NULL filter stops here for a cell with a value, before numbers or texts are compared.
    if (null_value_)
        return false;
    if (numeric_) {
        const auto n = cell_number(cell);
        return numeric_value_ok_ && n && *n == number_;
    }
    if (const auto* s = std::get_if<CellText>(&cell))
        return s->view() == text_;
    return cell_text(cell) == text_;
}

}  // namespace platform::dataview
