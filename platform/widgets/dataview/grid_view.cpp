#include "platform/widgets/dataview/grid_view.h"

#include "platform/core/dataview/store.h"
#include "platform/core/units.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/dataview/cell_delegate.h"
#include "platform/widgets/dataview/fit.h"
#include "platform/widgets/dataview/grid_header.h"
#include "platform/widgets/dataview/view_model.h"
#include "platform/widgets/edge_3d.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

namespace platform::dataview {

GridView::GridView(ViewModel& model, QWidget* parent) : QTableView(parent), model_(model)
{
    header_ = new GridHeader(Qt::Horizontal, model, this);
    setHorizontalHeader(header_);
    setVerticalHeader(new GridHeader(Qt::Vertical, model, this));
    setModel(&model);
    const Layout& p = model.presentation().store().definition().layout;

    // The program, not the user, decides which rows are highlighted (selectrow); the user's
    // clicks and keys only move the current row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setItemDelegate(new CellDelegate(model, this));
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // The corner above the row-indicator margin is the view's background, as the margins are.
    setCornerButtonEnabled(false);
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, qcolor(p.background));
    palette.setColor(QPalette::Window, qcolor(p.background));
    setPalette(palette);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
    if (p.header_height > 0)
        header->setFixedHeight(y_pixels(p.header_height));
    else
        header->hide();

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(std::max(1, y_pixels(p.detail_height)));
    rows->setHighlightSections(false);
    rows->setSectionsClickable(false);
    rows->hide();

    fit_columns();
}

void GridView::fit_columns()
{
    const Definition& definition = model_.presentation().store().definition();
    // A cell's text keeps the margin on either side and the grid line to its right.
    const int margin = cell_text_margin(this);
    const int line = showGrid() ? 1 : 0;
    const int columns = model_.columnCount();
    std::vector<int> boxes(static_cast<std::size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const Item& field = model_.item_at(c);
        const Geometry& g = field.geometry;
        // A field grows to show its designed content whole, its heading to hold its text
        // inside the border; both by the same pixels, and the columns after it move along.
        int grow = 0;
        if (const int text = designed_text_width(definition, field))
            grow = std::max(0, text + 2 * margin + line - x_pixels(g.width));
        int box = 0;
        if (const Item* heading = model_.header_of(c)) {
            box = x_pixels(heading->geometry.width);
            const int inset = heading->border == Border::none ? 1 : edge_3d_width + 1;
            grow = std::max(grow, designed_text_width(definition, *heading) + 2 * inset - box);
        }
        // Each column reaches to where the next field starts, so the gaps of the layout stay.
        int width = x_pixels(g.width);
        if (c + 1 < columns) {
            const Geometry& next = model_.item_at(c + 1).geometry;
            if (next.x > g.x)
                width = x_pixels(next.x) - x_pixels(g.x);
        }
        setColumnWidth(c, std::max(1, width + grow));
        boxes[static_cast<std::size_t>(c)] = box + grow;
    }
    header_->set_box_widths(std::move(boxes));
}

void GridView::changeEvent(QEvent* event)
{
    // Another style draws cells with other margins: the columns are measured again.
    if (event->type() == QEvent::StyleChange)
        fit_columns();
    QTableView::changeEvent(event);
}

void GridView::focusInEvent(QFocusEvent*)
{
    const QModelIndex current = currentIndex();
    setAttribute(Qt::WA_InputMethodEnabled, current.isValid() && (current.flags() & Qt::ItemIsEditable));
    if (current.isValid())
        update(current);
}

void GridView::focusOutEvent(QFocusEvent*)
{
    if (const QModelIndex current = currentIndex(); current.isValid())
        update(current);
}

void GridView::keyboardSearch(const QString&)
{
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int column = std::max(0, current.column());
    switch (action) {
    case MoveLeft:
    case MoveRight:
        horizontalScrollBar()->triggerAction(action == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                                : QAbstractSlider::SliderSingleStepAdd);
        return current;
    case MoveHome:
        return model()->rowCount() > 0 ? model()->index(0, column) : current;
    case MoveEnd:
        return model()->rowCount() > 0 ? model()->index(model()->rowCount() - 1, column) : current;
    case MoveNext:
    case MovePrevious:
        return current;
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->inherits("QAbstractButton") && watched->parent() == this) {
        auto* corner = static_cast<QWidget*>(watched);
        QPainter(corner).fillRect(corner->rect(), palette().color(QPalette::Window));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace platform::dataview
