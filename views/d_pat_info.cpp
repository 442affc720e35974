#include "views/d_pat_info.h"

#include "platform/core/dataview/row_ref.h"
#include "platform/core/whole_number.h"
#include "views/months_between.h"

#include <cmath>
#include <cstdlib>

namespace views {

using namespace platform::dataview;

namespace {

// age_months must be a string literal, because the pieces are joined by the compiler into one
// constant text. The comma before it and the alias compute_0004 after it are supplied here, so the
// argument is the bare expression. The joins are inner: a bed without a patient, or a patient
// without a pat_master_index row, yields no row at all.
#define PAT_INFO_SELECT(age_months)                                                                 \
    "SELECT pats_in_hospital.bed_no, pat_master_index.name, pat_master_index.sex, " age_months      \
    " compute_0004, pats_in_hospital.patient_id, pats_in_hospital.diagnosis,"                       \
    " pats_in_hospital.doctor_in_charge, pats_in_hospital.visit_id,"                                \
    " pats_in_hospital.admission_date_time, pat_master_index.inp_no, pats_in_hospital.total_costs," \
    " pats_in_hospital.total_charges, pats_in_hospital.prepayments"                                 \
    " FROM bed_rec, pats_in_hospital, pat_master_index"                                             \
    " WHERE bed_rec.ward_code = pats_in_hospital.ward_code"                                         \
    " AND pats_in_hospital.patient_id = pat_master_index.patient_id"                                \
    " AND bed_rec.bed_no = pats_in_hospital.bed_no"                                                 \
    " AND bed_rec.ward_code = ? AND bed_rec.bed_no = ?"

// The views point at string literals, which last as long as the program, so the definition can
// keep them without a copy. The query takes them in the order Oracle, PostgreSQL, SQLite.
constexpr std::string_view oracle_sql = PAT_INFO_SELECT(QUORLIN_AGE_MONTHS_ORACLE);
constexpr std::string_view postgresql_sql = PAT_INFO_SELECT(QUORLIN_AGE_MONTHS_POSTGRESQL);
constexpr std::string_view sqlite_sql = PAT_INFO_SELECT(QUORLIN_AGE_MONTHS_SQLITE);

#undef PAT_INFO_SELECT

const Font arial{QStringLiteral("Arial"), 10, false};
const Font song = song_ti_font(10);

// age_months carries two decimals; the arithmetic runs on whole hundredths so that the month
// part rounds as the decimal value does, not as its binary neighbour.
std::optional<long long> age_hundredths(const RowRef& row)
{
    const auto months = row.number("age_months");
    if (!months)
        return std::nullopt;
    return platform::whole_number<long long>(std::round(*months * 100.0));
}

// int(age_months / 12): the largest whole number not above it.
Cell whole_years(const RowRef& row)
{
    const auto h = age_hundredths(row);
    if (!h)
        return Cell{};
    // Twelve months are 1200 hundredths. 77.35 months is 7735, and 7735 / 1200 gives 6 years.
    long long years = *h / 1200;
    // Integer division cuts towards zero, so a negative age with a remainder needs one step down:
    // -0.5 months is -50, the quotient is 0 and the result -1.
    if (*h % 1200 != 0 && *h < 0)
        --years;
    return Cell{static_cast<double>(years)};
}

// round(mod(age_months, 12), 1): the remainder takes the sign of age_months; halves round away
// from zero.
Cell months_beyond_years(const RowRef& row)
{
    const auto h = age_hundredths(row);
    if (!h)
        return Cell{};
    // For 77.35 months the rest is 7735 - 7200 = 535, and (535 + 5) / 10 = 54 gives 5.4. Working
    // on the absolute value and putting the sign back makes halves move away from zero on both
    // sides: -5.35 gives -5.4.
    const long long rest = *h % 1200;
    const long long tenths = (std::llabs(rest) + 5) / 10;
    return Cell{static_cast<double>(rest < 0 ? -tenths : tenths) / 10.0};
}

// "year" is the computed item of the layout, not a column of the query, so renaming the item means
// changing it here and in months_shown. Below one year, or with no age, nothing is shown.
bool years_shown(const RowRef& row)
{
    const auto year = row.number("year");
    return year && *year >= 1;
}

// Months appear up to and including year 5: 71.00 months shows 5 and 11, while 72.00 shows 6
// alone. A baby of 0.5 months has year 0 and shows months only. Exactly 24.00 months leaves 0 and
// shows the year only, and a negative age shows neither part.
bool months_shown(const RowRef& row)
{
    const auto year = row.number("year");
    const auto months = row.number("months");
    return year && months && *year <= 5 && *months > 0;
}

Item label(std::string name, const char16_t* text, int x, int y, int width, Align align, Font font = arial)
{
    return Item{.name = std::move(name),
                .kind = ItemKind::text,
                .text = QString::fromUtf16(text),
                .geometry = {x, y, width, 64},
                .font = std::move(font),
                .color = black,
                .align = align,
                .border = Border::none};
}

// The column string also becomes the item's name, so it must match an entry of the column list
// below.
Item field(std::string column, int x, int y, int width, int height, Align align = Align::left)
{
    return Item{.name = column,
                .kind = ItemKind::column,
                .column = column,
                .geometry = {x, y, width, height},
                .font = arial,
                .color = blue,
                .align = align,
                .border = Border::lowered3d,
                .format = QStringLiteral("[general]")};
}

// Such an item has no column; its value comes from the function passed in, called with the row.
// The visible rule is a separate function of the same row.
Item computed(std::string name, Compute compute, int x, int width, Align align, RowVisible visible)
{
    return Item{.name = std::move(name),
                .kind = ItemKind::compute,
                .compute = std::move(compute),
                .geometry = {x, 20, width, 72},
                .font = arial,
                .color = blue,
                .align = align,
                .border = Border::lowered3d,
                .format = QStringLiteral("[GENERAL]"),
                .visible_rule = std::move(visible)};
}

// Give it the same rule as the number it follows, so that the unit never stands without its
// number.
Item unit_text(std::string name, const char16_t* text, int x, int width, RowVisible visible)
{
    return Item{.name = std::move(name),
                .kind = ItemKind::text,
                .text = QString::fromUtf16(text),
                .geometry = {x, 20, width, 72},
                .font = arial,
                .color = blue,
                .align = Align::left,
                .border = Border::lowered3d,
                .visible_rule = std::move(visible)};
}

Item bed_field()
{
    // Of the items in this panel, this is the one marked editable. Its mask has two digit places.
    Item item = field("pats_in_hospital_bed_no", 238, 20, 105, 72);
    item.background = silver;
    item.edit_mask = QStringLiteral("##");
    item.editable = true;
    return item;
}

}  // namespace

const Definition& d_pat_info()
{
    // wardcode comes before bedno because the query's first `?` is the ward. The visit, admission
    // date, inp_no and money columns are fetched without being laid out, as is age_months, which
    // the year and month functions need. The items stand in two lines, the lower ending at 120 +
    // 80 = 200 within the detail height of 216.
    static const Definition definition{
        .name = "d_pat_info",
        .query = {oracle_sql, postgresql_sql, sqlite_sql},
        .arguments = {{"wardcode", ArgumentType::text}, {"bedno", ArgumentType::number}},
        .columns =
            {
                {"pats_in_hospital_bed_no", "pats_in_hospital.bed_no", ColumnType::decimal, 0},
                {"pat_master_index_name", "pat_master_index.name", ColumnType::char_n, 8},
                {"pat_master_index_sex", "pat_master_index.sex", ColumnType::char_n, 4},
                {"age_months", "compute_0004", ColumnType::number, 0},
                {"pats_in_hospital_patient_id", "pats_in_hospital.patient_id", ColumnType::char_n, 10},
                {"pats_in_hospital_diagnosis", "pats_in_hospital.diagnosis", ColumnType::char_n, 80},
                {"pats_in_hospital_doctor_in_charge", "pats_in_hospital.doctor_in_charge", ColumnType::char_n, 8},
                {"pats_in_hospital_visit_id", "pats_in_hospital.visit_id", ColumnType::decimal, 0},
                {"cadmission_date_time", "pats_in_hospital.admission_date_time", ColumnType::datetime, 0},
                {"cinp_no", "pat_master_index.inp_no", ColumnType::char_n, 6},
                {"ctotal_costs", "pats_in_hospital.total_costs", ColumnType::decimal, 2},
                {"ctotal_charges", "pats_in_hospital.total_charges", ColumnType::decimal, 2},
                {"cprepayments", "pats_in_hospital.prepayments", ColumnType::decimal, 2},
            },
        .layout =
            {
                .style = Style::freeform,
                .background = silver,
                .header_height = 0,
                .detail_height = 216,
                .items =
                    {
                        label("pats_in_hospital_bed_no_t", u"床号", 59, 24, 123, Align::left, song),
                        designed_for(QStringLiteral("99999"), bed_field()),
                        label("pats_in_hospital_patient_id_t", u"病人ID", 462, 24, 183, Align::right),
                        designed_for(QStringLiteral("9999999999"),
                                     field("pats_in_hospital_patient_id", 681, 20, 357, 72)),
                        label("pat_master_index_name_t", u"姓名", 1111, 24, 165, Align::right),
                        field("pat_master_index_name", 1303, 20, 302, 72),
                        label("pat_master_index_sex_t", u"性别", 1787, 24, 165, Align::right),
                        field("pat_master_index_sex", 1970, 20, 142, 72, Align::center),
                        label("age_t", u"年龄", 2162, 24, 146, Align::right),
                        designed_for(QStringLiteral("199"),
                                     computed("year", whole_years, 2336, 101, Align::left, years_shown)),
                        unit_text("year_t", u"岁", 2450, 78, years_shown),
                        designed_for(QStringLiteral("11.9"),
                                     computed("months", months_beyond_years, 2519, 105, Align::center, months_shown)),
                        unit_text("months_t", u"月", 2633, 82, months_shown),
                        label("pats_in_hospital_diagnosis_t", u"诊断", 69, 128, 114, Align::center),
                        field("pats_in_hospital_diagnosis", 229, 120, 1787, 80),
                        label("pats_in_hospital_doctor_in_charge_t", u"经治医生", 2085, 132, 238, Align::right),
                        field("pats_in_hospital_doctor_in_charge", 2363, 120, 357, 80),
                    },
            },
    };
    return definition;
}

}  // namespace views
