/*
 * Indexes the child rows once by the text of their data column, so that each find is a hash lookup
 * and not a scan.
 */
#include "platform/core/dataview/lookup.h"

#include "platform/core/dataview/store.h"

namespace platform::dataview {

Lookup::Lookup(const Store& child, const DropDown& dropdown)
{
    const int data = child.definition().column_index(dropdown.data_column);
    const int display = child.definition().column_index(dropdown.display_column);
    // With either index negative the map stays empty, and find gives nullopt for every value.
    if (data < 0 || display < 0)
        return;
    for (long row = 1; row <= child.rowcount(); ++row) {
        const Cell& key = child.cell(row, data);
        if (is_null(key))
            continue;
        const QString k = cell_text(key);
        // insert would replace the earlier entry, so the check keeps the first of duplicate keys.
        if (!first_.contains(k))
            first_.insert(k, cell_text(child.cell(row, display)));
    }
}

std::optional<QString> Lookup::find(const QString& value) const
{
    const auto it = first_.constFind(value);
    if (it == first_.constEnd())
        return std::nullopt;
    return *it;
}

}  // namespace platform::dataview
