#include "platform/widgets/dataview/control.h"

#include "platform/core/gbk_literal.h"
#include "platform/core/units.h"
#include "platform/widgets/dataview/free_form_view.h"
#include "platform/widgets/dataview/grid_view.h"
#include "platform/widgets/dataview/view_model.h"
#include "platform/widgets/edge_3d.h"
#include "platform/widgets/message_box.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::dataview {

Control::Control(const Definition& definition, QWidget* parent)
    : QFrame(parent), store_(definition), presentation_(store_), model_(new ViewModel(presentation_, this))
{
    // Sunk into the window as an edit box is: the style's own panel would be a flat line.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(edge_3d_width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (definition.layout.style == Style::grid) {
        grid_ = new GridView(*model_, this);
        layout->addWidget(grid_);
        connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current, const QModelIndex&) { user_moved(current); });
        grid_->viewport()->installEventFilter(this);
        // A click on a heading or the row margin lands on the header's own viewport.
        grid_->horizontalHeader()->installEventFilter(this);
        grid_->horizontalHeader()->viewport()->installEventFilter(this);
        grid_->verticalHeader()->viewport()->installEventFilter(this);
    } else {
        free_ = new FreeFormView(*model_, this);
        layout->addWidget(free_);
        // The sunken edge and the panel's own fill cover the control whole: a field that changes
        // is redrawn on the panel alone, never on what lies beneath the control (a group box).
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(free_, &FreeFormView::edited, this, &Control::edited);
        free_->installEventFilter(this);
    }
    // No focus proxy: the window's Tab order names focus_widget() itself, and a proxy would put
    // the control in the order a second time, where it was made.

    for (const Item& item : definition.layout.items)
        if (item.dropdown && item.dropdown->child)
            children_.push_back(Child{&item, std::make_unique<Store>(item.dropdown->child()), false});
}

// The presenter and the model read the store and the presentation, which are members and so
// die before the QObject children would: the children go first.
Control::~Control()
{
    // Presenters were built on the model, so they go before it. Only one of the two exists, and
    // deleting the null one does nothing.
    delete grid_;
    delete free_;
    delete model_;
}

QWidget& Control::presenter() const
{
    if (grid_)
        return *grid_;
    return *free_;
}

long Control::settransobject(Transaction& transaction)
{
    // Lists fetched through another transaction are fetched again at the next retrieve(); binding
    // the same one again keeps them.
    if (transaction_ != &transaction)
        for (Child& child : children_)
            child.retrieved = false;
    transaction_ = &transaction;
    return 1;
}

void Control::show_database_error() const
{
    // The platform's default reporting of a failed fill: the database's own text. A database
    // out of reach is told once for the whole action, by the transaction.
    if (transaction_->outage() != Outage::none)
        return;
    message_box(gbk_text(u"数据库错误"), transaction_->SQLErrText, MessageIcon::stop);
}

void Control::retrieve_children()
{
    for (Child& child : children_) {
        if (child.retrieved)
            continue;
        // A child that fails stays unretrieved, so the next retrieve() tries it again, and the
        // remaining children are still fetched now.
        if (child.store->retrieve(*transaction_) < 0) {
            show_database_error();
            continue;
        }
        child.retrieved = true;
        presentation_.set_lookup(*child.item, Lookup(*child.store, *child.item->dropdown));
    }
}

long Control::retrieve(const std::vector<SqlArg>& arguments)
{
    if (!transaction_)
        return -1;
    // Lookups are set before the rows arrive. A failed child does not stop the rows from being
    // retrieved.
    retrieve_children();
    return filled_by([&] { return store_.retrieve(*transaction_, arguments); });
}

long Control::fill(const std::vector<std::vector<QVariant>>& rows)
{
    return filled_by([&] { return store_.fill(rows); });
}

long Control::filled_by(const std::function<long()>& fill)
{
    long rows = -1;
    {
        // A free-form panel shows the row current after the fill, once: not emptied in between.
        const FreeFormView::Hold shown_once(free_);
        model_->reload(true, [&] { rows = fill(); });
        if (rows >= 1)
            model_->set_current(1);
    }
    sync_view_current();
    if (rows < 0) {
        show_database_error();
        return -1;
    }
    if (rows >= 1)
        emit rowfocuschanged(1);
    emit retrieveend(rows);
    return rows;
}

