#include "views/d_dddw_user.h"

#include "views/grid_column.h"

namespace views {

using namespace platform::dataview;

namespace {

const grid_look look{
    .heading = {.kind = ItemKind::text,
                .band = Band::header,
                .geometry = {0, 4, 0, 64},
                .font = {QStringLiteral("Arial"), 12, false},
                .color = black,
                .background = white,
                .align = Align::left},
    .field = {.kind = ItemKind::column,
              .geometry = {0, 4, 0, 76},
              .font = {QStringLiteral("Arial"), 10, false},
              .color = black,
              .align = Align::left,
              .format = QStringLiteral("[general]")},
};

}  // namespace

const Definition& d_dddw_user()
{
    static const Definition definition{
        .name = "d_dddw_user",
        .query = {"SELECT users.db_user, users.user_name FROM users"},
        .arguments = {},
        .columns =
            {
                {"db_user", "users.db_user", ColumnType::char_n, 16},
                {"user_name", "users.user_name", ColumnType::char_n, 8},
            },
        .layout =
            {
                .style = Style::grid,
                .background = white,
                .header_height = 72,
                .detail_height = 84,
                .items = grid_items(look,
                                    {
                                        look.column("user_name", {}, after_previous, 384),
                                        look.column("db_user", u"Db User", after_previous, 503),
                                    }),
            },
    };
    return definition;
}

}  // namespace views
