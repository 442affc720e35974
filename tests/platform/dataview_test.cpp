// The data view engine on its own, filled from rows in memory: the filter, the order of the row
// events, the user's clicks and keys, selection. The road through the database is
// dataview_database_test.cpp.
#include "platform/core/gbk_literal.h"
#include "platform/widgets/dataview/cell_delegate.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/dataview/grid_view.h"
#include "platform/widgets/dataview/view_model.h"
#include "tests/platform/dataview_fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform::dataview;
using platform::Text;

using dataview_fixtures::field;
using dataview_fixtures::typed_columns;

// The n field stands before t in the layout, and the mouse test counts on that: it double-clicks
// in model column 0 and expects the event to name "n".
const Definition& series()
{
    // A local static is built on the first call and lives until the program ends, so the returned
    // reference outlives every Store and Control a test builds on it.
    static const Definition d{
        .name = "series",
        .columns = {{"n", "n", ColumnType::decimal, 0}, {"t", "t", ColumnType::char_n, 10}},
        .layout = {.style = Style::grid,
                   .header_height = 64,
                   .detail_height = 64,
                   .items = {Item{.name = "n_t",
                                  .kind = ItemKind::text,
                                  .band = Band::header,
                                  .text = "N",
                                  .geometry = {0, 0, 200, 64}},
                             field("n", 0, 200), field("t", 210, 200)}},
    };
    return d;
}

// 1..count in series' columns, one row each.
std::vector<std::vector<QVariant>> series_rows(long count)
{
    std::vector<std::vector<QVariant>> rows;
    // Counting from 1 makes n equal to the row number before any filter, so a test can tell which
    // record it has by reading n. A count of 3 gives (1, "1"), (2, "2"), (3, "3"); a count of 0
    // gives no rows, the empty fill.
    for (long n = 1; n <= count; ++n)
        rows.push_back({QVariant::fromValue(n), QString::number(n)});
    return rows;
}

// One value of every column type, quotes and Chinese text among the codes.
const Definition& typed()
{
    static const Definition d{
        .name = "typed",
        .columns = typed_columns(),
        .layout = {.style = Style::grid, .detail_height = 64, .items = {field("id", 0, 100), field("code", 110, 300)}},
    };
    return d;
}

// Values stand in the order of typed_columns: id, code, money, num, at. The ids 1 to 5 identify
// the rows in filter results, so each must stay unique and non-NULL. An empty {} is an invalid
// QVariant and serves as NULL; row 3 is the only one with a NULL code.
const std::vector<std::vector<QVariant>> typed_rows = {
    {1, QStringLiteral("a'b"), QStringLiteral("12.30"), 2.5, QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10))},
    {2, QStringLiteral("ab"), {}, {}, {}},
    {3, {}, QStringLiteral("-0.05"), -1.0, {}},
    {4, QStringLiteral("x' or '1'='1"), QStringLiteral("7.00"), {}, {}},
    {5, QStringLiteral("病危"), QStringLiteral("1.00"), {}, {}},
};

