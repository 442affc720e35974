/*
 * Reads one row's fields by name; is_null, number and text all go through value.
 */
#include "platform/core/dataview/row_ref.h"

#include "platform/core/dataview/store.h"

namespace platform::dataview {

Cell RowRef::value(std::string_view name) const
{
    return store_.value(row_, name);
}

bool RowRef::is_null(std::string_view name) const
{
    // Qualified because the plain name would find this member instead.
    return dataview::is_null(value(name));
}

std::optional<double> RowRef::number(std::string_view name) const
{
    return cell_number(value(name));
}

QString RowRef::text(std::string_view name) const
{
    return cell_text(value(name));
}

}  // namespace platform::dataview
