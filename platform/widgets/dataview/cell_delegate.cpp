/*
 * Answers tooltip requests on grid cells by measuring the text against the cell's width; other
 * help events go to the base delegate.
 */
#include "platform/widgets/dataview/cell_delegate.h"

#include "platform/widgets/dataview/fit.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace platform::dataview {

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