// The events of a control, in the order they were raised.
struct Recorder {
    // The lambdas run directly inside the emit, which is why the list shows the true order across
    // both signals. They hold this, so a recorder must keep its address and stay alive while the
    // control can still raise events.
    explicit Recorder(Control& c)
    {
        QObject::connect(&c, &Control::rowfocuschanged,
                         [this](long r) { events.push_back("rowfocuschanged(" + std::to_string(r) + ")"); });
        QObject::connect(&c, &Control::retrieveend,
                         [this](long n) { events.push_back("retrieveend(" + std::to_string(n) + ")"); });
    }
    // The exchange hands over the list and leaves it empty, so each call returns just what was
    // raised since the one before.
    std::vector<std::string> take() { return std::exchange(events, {}); }
    // Open to the tests so that they can push markers of their own between the signals.
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Runs on a Store alone, with no widget or signals. The cases share one store, and each filter
// must replace the last over all five rows: the second expects row 4 after the first has kept only
// row 1.
TEST(DataViewTest, FilterComparesTheColumnWithTheValueAsData)
{
    Store store(typed());
    ASSERT_EQ(store.fill(typed_rows), 5);
    struct Case {
        const char* what;
        Filter filter;
        std::vector<double> ids;
    };
    // The money case holds "12.30" and is asked for "12.3", which differ as text but are equal as
    // numbers. The NULL case and the empty text case are kept apart: Text::null() finds row 3,
    // while Text("") finds nothing, since NULL does not count as empty.
    const std::vector<Case> cases = {
        {"a quote in the value", {"code", Text("a'b")}, {1}},
        {"a value that would be an expression if parsed", {"code", Text("x' or '1'='1")}, {4}},
        {"an injection that matches nothing", {"code", Text("a' or 'a'='a")}, {}},
        {"exact, not a prefix", {"code", Text("a")}, {}},
        {"Chinese text", {"code", platform::gbk_text(u"病危")}, {5}},
        {"NULL keeps the NULL rows", {"code", Text::null()}, {3}},
        {"a number", {"id", 2.0}, {2}},
        {"a decimal compared as a number", {"money", Text("12.3")}, {1}},
        {"empty text keeps no NULL", {"code", Text("")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.setfilter(c.filter));
        store.filter();
        std::vector<double> ids;
        // Rows are numbered from 1 among those the filter kept. Dereferencing the result is sound
        // here because no row has a NULL id.
        for (long r = 1; r <= store.rowcount(); ++r)
            ids.push_back(*store.getitemnumber(r, "id"));
        EXPECT_EQ(ids, c.ids);
        // Rows that fail the filter are set aside and counted, not dropped: with one row kept,
        // four are counted as filtered out.
        EXPECT_EQ(store.filtered_out_count(), 5 - static_cast<long>(c.ids.size()));
    }
    EXPECT_FALSE(store.setfilter(Filter{"no_such_column", Text("x")}));
    // nullopt takes the filter away, and all five rows must come back without another fill.
    store.setfilter(std::nullopt);
    store.filter();
    EXPECT_EQ(store.rowcount(), 5);

    // The filter in force applies to the next fill too.
    store.setfilter(Filter{"code", Text("ab")});
    // fill returns the number of rows left after the filter, here 1 of 5: "ab" is row 2, and "a'b"
    // does not match it.
    EXPECT_EQ(store.fill(typed_rows), 1);
    EXPECT_EQ(store.getitemnumber(1, "id"), 2.0);
}

// Department codes that differ only in letter case or in blanks: the filter keeps equal ones only.
TEST(DataViewTest, FilterEqualityHeedsLetterCaseAndBlanks)
{
    static const Definition codes{
        .name = "codes",
        .columns = {{"id", "id", ColumnType::decimal, 0}, {"code", "code", ColumnType::char_n, 8}},
    };
    Store store(codes);
    const char* const stored[] = {"ab", "AB", "ab ", " ab", "Ab", "a b"};
    std::vector<std::vector<QVariant>> rows;
    // Ids run from 1 in the order of the stored codes, so an expected id is simply the code's
    // position in that list.
    for (int id = 1; const char* code : stored)
        rows.push_back({id++, QString::fromUtf8(code)});
    ASSERT_EQ(store.fill(rows), 6);
    struct Case {
        const char* value;
        std::vector<double> ids;
    };
    // The last two values match nothing: "aB" is a mix of case that is not stored, and "ab" with
    // two blanks has one more than row 3. A comparison that trimmed or padded the char column
    // would find rows for it.
    const Case cases[] = {
        {"ab", {1}}, {"AB", {2}}, {"ab ", {3}}, {" ab", {4}}, {"Ab", {5}}, {"a b", {6}}, {"aB", {}}, {"ab  ", {}},
    };
    for (const Case& c : cases) {
        // The quotes make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE(std::string("'") + c.value + "'");
        ASSERT_TRUE(store.setfilter(Filter{"code", Text(c.value)}));
        store.filter();
        std::vector<double> ids;
        for (long r = 1; r <= store.rowcount(); ++r)
            ids.push_back(*store.getitemnumber(r, "id"));
        EXPECT_EQ(ids, c.ids);
    }
}

// The recorder checks the order across the two signals, while the spies check how often each came
// and with what argument.
TEST(DataViewTest, FillRaisesRowFocusChangedForRowOneThenRetrieveEnd)
{
    Control control(series());
    Recorder recorder(control);
    QSignalSpy focus(&control, &Control::rowfocuschanged);
    QSignalSpy end(&control, &Control::retrieveend);

    struct Case {
        long rows;
        Events events;
        long current;
    };
    // The cases refill one control in turn, so their order matters: the second starts with row 1
    // already current and must still raise the event, and the last starts from an empty control.
    const std::vector<Case> cases = {
        {3, {"rowfocuschanged(1)", "retrieveend(3)"}, 1},
        {3, {"rowfocuschanged(1)", "retrieveend(3)"}, 1},  // row 1 was current already
        {1, {"rowfocuschanged(1)", "retrieveend(1)"}, 1},
        {0, {"retrieveend(0)"}, 0},
        {2, {"rowfocuschanged(1)", "retrieveend(2)"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Spies add up their signals, so they are cleared before each fill to make the counts
        // below belong to this case.
        focus.clear();
        end.clear();
        EXPECT_EQ(control.fill(series_rows(c.rows)), c.rows);
        EXPECT_EQ(recorder.take(), c.events);
        EXPECT_EQ(control.getrow(), c.current);
        EXPECT_EQ(control.rowcount(), c.rows);
        ASSERT_EQ(end.count(), 1);
        EXPECT_EQ(end.at(0).at(0).value<long>(), c.rows);
        // An empty fill has no row 1 to move to, so only retrieveend comes.
        EXPECT_EQ(focus.count(), c.rows > 0 ? 1 : 0);
    }
}

TEST(DataViewTest, SetRowRaisesOnlyForAnotherValidRow)
{
    Control control(series());
    ASSERT_EQ(control.fill(series_rows(3)), 3);
    // Attached after the fill, so the events of the fill stay out of the list.
    Recorder recorder(control);
    struct Case {
        long row;
        long result;
        Events events;
        long current;
    };
    // Each case starts from the row the one before left current. Setting row 2 again succeeds with
    // 1 but raises nothing; 0, 4 and -1 lie outside rows 1 to 3, return -1 and leave row 2
    // current.
    const std::vector<Case> cases = {
        {2, 1, {"rowfocuschanged(2)"}, 2},
        {2, 1, {}, 2},
        {0, -1, {}, 2},
        {4, -1, {}, 2},
        {-1, -1, {}, 2},
        {3, 1, {"rowfocuschanged(3)"}, 3},
        {1, 1, {"rowfocuschanged(1)"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(control.setrow(c.row), c.result);
        EXPECT_EQ(recorder.take(), c.events);
        EXPECT_EQ(control.getrow(), c.current);
    }
    EXPECT_EQ(control.getitemnumber(control.getrow(), "n"), 1.0);
}

TEST(DataViewTest, HandlersRunNestedBeforeTheCallReturns)
{
    Control control(series());
    Recorder recorder(control);
    // As the record list does: on retrieveend go to the last row.
    QObject::connect(&control, &Control::retrieveend, [&](long n) {
        // The recorder was connected first and Qt calls slots in order of connection, so
        // retrieveend(4) is already in the list when this setrow adds its own event.
        control.setrow(n);
        recorder.events.push_back("setrow returned");
    });
    ASSERT_EQ(control.fill(series_rows(4)), 4);
    recorder.events.push_back("retrieve returned");
    // rowfocuschanged(4) must stand before "setrow returned", and both before "retrieve returned".
    // A queued signal would arrive after the markers and break this order.
    EXPECT_EQ(recorder.take(), (Events{"rowfocuschanged(1)", "retrieveend(4)", "rowfocuschanged(4)", "setrow returned",
                                       "retrieve returned"}));
    EXPECT_EQ(control.getrow(), 4);
}

TEST(DataViewTest, FilterRaisesRowFocusChangedOnlyWhenAnotherRowBecomesFirst)
{
    Control control(series());
    ASSERT_EQ(control.fill(series_rows(3)), 3);
    Recorder recorder(control);

    // Row 1 stays the same row: nothing to tell.
    control.setfilter("n", 1.0);
    control.filter();
    EXPECT_EQ(recorder.take(), Events{});
    EXPECT_EQ(control.getrow(), 1);

    // The current row number stays 1, but the record behind it changes from n 1 to n 2, and that
    // is what raises the event.
    control.setfilter("t", Text("2"));
    control.filter();
    EXPECT_EQ(recorder.take(), Events{"rowfocuschanged(1)"});
    EXPECT_EQ(control.getitemnumber(1, "n"), 2.0);

    // Taken as plain data, this text equals no t, so no rows remain, the current row becomes 0 and
    // no event is raised.
    control.setfilter("t", Text("2' OR '1'='1"));
    control.filter();
    EXPECT_EQ(recorder.take(), Events{});
    EXPECT_EQ(control.rowcount(), 0);
    EXPECT_EQ(control.getrow(), 0);

    EXPECT_EQ(control.setfilter("nothing", Text("1")), -1);
    // Without arguments setfilter clears the filter. Going from no row to row 1 then counts as a
    // change and raises the event.
    control.setfilter();
    control.filter();
    EXPECT_EQ(recorder.take(), Events{"rowfocuschanged(1)"});
    EXPECT_EQ(control.rowcount(), 3);
}

TEST(DataViewTest, TheUsersClicksAndKeysMoveTheCurrentRow)
{
    Control control(series());
    control.resize(400, 300);
    control.show();
    // The window must be shown and laid out before the cell positions used for the clicks mean
    // anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    ASSERT_EQ(control.fill(series_rows(5)), 5);
    Recorder recorder(control);
    QSignalSpy double_clicks(&control, &Control::doubleclicked);
    GridView& grid = *control.grid();
    // Control rows start at 1 and model rows at 0, hence the subtraction. visualRect answers in
    // viewport coordinates, so the clicks go to the viewport, while the keys go to the grid
    // itself.
    const auto centre = [&](int row) { return grid.visualRect(control.model().index(row - 1, 0)).center(); };

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(3));
    EXPECT_EQ(recorder.take(), Events{"rowfocuschanged(3)"});
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(3));
    EXPECT_EQ(recorder.take(), Events{});
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(recorder.take(), Events{"rowfocuschanged(4)"});
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(recorder.take(), (Events{"rowfocuschanged(3)", "rowfocuschanged(2)"}));
    EXPECT_EQ(control.getrow(), 2);

    // A program's setrow and the keys agree on where the current row is.
    control.setrow(5);
    // Drops the event of the setrow above. If the grid's own current cell had stayed on row 2, Up
    // would lead to row 1 instead of row 4.
    recorder.take();
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(recorder.take(), Events{"rowfocuschanged(4)"});

    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(2));
    ASSERT_EQ(double_clicks.count(), 1);
    EXPECT_EQ(double_clicks.at(0).at(2).value<long>(), 2);
    EXPECT_EQ(double_clicks.at(0).at(3).toString(), QStringLiteral("n"));
    // The heading and the empty part of the list count too, with no row.
    QTest::mouseDClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Two pixels above the bottom edge lies below the fifth row, so the click hits no cell. The
    // spy is not cleared, so the count of 3 covers all the double-clicks so far.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, grid.viewport()->height() - 2));
    ASSERT_EQ(double_clicks.count(), 3) << "each double-click raises the event once";
    EXPECT_EQ(double_clicks.at(1).at(2).value<long>(), 0);
    EXPECT_EQ(double_clicks.at(2).at(2).value<long>(), 0);
}

TEST(DataViewTest, SelectionAndTheRowFocusIndicator)
{
    Control control(series());
    ASSERT_EQ(control.fill(series_rows(3)), 3);
    ViewModel& model = control.model();
    // Row 0 stands for all rows in selectrow, both to select and to clear; a row past the last,
    // such as 4 here, is refused with -1.
    control.selectrow(0, true);
    EXPECT_TRUE(control.isselected(1) && control.isselected(2) && control.isselected(3));
    control.selectrow(0, false);
    control.selectrow(2, true);
    EXPECT_FALSE(control.isselected(1));
    EXPECT_TRUE(control.isselected(2));
    EXPECT_EQ(control.selectrow(4, true), -1);
    // Model index 1 is row 2, the selected one. An unselected row gives an invalid value, which
    // leaves the background to the view.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
              QApplication::palette().color(QPalette::Highlight));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());

    // The hand is the decoration of the vertical header section, so it is asked of headerData and
    // not of a cell.
    const auto hand_at = [&](int row) { return !model.headerData(row - 1, Qt::Vertical, Qt::DecorationRole).isNull(); };
    EXPECT_FALSE(hand_at(1));
    control.setrowfocusindicator(RowFocusIndicator::hand);
    EXPECT_TRUE(hand_at(1));
    EXPECT_FALSE(hand_at(2));
    // Moves the hand from row 1 to row 3 while the selection stays on row 2, which shows that the
    // two are kept apart.
    control.setrow(3);
    EXPECT_FALSE(hand_at(1));
    EXPECT_TRUE(hand_at(3));
    // Selection is not the current row.
    EXPECT_TRUE(control.isselected(2));
    EXPECT_FALSE(control.isselected(3));
}

}  // namespace

