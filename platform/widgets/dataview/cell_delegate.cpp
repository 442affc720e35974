#include "platform/widgets/dataview/cell_delegate.h"

#include "platform/widgets/dataview/fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace platform::dataview {

namespace {

// A cell the style would draw as one line of text on its panel: no check box, no icon, no
// wrapping, no focus frame. Other cells are left to the style whole.
bool plain_text(const QStyleOptionViewItem& cell)
{
    using F = QStyleOptionViewItem::ViewItemFeature;
    return !cell.text.isEmpty() && !(cell.features & (F::WrapText | F::HasCheckIndicator | F::HasDecoration)) &&
           !(cell.state & (QStyle::State_HasFocus | QStyle::State_Editing)) && !cell.text.contains(QChar('\n')) &&
           !cell.text.contains(QChar::LineSeparator);
}

// One line laid out in `width` pixels; its natural width.
qreal lay_out_line(QTextLayout& layout, int width)
{
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal natural = 0;
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        natural = line.naturalTextWidth();
    }
    layout.endLayout();
    return natural;
}

}  // namespace

// A list shows a few thousand texts at most; past that the oldest generation goes.
constexpr qsizetype most_kept = 4096;

size_t qHash(const CellDelegate::Key& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.font, key.size.width(), key.size.height(), key.alignment, key.elide,
                      key.direction, key.margin);
}

CellDelegate::CellDelegate(const QAbstractItemModel& model, QObject* parent) : QStyledItemDelegate(parent)
{
    const auto rows_changed = [this] { next_generation(); };
    connect(&model, &QAbstractItemModel::modelReset, this, rows_changed);
    connect(&model, &QAbstractItemModel::layoutChanged, this, rows_changed);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, rows_changed);
    connect(&model, &QAbstractItemModel::rowsMoved, this, rows_changed);
    connect(&model, &QAbstractItemModel::columnsRemoved, this, rows_changed);
}

void CellDelegate::next_generation() const
{
    previous_ = std::exchange(kept_, {});
}

const CellDelegate::Layout& CellDelegate::layout_for(const QStyleOptionViewItem& cell, int margin) const
{
    Key key{cell.text,
            cell.font,
            cell.rect.size(),
            static_cast<int>(cell.displayAlignment),
            static_cast<int>(cell.textElideMode),
            static_cast<int>(cell.direction),
            margin};
    if (const auto found = kept_.constFind(key); found != kept_.cend())
        return **found;
    if (kept_.size() >= most_kept)
        next_generation();
    if (const auto found = previous_.constFind(key); found != previous_.cend())
        return **kept_.insert(std::move(key), *found);

    // As the style draws an item's text: in the cell less the margin either side, cut to its
    // room with the elide mode, the line placed by the vertical alignment.
    const QRect room = QRect(QPoint(0, 0), cell.rect.size()).adjusted(margin, 0, -margin, 0);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(cell.direction);
    option.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));

    auto layout = std::make_shared<Layout>();
    layout->laid_out.setText(cell.text);
    layout->laid_out.setFont(cell.font);
    layout->laid_out.setTextOption(option);
    const qreal natural = lay_out_line(layout->laid_out, room.width());
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                             layout->laid_out.boundingRect().size().toSize(), room);
    if (natural > room.width()) {
        layout->laid_out.setText(QFontMetrics(cell.font).elidedText(cell.text, cell.textElideMode, room.width()));
        lay_out_line(layout->laid_out, room.width());
    }
    layout->offset = QPointF(room.x(), placed.top());
    return **kept_.insert(std::move(key), std::move(layout));
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (!plain_text(cell)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const Layout& text = layout_for(cell, cell_text_margin(widget));

    // The panel (background, highlight) as the style draws it, then the kept text in the pen the
    // style would take.
    QStyleOptionViewItem panel(cell);
    panel.text.clear();
    panel.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setPen(
        cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    text.laid_out.draw(painter, QPointF(cell.rect.topLeft()) + text.offset);
    painter->restore();
}

bool CellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // The margin is taken off both sides: a 100-pixel cell with a margin of 3 leaves 94.
    const int room = cell.rect.width() - 2 * cell_text_margin(view);
    if (cell.text.isEmpty() || fits(cell.text, cell.font, room)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), cell.text, view->viewport(), cell.rect);
    return true;
}

}  // namespace platform::dataview