long Control::reset()
{
    model_->reload(true, [&] { store_.reset(); });
    sync_view_current();
    return 1;
}

long Control::getrow() const
{
    return model_->current();
}

void Control::make_current(long row)
{
    // Model and grid are both moved before the signal, so a handler that calls getrow() already
    // gets the new row.
    model_->set_current(row);
    sync_view_current();
    emit rowfocuschanged(row);
}

// Keeps the grid's own current index (used by the keys) on the control's current row.
void Control::sync_view_current()
{
    if (!grid_)
        return;
    // Moving the grid's index raises currentChanged, which leads to user_moved(); the flag marks
    // the move as the control's own, not the user's.
    syncing_ = true;
    const long row = model_->current();
    if (row >= 1 && model_->columnCount() > 0) {
        // Keeps the column the user was in; with no current index the column is -1, which becomes
        // 0.
        const int column = std::max(0, grid_->currentIndex().column());
        // NoUpdate moves the current index without altering the selection. Row 3 of the control is
        // index row 2 here.
        grid_->selectionModel()->setCurrentIndex(model_->index(static_cast<int>(row - 1), column),
                                                 QItemSelectionModel::NoUpdate);
    } else {
        grid_->selectionModel()->clearCurrentIndex();
    }
    syncing_ = false;
}

void Control::user_moved(const QModelIndex& current)
{
    if (syncing_ || !current.isValid())
        return;
    const long row = current.row() + 1;
    // A move sideways within a row changes the index but not the row, so it raises no event.
    if (row != model_->current())
        make_current(row);
}

long Control::setrow(long row)
{
    // With no rows this refuses every number, as rowcount() is 0.
    if (row < 1 || row > rowcount())
        return -1;
    if (row != model_->current())
        make_current(row);
    return 1;
}

long Control::scrolltorow(long row)
{
    if (row < 1 || row > rowcount())
        return -1;
    // Scrolling leaves the current row alone; a free-form panel has nothing to scroll and still
    // reports 1.
    if (grid_)
        grid_->scrollTo(model_->index(static_cast<int>(row - 1), 0));
    return 1;
}

long Control::selectrow(long row, bool select)
{
    if (row < 0 || row > rowcount())
        return -1;
    model_->set_selected(row, select);
    return 1;
}

bool Control::isselected(long row) const
{
    return model_->selected(row);
}

// Painting waits for the event loop: changes made with redraw off and on again within one handler
// reach the screen together, each changed cell alone. Only when the loop turns while redraw is
// off are the presenter's updates held; it is then redrawn whole once redraw is back on.
long Control::setredraw(bool redraw)
{
    redraw_ = redraw;
    if (!redraw)
        QTimer::singleShot(0, this, [this] {
            if (!redraw_)
                presenter().setUpdatesEnabled(false);
        });
    else if (!presenter().updatesEnabled())
        presenter().setUpdatesEnabled(true);
    return 1;
}

QWidget* Control::focus_widget() const
{
    if (grid_)
        return grid_;
    return free_->first_editable();
}

long Control::setfocus()
{
    // A panel without an editable field gives no target; the focus then stays where it was and the
    // result is still 1.
    if (QWidget* target = focus_widget())
        target->setFocus(Qt::OtherFocusReason);
    return 1;
}

long Control::setfilter(std::string_view column, FilterValue value)
{
    return store_.setfilter(Filter{std::string(column), std::move(value)}) ? 1 : -1;
}

long Control::setfilter()
{
    store_.setfilter(std::nullopt);
    return 1;
}

long Control::filter()
{
    const long before = model_->current();
    // Row numbers change with the filter, so the current row is remembered by its source row,
    // taken before the reload. The largest size_t stands for no current row.
    const std::size_t was = before >= 1 ? store_.source_row(before) : static_cast<std::size_t>(-1);
    model_->reload(false, [&] { store_.filter(); });
    sync_view_current();
    if (rowcount() >= 1) {
        if (store_.source_row(1) != was) {
            make_current(1);
        } else {
            // The same record is still current but its number may differ: if row 3 was current and
            // is now first, it becomes row 1 without an event.
            model_->set_current(1);
            sync_view_current();
        }
    }
    return 1;
}

