// The grid views' columns where the windows are designed to show them: each field's name, x and
// width in layout units, and the heading the grid pairs with it (the header text at the field's
// x), which must be as wide as its field and bear its title.
#include "views/d_browse_mr.h"
#include "views/d_dddw_user.h"
#include "views/d_pat_inward_all.h"
#include "views/d_ward_vs_dept.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::dataview;

// One designed column. The name is checked three ways: as the field's name, as the column it
// shows, and, with "_t" added, as the name of its heading.
struct Expected {
    const char* name;
    const char16_t* title;  // nullptr: the column has no heading
    int x;
    int width;
};

// The columns must be listed in the order of the view's detail items, because the test pairs the
// two by index.
struct View {
    const Definition& (*definition)();
    std::vector<Expected> columns;
};

// Finds the first header text at exactly this x, or nullptr. The result points into the view's own
// items and lasts no longer than they do.
const Item* heading_at(const Definition& view, int x)
{
    for (const Item& item : view.layout.items)
        if (item.band == Band::header && item.kind == ItemKind::text && item.geometry.x == x)
            return &item;
    return nullptr;
}

TEST(grid_columns, every_field_and_heading_stands_where_it_is_designed)
{
    // A column starts nine units after the previous one ends: 9 + 352 = 361, and bed_no stands at
    // 370. The one exception is the gap of ten before cadm_ward_date_time (1010 + 315 = 1325, then
    // 1335). Changing a width therefore moves every column to its right.
    const std::vector<View> views = {
        {&views::d_pat_inward_all,
         {{"dept_code", u"科  室", 9, 352},
          {"bed_no", u"床号", 370, 133},
          {"cname", u"姓名", 512, 197},
          {"cinp_no", u"住院号", 718, 283},
          {"cadmission_date_time", u"入院日期", 1010, 315},
          {"cadm_ward_date_time", u"入科日期", 1335, 375},
          {"cdoctor_in_charge", u"医生", 1719, 233},
          {"cpatient_condition", u"病情", 1961, 137},
          {"cnursing_class", u"护理", 2107, 133}}},
        {&views::d_browse_mr,
         {{"file_no", u"序号", 9, 110}, {"topic", u"病 历 主 题", 128, 645}, {"creator_id", u"医生", 782, 315}}},
        {&views::d_dddw_user, {{"user_name", nullptr, 9, 384}, {"db_user", u"Db User", 402, 503}}},
        {&views::d_ward_vs_dept, {{"dept_dict_dept_name", nullptr, 5, 727}}},
    };
    for (const View& view : views) {
        const Definition& definition = view.definition();
        SCOPED_TRACE(definition.name);
        ASSERT_EQ(definition.layout.style, Style::grid);
        std::vector<const Item*> fields;
        std::size_t headings = 0;
        // Whatever is not in the detail band counts as a heading, whether or not it is a header
        // text, so a stray item elsewhere upsets the final count.
        for (const Item& item : definition.layout.items) {
            if (item.band == Band::detail)
                fields.push_back(&item);
            else
                ++headings;
        }
        // Has to be fatal, since the loop below uses the same index for both vectors.
        ASSERT_EQ(fields.size(), view.columns.size());
        std::size_t titled = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Expected& expected = view.columns[i];
            const Item& field = *fields[i];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(field.name, expected.name);
            EXPECT_EQ(field.kind, ItemKind::column);
            EXPECT_EQ(field.column, expected.name);
            EXPECT_EQ(field.geometry.x, expected.x);
            EXPECT_EQ(field.geometry.width, expected.width);
            const Item* heading = heading_at(definition, field.geometry.x);
            // A column without a title must have no heading at its x. It leaves the loop before
            // titled is raised, so d_dddw_user, with two fields, expects one heading.
            if (!expected.title) {
                EXPECT_EQ(heading, nullptr);
                continue;
            }
            ++titled;
            ASSERT_NE(heading, nullptr);
            EXPECT_EQ(heading->name, std::string(expected.name) + "_t");
            EXPECT_EQ(heading->text, QString::fromUtf16(expected.title));
            EXPECT_EQ(heading->geometry.width, expected.width);
        }
        // The loop looks only from fields to headings; this count catches the reverse, a heading
        // whose x matches no field or a second one at the same x.
        EXPECT_EQ(headings, titled) << "a heading over no field";
    }
}

}  // namespace
