#pragma once
// The data view control: a widget that shows a store as a grid or a free-form panel, with the
// operations the windows call and the events they handle.
//
// Events are synchronous (direct connections): a handler that makes another row current sees
// the nested rowfocuschanged run before its own call returns.
//
//   call or action                           current row afterwards   events, in order
//   retrieve() returning n >= 1 rows         1                        rowfocuschanged(1) (even if
//                                                                     row 1 was current), then
//                                                                     retrieveend(n)
//   retrieve() returning no rows             0                        retrieveend(0)
//   retrieve() failing (database error)      0                        none; a message box shows
//                                                                     the database's text (not for
//                                                                     an outage: the transaction
//                                                                     tells it), -1
//   reset()                                  0                        none
//   setrow(r), 1 <= r <= rowcount, r != cur  r                        rowfocuschanged(r)
//   setrow(r), r = cur, 0 or out of range    unchanged                none (0 / out of range: -1)
//   the user clicks a row, moves with keys   that row                 rowfocuschanged(row) if changed
//   filter()                                 1 if rows remain, else 0 rowfocuschanged(1) when the
//                                                                     row now first is not the row
//                                                                     that was current; else none
//
// The filter rule keeps a window that follows the current row (patient list → details) showing
// the row that is really current once a filter has removed the row it showed.

#include "platform/core/dataview/definition.h"
#include "platform/core/dataview/filter.h"
#include "platform/core/dataview/presentation.h"
#include "platform/core/dataview/store.h"
#include "platform/core/transaction.h"
#include "platform/widgets/dataview/row_indicator.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::dataview {

class ViewModel;
class GridView;
class FreeFormView;

class Control : public QFrame {
    Q_OBJECT
public:
    // The definition must outlive the control (the views' definitions are static).
    explicit Control(const Definition& definition, QWidget* parent = nullptr);
    ~Control() override;

    const Definition& definition() const { return store_.definition(); }

    // Binds the control (and its drop-down children) to a transaction it does not own.
    long settransobject(Transaction& transaction);
    // Fills the drop-down children (once per transaction), then the rows, with the arguments in
    // the definition's order (an absent value, text or number, as Text::null()). Returns the rows
    // kept by the filter in force, -1 on failure.
    long retrieve(const std::vector<SqlArg>& arguments = {});
    // The same with rows held in memory instead of the database's (Store::fill), with the same
    // events; the drop-down children are left as they are.
    long fill(const std::vector<std::vector<QVariant>>& rows);
    // Drops every row (the filter stays set): no current row, no events.
    long reset();

    long rowcount() const { return store_.rowcount(); }
    long getrow() const;
    long setrow(long row);
    long scrolltorow(long row);
    long selectrow(long row, bool select);  // row 0: every row
    bool isselected(long row) const;
    long setredraw(bool redraw);
    bool redraw() const { return redraw_; }
    long setfocus();

    // The filter compares one column with one value (see filter.h); setfilter() clears it.
    // Takes effect at filter() and at every later retrieve(). -1 for an unknown column.
    long setfilter(std::string_view column, FilterValue value);
    long setfilter();
    long filter();

    Text getitemstring(long row, std::string_view column) const { return store_.getitemstring(row, column); }
    std::optional<double> getitemnumber(long row, std::string_view column) const
    {
        return store_.getitemnumber(row, column);
    }

    // Replaces a cell of a row (a column of the view, of the type of its column): -1 for an
    // unknown column or a row out of range.
    long setitem(long row, std::string_view column, Cell value);

    long setrowfocusindicator(RowFocusIndicator indicator);
    void setscrollbars(bool horizontal, bool vertical);

    const Store& store() const { return store_; }
    const Presentation& presentation() const { return presentation_; }
    ViewModel& model() const { return *model_; }
    // The grid (a QTableView) or the free-form panel.
    QWidget& presenter() const;
    // The widget that takes the keys: the grid, or a free-form panel's first editable field
    // (nullptr when it has none).
    QWidget* focus_widget() const;
    GridView* grid() const { return grid_; }
    FreeFormView* free_form() const { return free_; }
    // The drop-down child retrieved for the named item, or nullptr.
    const Store* child(std::string_view item_name) const;

signals:
    void rowfocuschanged(long currentrow);
    void retrieveend(long rowcount);
    // Anywhere on the control: the position in layout units, the row under the pointer (0 when
    // none) and the name of the item there (Item::name; "" when none).
    void doubleclicked(int xpos, int ypos, long row, const QString& item_name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A sunken panel (the default) is drawn as a 3D lowered edge; any other frame as the style's.
    void paintEvent(QPaintEvent* event) override;

private:
    struct Child {
        const Item* item;
        std::unique_ptr<Store> store;
        bool retrieved = false;
    };

    void make_current(long row);
    void sync_view_current();
    void user_moved(const QModelIndex& current);
    void retrieve_children();
    // Fills the store by `fill` (rows kept, -1 on a database error) and raises the events.
    long filled_by(const std::function<long()>& fill);
    void edited(int column, const QString& text);
    void show_database_error() const;

    Store store_;
    Presentation presentation_;
    ViewModel* model_;
    GridView* grid_ = nullptr;
    FreeFormView* free_ = nullptr;
    Transaction* transaction_ = nullptr;  // not owned: the application's sqlca
    std::vector<Child> children_;
    bool syncing_ = false;
    bool redraw_ = true;
};

}  // namespace platform::dataview
