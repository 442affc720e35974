/*
 * Builds columns from copies of a look's shared heading and field, then places them left to right
 * and flattens them into one item list.
 */
#include "views/grid_column.h"

namespace views {

using platform::dataview::Item;

grid_column grid_look::column(std::string name, QStringView title, std::optional<int> x, int width) const
{
    grid_column column{.heading = std::nullopt, .field = field, .x = x};
    column.field.name = name;
    column.field.column = name;
    column.field.geometry.width = width;
    if (!title.isEmpty()) {
        // Fills the optional first, since the lines below write through it.
        column.heading = heading;
        column.heading->name = name + "_t";
        column.heading->text = title.toString();
        column.heading->geometry.width = width;
    }
    return column;
}

grid_column designed_for(QString widest, grid_column column)
{
    column.field.widest = std::move(widest);
    return column;
}

std::vector<Item> grid_items(const grid_look& look, std::vector<grid_column> columns)
{
    int right = 0;
    for (grid_column& column : columns) {
        // With gap 9, widths 100 and 50 and no x given, columns start at 9 and 118; a given x also
        // shifts the unplaced ones after it.
        const int x = column.x.value_or(right + look.gap);
        column.field.geometry.x = x;
        if (column.heading)
            column.heading->geometry.x = x;
        right = x + column.field.geometry.width;
    }
    std::vector<Item> items;
    for (grid_column& column : columns)
        if (column.heading)
            items.push_back(std::move(*column.heading));
    // A separate pass keeps every field behind the last heading.
    for (grid_column& column : columns)
        items.push_back(std::move(column.field));
    return items;
}

}  // namespace views
