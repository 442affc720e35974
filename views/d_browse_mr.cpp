/*
 * Describes the record list of one visit as a single Definition: a two-table query, the columns
 * its result fills and a grid with three cells to a row. The helper functions build the header and
 * cell items, and the definition places them. The author cell holds a login that is turned into a
 * name through d_dddw_user. The Definition is built on the first call and the same object is
 * returned from then on.
 */
#include "views/d_browse_mr.h"

#include "views/d_dddw_user.h"

namespace views {

using namespace platform::dataview;

namespace {

const Font arial{QStringLiteral("Arial"), 10, false};

// Takes the name of the cell below and adds "_t", so "topic" gives "topic_t" and the two names
// never clash. A header lines up with its cell only while both are given the same x and width.
Item header(std::string field, const char16_t* text, int x, int width, Align align, std::optional<Rgb> background)
{
    return Item{.name = field + "_t",
                .kind = ItemKind::text,
                .band = Band::header,
                .text = QString::fromUtf16(text),
                .geometry = {x, 4, width, 64},
                .font = arial,
                .color = blue,
                .background = background,
                .align = align,
                .border = Border::raised3d};
}

// The one string serves as item name and as column name, so it must be a name from the
// definition's column list, such as "topic", not the database name mr_file_index.topic.
Item field(std::string column, int x, int width, Align align, std::optional<Rgb> background)
{
    return Item{.name = column,
                .kind = ItemKind::column,
                .column = column,
                .geometry = {x, 0, width, 80},
                .font = arial,
                .color = blue,
                .background = background,
                .align = align,
                .border = Border::none,
                .format = QStringLiteral("[general]")};
}

Item doctor_field()
{
    Item item = field("creator_id", 782, 315, Align::left, silver);
    // The stored creator_id is matched against db_user of the lookup list and user_name is shown
    // in its place. The lookup is given as a function address, so its definition need not exist
    // yet.
    item.dropdown = DropDown{&d_dddw_user, "db_user", "user_name", 100};
    return item;
}

}  // namespace

const Definition& d_browse_mr()
{
    // The inner join leaves out a document whose patient and visit have no mr_index row. The
    // arguments stand in the order of the two `?`, and the columns in the order of the select
    // list, so change them together. Cells leave a gap of 9: file_no ends at 9 + 110 = 119 and
    // topic starts at 128, so widening one means moving those to its right, headers included.
    static const Definition definition{
        .name = "d_browse_mr",
        .query = {"SELECT mr_file_index.file_no, mr_file_index.topic, mr_index.access_path,"
                  " mr_file_index.file_name, mr_file_index.creator_id, mr_file_index.create_date_time,"
                  " mr_file_index.patient_id, mr_file_index.visit_id"
                  " FROM mr_file_index, mr_index"
                  " WHERE mr_file_index.patient_id = mr_index.patient_id"
                  " AND mr_file_index.visit_id = mr_index.visit_id"
                  " AND mr_file_index.patient_id = ? AND mr_file_index.visit_id = ?"},
        .arguments = {{"pat_id", ArgumentType::text}, {"visit_id", ArgumentType::number}},
        .columns =
            {
                {"file_no", "mr_file_index.file_no", ColumnType::decimal, 0},
                {"topic", "mr_file_index.topic", ColumnType::char_n, 40},
                {"caccess_path", "mr_index.access_path", ColumnType::char_n, 40},
                {"mr_file_index_file_name", "mr_file_index.file_name", ColumnType::char_n, 16},
                {"creator_id", "mr_file_index.creator_id", ColumnType::char_n, 16},
                {"mr_file_index_create_date_time", "mr_file_index.create_date_time", ColumnType::datetime, 0},
                {"patient_id", "mr_file_index.patient_id", ColumnType::char_n, 10},
                {"visit_id", "mr_file_index.visit_id", ColumnType::decimal, 0},
            },
        .layout =
            {
                .style = Style::grid,
                .background = silver,
                .header_height = 72,
                .detail_height = 80,
                .items =
                    {
                        header("file_no", u"序号", 9, 110, Align::left, std::nullopt),
                        header("topic", u"病 历 主 题", 128, 645, Align::center, silver),
                        header("creator_id", u"医生", 782, 315, Align::center, silver),
                        designed_for(QStringLiteral("999"), field("file_no", 9, 110, Align::center, std::nullopt)),
                        field("topic", 128, 645, Align::left, std::nullopt),
                        doctor_field(),
                    },
            },
    };
    return definition;
}

}  // namespace views