// Text columns of each alignment, one narrow enough to cut its text, one in 宋体 and coloured.
const Definition& aligned()
{
    // The columns cover default, right and centred alignment, and c also has its own font and
    // colour. Column d is only 120 wide, so that the long text must be cut.
    static const Definition d{
        .name = "aligned",
        .columns = {{"a", "a", ColumnType::char_n, 40},
                    {"b", "b", ColumnType::char_n, 40},
                    {"c", "c", ColumnType::char_n, 40},
                    {"d", "d", ColumnType::char_n, 40}},
        .layout = {.style = Style::grid,
                   .detail_height = 64,
                   .items = {field("a", 0, 300),
                             Item{.name = "b",
                                  .kind = ItemKind::column,
                                  .column = "b",
                                  .geometry = {310, 0, 300, 64},
                                  .align = Align::right},
                             Item{.name = "c",
                                  .kind = ItemKind::column,
                                  .column = "c",
                                  .geometry = {620, 0, 400, 64},
                                  .font = song_ti_font(12),
                                  .color = platform::blue,
                                  .align = Align::center},
                             field("d", 1030, 120)}},
    };
    return d;
}

// Cells drawn from their kept layouts look as the style draws them, pixel for pixel: cut with
// "…", aligned, highlighted, coloured, and again after a value changes.
TEST(DataViewTest, KeptCellLayoutsDrawAsTheStyleDraws)
{
    Control control(aligned());
    control.resize(700, 300);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    const QString long_text = QStringLiteral("急性心肌梗死伴心力衰竭 acute myocardial infarction");
    // The long text falls in d, c and a in turn, and the refill further down puts it in b, so
    // every alignment meets it. The empty value in row 3 is a cell with no text to lay out.
    ASSERT_EQ(control.fill({{QStringLiteral("刘秀英"), QStringLiteral("12.50"), QStringLiteral("病危"), long_text},
                            {QStringLiteral("Wang"), QStringLiteral("3"), long_text, QStringLiteral("ok")},
                            {long_text, {}, QStringLiteral("一级护理"), QStringLiteral("床 12")}}),
              3);
    // Gives the first paint a highlighted row as well as plain ones.
    control.selectrow(2, true);
    GridView& grid = *control.grid();
    auto* kept = dynamic_cast<CellDelegate*>(grid.itemDelegate());
    ASSERT_NE(kept, nullptr);
    QStyledItemDelegate style_only;
    // Grabs the same state twice, once with the control's delegate and once with Qt's plain one as
    // the reference. setItemDelegate takes no ownership, so kept survives the swap; it must be put
    // back before returning, because later paints and counts rely on it.
    const auto drawn_as_the_style = [&] {
        const QImage ours = grid.viewport()->grab().toImage();
        grid.setItemDelegate(&style_only);
        const QImage style = grid.viewport()->grab().toImage();
        grid.setItemDelegate(kept);
        return ours == style;
    };

    EXPECT_TRUE(drawn_as_the_style()) << "the first paint";
    // Three rows of four cells make 12; less the NULL cell and the current cell, 10 are left to
    // keep a layout.
    const qsizetype laid_out = kept->kept_layouts();
    EXPECT_GE(laid_out, 10) << "every painted text cell but the current one keeps its layout";
    EXPECT_TRUE(drawn_as_the_style()) << "a paint from the kept layouts";
    // An unchanged count shows that the second paint reused the layouts and added none.
    EXPECT_EQ(kept->kept_layouts(), laid_out);

    // Row 2 held "ok" in d; a layout kept past this change would still draw the old text and the
    // images would differ.
    control.setitem(2, "d", CellText{u"改了", 2});
    EXPECT_TRUE(drawn_as_the_style()) << "after a value changed";
    // One row loses the highlight and another gains it, so both changes of text colour are
    // compared in one paint.
    control.selectrow(2, false);
    control.selectrow(3, true);
    EXPECT_TRUE(drawn_as_the_style()) << "after the highlight moved";
    ASSERT_EQ(control.fill({{QStringLiteral("刘秀英"), long_text, QStringLiteral("x"), QStringLiteral("y")}}), 1);
    // Read before the next paint, so the zero shows that the fill itself discards the layouts.
    EXPECT_EQ(kept->kept_layouts(), 0) << "a refill starts the layouts afresh";
    EXPECT_TRUE(drawn_as_the_style()) << "after a refill, a text of the rows before among them";
    // One row has four cells, so a higher count would mean that layouts of the earlier rows were
    // still held.
    EXPECT_LE(kept->kept_layouts(), 4);
}