long Control::setrowfocusindicator(RowFocusIndicator indicator)
{
    // Set again at every row change of a list: only a change needs its margin redrawn.
    if (model_->indicator() == indicator &&
        (!grid_ || grid_->verticalHeader()->isVisibleTo(grid_) == (indicator == RowFocusIndicator::hand)))
        return 1;
    model_->set_indicator(indicator);
    if (grid_) {
        QHeaderView* rows = grid_->verticalHeader();
        rows->setVisible(indicator == RowFocusIndicator::hand);
        rows->setFixedWidth(x_pixels(96));
    }
    return 1;
}

void Control::setscrollbars(bool horizontal, bool vertical)
{
    // A free-form panel ignores the call.
    if (!grid_)
        return;
    grid_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

const Store* Control::child(std::string_view item_name) const
{
    // A child is returned whether or not it has been retrieved yet.
    for (const Child& child : children_)
        if (child.item->name == item_name)
            return child.store.get();
    return nullptr;
}

void Control::edited(int column, const QString& text)
{
    // The panel reports only a column, so the edit goes to the model's current row.
    const long row = model_->current();
    const Item& item = model_->item_at(column);
    const int index = definition().column_index(item.column);
    if (row < 1 || index < 0)
        return;
    const Column& c = definition().columns[static_cast<std::size_t>(index)];
    // Stays a default Cell when the field is emptied or a number does not parse, and that is what
    // is then stored: "12a" in a number column replaces the old value too.
    Cell value;
    if (!text.isEmpty()) {
        switch (c.type) {
        case ColumnType::char_n:
            value = CellText{reinterpret_cast<const char16_t*>(text.utf16()), text.size()};  // the store keeps a copy
            break;
        case ColumnType::decimal:
            if (auto d = Decimal::parse(text, c.size))
                value = *d;
            break;
        case ColumnType::number: {
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (ok)
                value = v;
            break;
        }
        case ColumnType::datetime:
            value = QDateTime::fromString(text, Qt::ISODate);
            break;
        }
    }
    setitem(row, item.column, std::move(value));
}

long Control::setitem(long row, std::string_view column, Cell value)
{
    if (!store_.set_cell(row, column, std::move(value)))
        return -1;
    // Announces the one row instead of a reload, so the current row stays and no signal of the
    // control is raised.
    model_->row_changed(row);
    return 1;
}

void Control::paintEvent(QPaintEvent* event)
{
    if (frameShape() != QFrame::Panel || frameShadow() != QFrame::Sunken) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    draw_3d_edge(painter, rect(), Edge3d::lowered);
}

bool Control::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is relative to the watched widget, which is what indexAt() and
        // logicalIndexAt() expect from their own viewport.
        const QPoint at = mouse->position().toPoint();
        long row = 0;
        QString name;
        if (grid_ && watched == grid_->viewport()) {
            const QModelIndex index = grid_->indexAt(at);
            if (index.isValid()) {
                row = index.row() + 1;
                name = QString::fromStdString(model_->item_at(index.column()).name);
            }
        } else if (grid_ && watched == grid_->verticalHeader()->viewport()) {
            const int section = grid_->verticalHeader()->logicalIndexAt(at);
            // Below the last row the section is -1, which gives row 0; section 4 is row 5.
            row = section >= 0 ? section + 1 : 0;
        } else if (grid_ &&
                   (watched == grid_->horizontalHeader() || watched == grid_->horizontalHeader()->viewport())) {
            const int section = grid_->horizontalHeader()->logicalIndexAt(at);
            // A click on a heading keeps row 0, and the name stays empty where the section has no
            // header item.
            if (section >= 0)
                if (const Item* header = model_->header_of(section))
                    name = QString::fromStdString(header->name);
        } else if (free_ && watched == free_) {
            // The panel reports the current row, or 0 without one, and leaves the name empty.
            row = model_->current();
        }
        // Handlers get one coordinate system whichever widget was hit, so the position is mapped
        // to the control before its conversion to layout units.
        const QPoint in_control = static_cast<QWidget*>(watched)->mapTo(this, at);
        emit doubleclicked(x_units(in_control.x()), y_units(in_control.y()), row, name);
    }
    // The double click is only observed: it goes on to the base class, so the grid or header still
    // gets it.
    return QFrame::eventFilter(watched, event);
}

}  // namespace platform::dataview
