#pragma once
// What the data view tests in memory and through the database share: a column field of the
// layout, and the columns of one value of every type.

#include "platform/core/dataview/definition.h"

#include <string>
#include <vector>

namespace dataview_fixtures {

using namespace platform::dataview;

inline Item field(std::string column, int x, int width)
{
    return Item{.name = column, .kind = ItemKind::column, .column = column, .geometry = {x, 0, width, 64}};
}

inline std::vector<Column> typed_columns()
{
    return {{"id", "id", ColumnType::decimal, 0},
            {"code", "code", ColumnType::char_n, 20},
            {"money", "money", ColumnType::decimal, 2},
            {"num", "num", ColumnType::number, 0},
            {"at", "at", ColumnType::datetime, 0}};
}

}  // namespace dataview_fixtures
