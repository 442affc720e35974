#pragma once
// A grid's cells as the style draws them (a text too long for its cell ends in "…"), with the
// whole text of such a cut cell in its tooltip.

#include <QStyledItemDelegate>

namespace platform::dataview {

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace platform::dataview
