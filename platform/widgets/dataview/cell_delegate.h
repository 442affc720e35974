#pragma once
// A grid's cells as the style draws them (a text too long for its cell ends in "…"), with the
// whole text of such a cut cell in its tooltip.
//
// A plain text cell's laid-out text is kept between paints: the style would shape it two or
// three times per paint (to size it, to cut it, to draw it), and a refilled list repaints every
// cell. A layout is found by the cell's text, font, rectangle and alignment, so a changed value
// or a resized column is laid out anew. When the model is reset or its rows change, the layouts
// of the rows before are kept for one more fill only (a list filled again for another patient
// shows many of the same texts) and then dropped.

#include <QHash>
#include <QPointF>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

namespace platform::dataview {

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(const QAbstractItemModel& model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Layouts kept since the model's last reset (for tests).
    qsizetype kept_layouts() const { return kept_.size(); }

    struct Key {
        QString text;
        QFont font;
        QSize size;
        int alignment = 0;
        int elide = 0;
        int direction = 0;
        int margin = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };

private:
    struct Layout {
        QTextLayout laid_out;
        QPointF offset;  // where it is drawn, from the cell's top left
    };

    const Layout& layout_for(const QStyleOptionViewItem& cell, int margin) const;
    void next_generation() const;

    mutable QHash<Key, std::shared_ptr<const Layout>> kept_;
    mutable QHash<Key, std::shared_ptr<const Layout>> previous_;
};

size_t qHash(const CellDelegate::Key& key, size_t seed = 0);

}  // namespace platform::dataview
