#include "views/d_browse_mr.h"

#include "views/d_dddw_user.h"
#include "views/grid_column.h"

namespace views {

using namespace platform::dataview;

namespace {

const Font arial{QStringLiteral("Arial"), 10, false};

const grid_look look{
    .heading = {.kind = ItemKind::text,
                .band = Band::header,
                .geometry = {0, 4, 0, 64},
                .font = arial,
                .color = blue,
                .background = silver,
                .align = Align::center,
                .border = Border::raised3d},
    .field = {.kind = ItemKind::column,
              .geometry = {0, 0, 0, 80},
              .font = arial,
              .color = blue,
              .background = std::nullopt,
              .align = Align::left,
              .border = Border::none,
              .format = QStringLiteral("[general]")},
};

// "序号" stands unshaded at the left of its box, the number centred below it.
grid_column number_column()
{
    grid_column column = look.column("file_no", u"序号", after_previous, 110);
    column.heading->align = Align::left;
    column.heading->background = std::nullopt;
    column.field.align = Align::center;
    return designed_for(QStringLiteral("999"), std::move(column));
}

grid_column doctor_column()
{
    grid_column column = look.column("creator_id", u"医生", after_previous, 315);
    column.field.background = silver;
    column.field.dropdown = DropDown{&d_dddw_user, "db_user", "user_name", 100};
    return column;
}

}  // namespace

const Definition& d_browse_mr()
{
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
                .items = grid_items(look,
                                    {
                                        number_column(),
                                        look.column("topic", u"病 历 主 题", after_previous, 645),
                                        doctor_column(),
                                    }),
            },
    };
    return definition;
}

}  // namespace views
