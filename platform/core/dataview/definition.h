#pragma once
// A data view definition as plain data: the query per dialect with its typed retrieval
// arguments, the result columns, and the presentation. Per-row rules and computed fields are C++
// callables over a row (RowRef), not an expression language. Positions are layout units
// (platform/core/units.h).

#include "platform/core/dataview/cell.h"
#include "platform/core/rgb.h"
#include "platform/core/transaction.h"
#include "platform/core/typeface.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::dataview {

class RowRef;
struct Definition;

enum class ColumnType { char_n, decimal, number, datetime };

struct Column {
    std::string name{};  // the view column name the program reads
    std::string db_name{};  // database column (table.column) or the expression's alias; the
        // result's column of this place must bear its name (result_columns.h)
    ColumnType type = ColumnType::char_n;
    int size = 0;  // char(n): n; decimal(n): n
};

enum class ArgumentType { text, number };

struct Argument {
    std::string name{};
    ArgumentType type = ArgumentType::text;
};

using platform::black;
using platform::blue;
using platform::Rgb;
using platform::silver;
using platform::white;

struct Font {
    QString family = platform::latin_family();
    int points = 10;
    bool gb2312_charset = false;  // the Chinese character set, for "宋体"
};

// "宋体" at the given size, in the Chinese character set.
inline Font song_ti_font(int points)
{
    return Font{platform::song_ti_family(), points, true};
}

enum class Align { left, right, center };
enum class Border { none, raised3d, lowered3d };
enum class Band { header, detail };
enum class ItemKind { text, column, compute };

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Stored code shown as text.
struct CodeEntry {
    QString display{};
    QString data{};
};

// The field shows the display column of the first child row whose data column equals the value.
struct DropDown {
    const Definition& (*child)() = nullptr;
    std::string data_column{};
    std::string display_column{};
    int width_percent = 100;
};

using RowColour = std::function<Rgb(const RowRef&)>;
using RowVisible = std::function<bool(const RowRef&)>;
using Compute = std::function<Cell(const RowRef&)>;

struct Item {
    std::string name{};
    ItemKind kind = ItemKind::text;
    Band band = Band::detail;
    QString text{};  // text items
    std::string column{};  // column items: the view column shown
    Compute compute{};  // computed items
    Geometry geometry{};
    Font font{};
    Rgb color = black;
    RowColour color_rule{};  // overrides `color` per row when set
    std::optional<Rgb> background{};  // nullopt: transparent
    Align align = Align::left;
    Border border = Border::none;
    QString format{};  // display format, e.g. "[general]", "[shortdate] [time]"
    QString edit_mask{};  // governs editing only
    std::vector<CodeEntry> code_table{};
    std::optional<DropDown> dropdown{};
    RowVisible visible_rule{};  // always visible when unset
    bool editable = false;
    // The widest value the field is designed to show (each digit stands for any digit): a
    // number, or a name of the usual length; its width grows to show it whole. Empty: a text of
    // its own, its code table or its date format says it, or the field holds free text, which
    // is cut with "…" when it is too long.
    QString widest{};
};

// The item, designed to show values as wide as `widest` (Item::widest).
inline Item designed_for(QString widest, Item item)
{
    item.widest = std::move(widest);
    return item;
}

enum class Style { grid, freeform };

struct Layout {
    Style style = Style::grid;
    Rgb background = white;
    int header_height = 0;  // 0: no header row
    int detail_height = 0;  // height of one line
    std::vector<Item> items{};
};

struct Definition {
    std::string name{};
    Sql query{};
    std::vector<Argument> arguments{};
    std::vector<Column> columns{};
    Layout layout{};

    int column_index(std::string_view column) const;  // -1 when absent
    const Item* item(std::string_view item_name) const;  // nullptr when absent
};

}  // namespace platform::dataview
