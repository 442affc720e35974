#include "views/grid_column.h"

namespace views {

using platform::dataview::Item;

GridColumn GridLook::column(std::string name, QStringView title, std::optional<int> x, int width) const
{
    GridColumn column{.heading = std::nullopt, .field = field, .x = x};
    column.field.name = name;
    column.field.column = name;
    column.field.geometry.width = width;
    if (!title.isEmpty()) {
        column.heading = heading;
        column.heading->name = name + "_t";
        column.heading->text = title.toString();
        column.heading->geometry.width = width;
    }
    return column;
}

GridColumn designed_for(QString widest, GridColumn column)
{
    column.field.widest = std::move(widest);
    return column;
}

std::vector<Item> grid_items(const GridLook& look, std::vector<GridColumn> columns)
{
    int right = 0;
    for (GridColumn& column : columns) {
        const int x = column.x.value_or(right + look.gap);
        column.field.geometry.x = x;
        if (column.heading)
            column.heading->geometry.x = x;
        right = x + column.field.geometry.width;
    }
    std::vector<Item> items;
    for (GridColumn& column : columns)
        if (column.heading)
            items.push_back(std::move(*column.heading));
    for (GridColumn& column : columns)
        items.push_back(std::move(column.field));
    return items;
}

}  // namespace views
