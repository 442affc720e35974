/*
 * Works out a row's text, colour and visibility from the store anew on each call. Only the lookups
 * are kept here, keyed by the item's address, so an item must not move after set_lookup, and the
 * store must outlive this object.
 */
#include "platform/core/dataview/presentation.h"

#include "platform/core/dataview/display_format.h"
#include "platform/core/dataview/row_ref.h"
#include "platform/core/dataview/store.h"

namespace platform::dataview {

void Presentation::set_lookup(const Item& item, Lookup lookup)
{
    lookups_[&item] = std::move(lookup);
}

QString Presentation::text(long row, const Item& item) const
{
    switch (item.kind) {
    case ItemKind::text:
        return item.text;
    case ItemKind::compute:
        return format_cell(store_.value(row, item.name), item.format);
    case ItemKind::column:
        break;
    }
    const Cell cell = store_.value(row, item.column);
    if (is_null(cell))
        return QString();
    // A stored value missing from the code table goes on to the drop-down, if there is one, and
    // then to the display format.
    if (!item.code_table.empty()) {
        const QString stored = cell_text(cell);
        for (const CodeEntry& entry : item.code_table)
            if (entry.data == stored)
                return entry.display;
    }
    if (item.dropdown) {
        const auto it = lookups_.find(&item);
        // The key must be made with cell_text, as Lookup made its own keys.
        if (it != lookups_.end())
            if (auto shown = it->second.find(cell_text(cell)))
                return *shown;
    }
    return format_cell(cell, item.format);
}

Rgb Presentation::color(long row, const Item& item) const
{
    if (item.color_rule)
        return item.color_rule(RowRef(store_, row));
    return item.color;
}

bool Presentation::visible(long row, const Item& item) const
{
    if (!item.visible_rule)
        return true;
    return item.visible_rule(RowRef(store_, row));
}

}  // namespace platform::dataview
