/*
 * Describes the lookup list that turns a department code into its name, as a Definition without
 * arguments. d_pat_inward_all points its department cell here and uses both column names, one to
 * match and one to show.
 */
#include "views/d_ward_vs_dept.h"

namespace views {

using namespace platform::dataview;

const Definition& d_ward_vs_dept()
{
    // The inner join lists only departments that have a dept_vs_ward row, and lists a department
    // once for each such row. The code is fetched for matching but not laid out; the name alone
    // fills the line, with no header.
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
                .items =
                    {
                        Item{.name = "dept_dict_dept_name",
                             .kind = ItemKind::column,
                             .column = "dept_dict_dept_name",
                             .geometry = {5, 0, 727, 88},
                             .font = song_ti_font(10),
                             .color = black,
                             .align = Align::left,
                             .format = QStringLiteral("[general]")},
                    },
            },
    };
    return definition;
}

}  // namespace views
