#pragma once
// A column of a grid view: its heading in the header band and its field in the detail band, made
// together so that both bear the column's name, x and width (the grid pairs a heading with the
// field that starts at its x). A view gives its columns in order and the x of a column follows
// from the one before unless the column gives its own.

#include "platform/core/dataview/definition.h"

#include <QStringView>
#include <optional>
#include <string>
#include <vector>

namespace views {

struct grid_column {
    std::optional<platform::dataview::Item> heading{};  // none: the column has no heading
    platform::dataview::Item field{};
    std::optional<int> x{};  // none: `gap` after the previous column (the first: after the left edge)
};

inline constexpr std::optional<int> after_previous = std::nullopt;

// What a view's headings share and what its fields share (band, kind, y, height, font, colours,
// alignment, border, format), and the room between two columns.
struct grid_look {
    platform::dataview::Item heading{};
    platform::dataview::Item field{};
    int gap = 9;

    // The column `name`, `width` wide at `x`; its heading "<name>_t" says `title`, and an empty
    // title makes no heading.
    grid_column column(std::string name, QStringView title, std::optional<int> x, int width) const;
};

// The column, its field designed to show values as wide as `widest` (Item::widest).
grid_column designed_for(QString widest, grid_column column);

// The view's items: the headings in the columns' order, then the fields, each column at its x.
std::vector<platform::dataview::Item> grid_items(const grid_look& look, std::vector<grid_column> columns);

}  // namespace views
