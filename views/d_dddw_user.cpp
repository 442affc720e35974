/*
 * Describes a lookup list of all users as a Definition with no arguments, pairing each login with
 * a user name. d_browse_mr points its author cell at this function and names db_user and user_name
 * as the columns to match and to show, so renaming either here breaks that link.
 */
#include "views/d_dddw_user.h"

namespace views {

using namespace platform::dataview;

namespace {

// Name and column are the same string, which must be one of the definition's column names.
Item field(std::string name, int x, int width)
{
    return Item{.name = name,
                .kind = ItemKind::column,
                .column = name,
                .geometry = {x, 4, width, 76},
                .font = {QStringLiteral("Arial"), 10, false},
                .color = black,
                .align = Align::left,
                .format = QStringLiteral("[general]")};
}

}  // namespace

const Definition& d_dddw_user()
{
    // Both columns must stay in the query, one to match and one to show. db_user is 16 wide like
    // creator_id in d_browse_mr, whose values are looked up in it. The user name is laid out
    // first, at 9 to 393, and the login after it at 402, though the query selects them the other
    // way round.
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
                .items =
                    {
                        Item{.name = "db_user_t",
                             .kind = ItemKind::text,
                             .band = Band::header,
                             .text = QStringLiteral("Db User"),
                             .geometry = {402, 4, 503, 64},
                             .font = {QStringLiteral("Arial"), 12, false},
                             .color = black,
                             .background = white,
                             .align = Align::left},
                        field("user_name", 9, 384),
                        field("db_user", 402, 503),
                    },
            },
    };
    return definition;
}

}  // namespace views
