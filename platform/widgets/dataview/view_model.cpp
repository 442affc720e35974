/*
 * Answers the views' questions about a presentation's rows and columns, and holds the highlight
 * flags and the current row beside it. The constructor picks the columns and their headings once;
 * data() and headerData() then look items up by column, and cell texts, colours and visibility
 * come from the presentation. Row numbers are 1-based towards the presentation and store but
 * 0-based in Qt's indexes, so one is added or taken off at each crossing. Changes to the store's
 * set of rows belong inside reload(), while row_changed() and set_selected() announce smaller
 * changes cell by cell.
 */
#include "platform/widgets/dataview/view_model.h"

#include "platform/core/dataview/store.h"
#include "platform/core/units.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/dataview/fit.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPalette>

namespace platform::dataview {

namespace {

Qt::Alignment alignment(Align align)
{
    return qt_alignment(align);
}

QFont font_of(const Item& item)
{
    return qt_font(item.font);
}

}  // namespace

// columns_ and headers_ keep pointers into the definition's item list, so that list must outlive
// the model and must not be altered or reallocated meanwhile. The two vectors run in parallel, one
// entry per column.
ViewModel::ViewModel(const Presentation& presentation, QObject* parent)
    : QAbstractTableModel(parent), presentation_(presentation)
{
    const auto& items = presentation.store().definition().layout.items;
    for (const Item& item : items)
        if (item.band == Band::detail)
            columns_.push_back(&item);
    // A header text belongs to the field that starts at the same x.
    for (const Item* column : columns_) {
        const Item* header = nullptr;
        // There is no break: where two header texts start at the same x, the later one in the
        // definition wins. A field without a match gets a null entry, which headerData() has to
        // handle.
        for (const Item& item : items)
            if (item.band == Band::header && item.kind == ItemKind::text && item.geometry.x == column->geometry.x)
                header = &item;
        headers_.push_back(header);
    }
}

int ViewModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, so a valid parent gives 0, as Qt expects of a table
    // model.
    return parent.isValid() ? 0 : static_cast<int>(presentation_.store().rowcount());
}

int ViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int ViewModel::item_column(std::string_view item_name) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->name == item_name)
            return static_cast<int>(i);
    return -1;
}

QVariant ViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Item& item = item_at(index.column());
    // Model row 0 is row 1 to the presentation and to selected().
    const long row = index.row() + 1;
    const bool highlighted = selected(row);
    switch (role) {
    case Qt::DisplayRole:
        // A hidden object displays as empty text, while EditRole below still returns its text.
        return presentation_.visible(row, item) ? presentation_.text(row, item) : QString();
    case Qt::EditRole:
        return presentation_.text(row, item);
    case Qt::ForegroundRole:
        // The highlight goes before the row's own colour; text and background switch together so
        // that they stay a readable pair.
        if (highlighted)
            return QBrush(QApplication::palette().color(QPalette::HighlightedText));
        return QBrush(qcolor(presentation_.color(row, item)));
    case Qt::BackgroundRole:
        if (highlighted)
            return QBrush(QApplication::palette().color(QPalette::Highlight));
        if (item.background)
            return QBrush(qcolor(*item.background));
        return {};
    case Qt::FontRole:
        return font_of(item);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(item.align));
    case VisibleRole:
        return presentation_.visible(row, item);
    case ItemNameRole:
        return QString::fromStdString(item.name);
    default:
        return {};
    }
}

QVariant ViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // With current_ at 5 the hand belongs to section 4; with current_ at 0 no section matches.
        // The pixmap is drawn at the first request and kept for later ones.
        if (role == Qt::DecorationRole && indicator_ == RowFocusIndicator::hand && section + 1 == current_) {
            if (hand_.isNull())
                hand_ = pointing_hand_pixmap(y_pixels(48));
            return hand_;
        }
        // The base class would answer with the row's number here.
        if (role == Qt::DisplayRole)
            return QString();
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    const Item* header = header_of(section);
    if (!header)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return header->text;
    case Qt::ForegroundRole:
        return QBrush(qcolor(header->color));
    case Qt::BackgroundRole:
        if (header->background)
            return QBrush(qcolor(*header->background));
        return {};
    case Qt::FontRole:
        return font_of(*header);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(header->align));
    case ItemNameRole:
        return QString::fromStdString(header->name);
    default:
        return {};
    }
}

Qt::ItemFlags ViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (item_at(index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

void ViewModel::reload(bool clear_selection, const std::function<void()>& change)
{
    beginResetModel();
    if (change)
        change();
    const Store& store = presentation_.store();
    // One flag per row of the retrieval, filtered-out rows included: 7 kept and 3 filtered out
    // give 10 flags. When the flags are kept instead, a row that a filter moves from 5 to 2 still
    // finds its own through source_row().
    if (clear_selection)
        selected_.assign(static_cast<std::size_t>(store.rowcount() + store.filtered_out_count()), 0);
    // The row numbers may now stand for other rows, so there is no current row until set_current()
    // is called again.
    current_ = 0;
    endResetModel();
}

// One signal per cell: the views redraw a single cell's rectangle, where any wider range
// would redraw the whole viewport.
void ViewModel::row_changed(long row)
{
    if (row < 1 || row > rowCount())
        return;
    const int r = static_cast<int>(row - 1);
    for (int c = 0; c < columnCount(); ++c)
        emit dataChanged(index(r, c), index(r, c));
}

// The row indicator is drawn by the row margin, which follows current_changed itself: no header
// change, which would have the header measured and laid out again.
void ViewModel::set_current(long row)
{
    current_ = row;
    emit current_changed(row);
}
bool ViewModel::selected(long row) const
{
    const std::size_t source = presentation_.store().source_row(row);
    // Until a first reload() with clear_selection the flags are empty, and every row counts as not
    // selected.
    return source < selected_.size() && selected_[source];
}

void ViewModel::set_selected(long row, bool on)
{
    const Store& store = presentation_.store();
    if (row == 0) {
        // Only the rows whose highlight changes are redrawn.
        for (long r = 1; r <= store.rowcount(); ++r)
            if (const std::size_t s = store.source_row(r); s < selected_.size() && bool(selected_[s]) != on) {
                selected_[s] = on;
                row_changed(r);
            }
        return;
    }
    const std::size_t source = store.source_row(row);
    // A row without a flag is ignored, and one already in the wanted state causes no redraw.
    if (source >= selected_.size() || bool(selected_[source]) == on)
        return;
    selected_[source] = on;
    row_changed(row);
}

void ViewModel::set_indicator(RowFocusIndicator indicator)
{
    indicator_ = indicator;
    // An empty model would otherwise announce the range 0 to -1.
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

}  // namespace platform::dataview
