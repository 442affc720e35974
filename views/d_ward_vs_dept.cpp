#include "views/d_ward_vs_dept.h"

#include "views/grid_column.h"

namespace views {

using namespace platform::dataview;

namespace {

const grid_look look{
    .field = {.kind = ItemKind::column,
              .geometry = {0, 0, 0, 88},
              .font = song_ti_font(10),
              .color = black,
              .align = Align::left,
              .format = QStringLiteral("[general]")},
};

}  // namespace

const Definition& d_ward_vs_dept()
{
    static const Definition definition{
        .name = "d_ward_vs_dept",
        .query = {"SELECT dept_vs_ward.dept_code, dept_dict.dept_name"
                  " FROM dept_dict, dept_vs_ward"
                  " WHERE dept_dict.dept_code = dept_vs_ward.dept_code"},
        .arguments = {},
        .columns =
            {
                {"dept_vs_ward_dept_code", "dept_vs_ward.dept_code", ColumnType::char_n, 8},
                {"dept_dict_dept_name", "dept_dict.dept_name", ColumnType::char_n, 20},
            },
        .layout =
            {
                .style = Style::grid,
                .background = white,
                .header_height = 0,
                .detail_height = 88,
                .items = grid_items(look, {look.column("dept_dict_dept_name", {}, 5, 727)}),
            },
    };
    return definition;
}

}  // namespace views
