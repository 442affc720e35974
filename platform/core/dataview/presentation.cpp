/*
 * Works out what an item shows for a row. text() answers fixed text itself and passes the rest
 * through from_row(), which tries the code table, then the drop-down's lookup, then the display
 * format; shown() then drops direction controls. Lookups are keyed by the item's address, so
 * drawing must use the same Item object that set_lookup() was given.
 */
#include "platform/core/dataview/presentation.h"

#include "platform/core/dataview/display_format.h"
#include "platform/core/dataview/row_ref.h"
#include "platform/core/dataview/store.h"

#include <algorithm>

namespace platform::dataview {

namespace {

// The explicit direction controls (embeddings, overrides, isolates, marks). In a value from the
// database they would reorder what is drawn, so that "txt.exe" reads "exe.txt"; shown without
// them, every cell reads in the order its characters are stored.
bool is_direction_control(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}

QString shown(QString text)
{
    if (std::any_of(text.cbegin(), text.cend(), is_direction_control))
        text.removeIf(is_direction_control);
    return text;
}

QString from_row(long row, const Item& item, const Store& store, const std::unordered_map<const Item*, Lookup>& lookups)
{
    // A computed item is evaluated by name and goes straight to its format, past code table and
    // lookup.
    if (item.kind == ItemKind::compute)
        return format_cell(store.value(row, item.name), item.format);
    const Cell cell = store.value(row, item.column);
    if (is_null(cell))
        return QString();
    if (!item.code_table.empty()) {
        // Codes are compared with the cell's plain text, and the first matching entry wins.
        const QString stored = cell_text(cell);
        for (const CodeEntry& entry : item.code_table)
            if (entry.data == stored)
                return entry.display;
    }
    // An item whose lookup has not been set falls through to the format below.
    if (item.dropdown) {
        const auto it = lookups.find(&item);
        if (it != lookups.end())
            if (auto found = it->second.find(cell_text(cell)))
                return *found;
    }
    return format_cell(cell, item.format);
}

}  // namespace

void Presentation::set_lookup(const Item& item, Lookup lookup)
{
    lookups_[&item] = std::move(lookup);
}

QString Presentation::text(long row, const Item& item) const
{
    if (item.kind == ItemKind::text)
        return item.text;
    return shown(from_row(row, item, store_, lookups_));
}

Rgb Presentation::color(long row, const Item& item) const
{
    // The rule sees the whole row, so the colour may depend on other columns than the item's own.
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
