#include "views/d_pat_inward_all.h"

#include "platform/core/dataview/row_ref.h"
#include "views/d_ward_vs_dept.h"
#include "views/grid_column.h"

namespace views {

using namespace platform::dataview;

namespace {

// bed_no, dept_code and bed_class are read from bed_rec, so they belong to the bed itself; the
// other columns are NULL when the bed has no patient. In particular dept_code is the bed's
// department, not one taken from the patient. The order matches the column list of the definition,
// so add a column at the same place in both.
#define PAT_INWARD_SELECT                                                                                   \
    "SELECT bed_rec.bed_no, pat_master_index.name, pat_master_index.sex, pat_master_index.date_of_birth,"   \
    " pat_master_index.charge_type, pat_master_index.mailing_address, pat_master_index.next_of_kin,"        \
    " pats_in_hospital.patient_id, pat_master_index.inp_no, pats_in_hospital.admission_date_time,"          \
    " pats_in_hospital.prepayments, pats_in_hospital.doctor_in_charge, pats_in_hospital.patient_condition," \
    " pats_in_hospital.nursing_class, pats_in_hospital.diagnosis, bed_rec.dept_code,"                       \
    " pats_in_hospital.adm_ward_date_time, pat_master_index.unit_in_contract, bed_rec.bed_class,"           \
    " pat_master_index.identity, pats_in_hospital.total_charges, pats_in_hospital.total_costs,"             \
    " pat_master_index.phone_number_home, pats_in_hospital.visit_id"

// The bed number test belongs in ON: as a WHERE condition it would fail on the NULLs of an empty
// bed and drop that bed. The second join is outer too, since an empty bed has a NULL patient_id
// that matches nothing. Two patients recorded in the same ward and bed give two lines.
#define PAT_INWARD_LEFT_JOINS                                                       \
    " FROM bed_rec"                                                                 \
    " LEFT JOIN pats_in_hospital ON bed_rec.ward_code = pats_in_hospital.ward_code" \
    " AND bed_rec.bed_no = pats_in_hospital.bed_no"                                 \
    " LEFT JOIN pat_master_index ON pats_in_hospital.patient_id = pat_master_index.patient_id"

// (+) marks the side that is filled with NULLs when nothing matches. Both conditions on
// pats_in_hospital need it; left off one of them, the NULL row would fail that condition and the
// empty beds would vanish.
constexpr std::string_view oracle_sql = PAT_INWARD_SELECT
    " FROM bed_rec, pats_in_hospital, pat_master_index"
    " WHERE bed_rec.ward_code = pats_in_hospital.ward_code (+)"
    " AND bed_rec.bed_no = pats_in_hospital.bed_no (+)"
    " AND pats_in_hospital.patient_id = pat_master_index.patient_id (+)"
    " ORDER BY bed_rec.dept_code ASC, bed_rec.bed_no ASC";

// Oracle sorts NULL last in ascending order; PostgreSQL does too, SQLite must be told.
constexpr std::string_view postgresql_sql =
    PAT_INWARD_SELECT PAT_INWARD_LEFT_JOINS " ORDER BY bed_rec.dept_code ASC, bed_rec.bed_no ASC";
// SQLite counts NULL as smaller than other values, so without NULLS LAST the beds that have no
// department would head the list instead of closing it.
constexpr std::string_view sqlite_sql =
    PAT_INWARD_SELECT PAT_INWARD_LEFT_JOINS " ORDER BY bed_rec.dept_code ASC NULLS LAST, bed_rec.bed_no ASC";

#undef PAT_INWARD_SELECT
#undef PAT_INWARD_LEFT_JOINS

const Font song = song_ti_font(10);
const Font arial{QStringLiteral("Arial"), 10, false};

const grid_look look{
    .heading = {.kind = ItemKind::text,
                .band = Band::header,
                .geometry = {0, 8, 0, 64},
                .font = arial,
                .color = black,
                .background = silver,
                .align = Align::center,
                .border = Border::raised3d},
    .field = {.kind = ItemKind::column,
              .geometry = {0, 4, 0, 64},
              .font = song,
              .color = blue,
              .background = silver,
              .align = Align::left,
              .border = Border::none,
              .format = QStringLiteral("[general]")},
};

// Silver (invisible on the silver line) for an empty date, blue otherwise.
grid_column date_column(std::string name, QStringView title, std::optional<int> x, int width)
{
    grid_column column = look.column(name, title, x, width);
    column.field.format = QStringLiteral("[shortdate] [time]");
    column.field.edit_mask = QStringLiteral("yyyy-mm-dd");
    column.field.color_rule = [name](const RowRef& row) { return row.is_null(name) ? silver : blue; };
    return column;
}

grid_column coded_column(std::string name, QStringView title, int width, std::vector<CodeEntry> codes)
{
    grid_column column = look.column(std::move(name), title, after_previous, width);
    column.field.code_table = std::move(codes);
    return column;
}

grid_column department_column()
{
    grid_column column = look.column("dept_code", u"科  室", after_previous, 352);
    column.field.dropdown = DropDown{&d_ward_vs_dept, "dept_vs_ward_dept_code", "dept_dict_dept_name", 100};
    return column;
}

grid_column bed_column()
{
    grid_column column = look.column("bed_no", u"床号", after_previous, 133);
    column.field.align = Align::right;
    return designed_for(QStringLiteral("99999"), std::move(column));
}

}  // namespace

const Definition& d_pat_inward_all()
{
    static const Definition definition{
        .name = "d_pat_inward_all",
        .query = {oracle_sql, postgresql_sql, sqlite_sql},
        .arguments = {},
        .columns =
            {
                {"bed_no", "bed_rec.bed_no", ColumnType::decimal, 0},
                {"cname", "pat_master_index.name", ColumnType::char_n, 8},
                {"csex", "pat_master_index.sex", ColumnType::char_n, 4},
                {"cdate_of_birth", "pat_master_index.date_of_birth", ColumnType::datetime, 0},
                {"ccharge_type", "pat_master_index.charge_type", ColumnType::char_n, 8},
                {"cmailing_address", "pat_master_index.mailing_address", ColumnType::char_n, 40},
                {"cnext_of_kin", "pat_master_index.next_of_kin", ColumnType::char_n, 8},
                {"p_id", "pats_in_hospital.patient_id", ColumnType::char_n, 10},
                {"cinp_no", "pat_master_index.inp_no", ColumnType::char_n, 6},
                {"cadmission_date_time", "pats_in_hospital.admission_date_time", ColumnType::datetime, 0},
                {"cprepayments", "pats_in_hospital.prepayments", ColumnType::decimal, 2},
                {"cdoctor_in_charge", "pats_in_hospital.doctor_in_charge", ColumnType::char_n, 8},
                {"cpatient_condition", "pats_in_hospital.patient_condition", ColumnType::char_n, 1},
                {"cnursing_class", "pats_in_hospital.nursing_class", ColumnType::char_n, 1},
                {"cdiagnosis", "pats_in_hospital.diagnosis", ColumnType::char_n, 80},
                {"dept_code", "bed_rec.dept_code", ColumnType::char_n, 8},
                {"cadm_ward_date_time", "pats_in_hospital.adm_ward_date_time", ColumnType::datetime, 0},
                {"cunit_in_contract", "pat_master_index.unit_in_contract", ColumnType::char_n, 11},
                {"cbed_class", "bed_rec.bed_class", ColumnType::char_n, 2},
                {"cidentity", "pat_master_index.identity", ColumnType::char_n, 10},
                {"ctotal_charges", "pats_in_hospital.total_charges", ColumnType::decimal, 2},
                {"ctotal_costs", "pats_in_hospital.total_costs", ColumnType::decimal, 2},
                {"cphone_number_home", "pat_master_index.phone_number_home", ColumnType::char_n, 16},
                {"v_id", "pats_in_hospital.visit_id", ColumnType::decimal, 0},
            },
        .layout =
            {
                .style = Style::grid,
                .background = silver,
                .header_height = 72,
                .detail_height = 68,
                .items =
                    grid_items(
                        look,
                        {
                            department_column(),
                            bed_column(),
                            // three characters, as most names
                            designed_for(QStringLiteral(u"王秀英"), look.column("cname", u"姓名", after_previous, 197)),
                            designed_for(QStringLiteral("999999"),
                                         look.column("cinp_no", u"住院号", after_previous, 283)),
                            date_column("cadmission_date_time", u"入院日期", after_previous, 315),
                            date_column("cadm_ward_date_time", u"入科日期", 1335, 375),
                            look.column("cdoctor_in_charge", u"医生", after_previous, 233),
                            coded_column(
                                "cpatient_condition", u"病情", 137,
                                {{QStringLiteral(u"病危"), QStringLiteral("1")},
                                 {QStringLiteral(u"病重"), QStringLiteral("2")},
                                 {QStringLiteral(" "), QStringLiteral("3")}}),
                            coded_column(
                                "cnursing_class",
                                u"护理",
                                133,
                                {{QStringLiteral(u"特护"), QStringLiteral("0")},
                                 {QStringLiteral(u"一级"), QStringLiteral("1")},
                                 {QStringLiteral(u"二级"), QStringLiteral("2")},
                                 {QStringLiteral(u"三级"), QStringLiteral("3")}}),
                        }),
            },
    };
    return definition;
}

}  // namespace views
