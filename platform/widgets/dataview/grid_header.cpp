/*
 * Paints both headers of a grid by itself: the column headings as boxes and texts from the
 * definition's items, and the row margin with the picture the model supplies for a row. Section
 * positions and sizes still come from QHeaderView, while the widths of the heading boxes can be
 * set from outside. Two caches save work on a refill: measured_ keeps the column header's height
 * until its sections, texts, font or style change, and laid_out_sections_ lets an unchanged header
 * row skip the full layout.
 */
#include "platform/widgets/dataview/grid_header.h"

#include "platform/core/dataview/store.h"
#include "platform/core/units.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/dataview/view_model.h"
#include "platform/widgets/edge_3d.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

namespace platform::dataview {

GridHeader::GridHeader(Qt::Orientation orientation, ViewModel& model, QWidget* parent)
    : QHeaderView(orientation, parent), model_(model)
{
    // Another set of columns, or other header texts, fonts or alignment: measured again.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        if (this->orientation() == Qt::Horizontal)
            measured_.reset();
    });
    connect(&model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation changed, int, int) {
        if (changed == this->orientation())
            measured_.reset();
    });
    // The row margin redraws the row the hand left and the row it points at, nothing else.
    if (orientation == Qt::Vertical)
        connect(&model_, &ViewModel::current_changed, this, [this](long row) {
            // The old row must be redrawn before indicated_ is overwritten, or its picture would
            // stay on the screen. Row 0, no current row, is passed over by update_section.
            update_section(indicated_);
            indicated_ = row;
            update_section(row);
        });
}

void GridHeader::update_section(long row)
{
    // Rows count from 1, sections from 0; the test below turns away row 0 and rows beyond the last
    // section.
    const int section = static_cast<int>(row - 1);
    if (row < 1 || section >= count() || isSectionHidden(section))
        return;
    viewport()->update(0, sectionViewportPosition(section), viewport()->width(), sectionSize(section));
}

QSize GridHeader::sizeHint() const
{
    const bool horizontal = orientation() == Qt::Horizontal;
    // Equal minimum and maximum mean the size across the header is fixed, so nothing needs
    // measuring.
    if (horizontal ? minimumHeight() == maximumHeight() : minimumWidth() == maximumWidth())
        return horizontal ? QSize(length(), minimumHeight()) : QSize(minimumWidth(), length());
    if (!horizontal)
        return QHeaderView::sizeHint();  // the row margin's measure follows its rows
    if (!measured_)
        measured_ = QHeaderView::sizeHint();
    // Only the height is cached; the length is read each time, as it changes with the section
    // widths.
    return QSize(length(), measured_->height());
}

void GridHeader::changeEvent(QEvent* event)
{
    // Cleared before the base class handles the event, so that a size hint asked for during it is
    // measured afresh.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measured_.reset();
    QHeaderView::changeEvent(event);
}

// Left empty on purpose of the painting: nothing drawn here depends on the view's current index,
// and the row margin follows the model's current_changed instead.
void GridHeader::currentChanged(const QModelIndex&, const QModelIndex&)
{
}

// The header row shows the definition's texts, not the rows: while its sections stay what they
// were, a refill of the rows lays it out again without redrawing it.
void GridHeader::doItemsLayout()
{
    // The first layout takes the full path, as laid_out_sections_ is not yet above 0. Later both
    // the header's own count and the model's column count must match it, so a change in either one
    // leads to a full layout.
    if (orientation() == Qt::Horizontal && laid_out_sections_ > 0 && count() == laid_out_sections_ &&
        model_.columnCount() == laid_out_sections_) {
        updateGeometries();
        return;
    }
    QHeaderView::doItemsLayout();
    laid_out_sections_ = count();
}

void GridHeader::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), qcolor(model_.presentation().store().definition().layout.background));
    // Boxes first, then the texts, so that a text running past its box stays whole.
    for (const bool texts : {false, true})
        for (int section = 0; section < count(); ++section) {
            // Both passes skip hidden sections; the row margin has no boxes and draws in the
            // second pass alone.
            if (isSectionHidden(section))
                continue;
            if (orientation() == Qt::Vertical) {
                if (texts)
                    paint_row_indicator(painter, section);
            } else if (texts) {
                paint_header_text(painter, section);
            } else {
                paint_header_box(painter, section);
            }
        }
}

void GridHeader::set_box_widths(std::vector<int> widths)
{
    box_widths_ = std::move(widths);
    // The widths go by section index, and any box may have changed, so the whole header is
    // redrawn.
    viewport()->update();
}

QRect GridHeader::heading_box(int section) const
{
    const Item* item = model_.header_of(section);
    return item ? header_box(*item, section) : QRect();
}

QRect GridHeader::header_box(const Item& item, int section) const
{
    const auto fitted = static_cast<std::size_t>(section);
    // A section beyond the widths set falls back to its designed width: with two widths set,
    // section 2 uses its item's own. Before set_box_widths is called, that holds for each section.
    const int width = fitted < box_widths_.size() ? box_widths_[fitted] : x_pixels(item.geometry.width);
    return QRect(sectionViewportPosition(section), y_pixels(item.geometry.y), width, y_pixels(item.geometry.height));
}

void GridHeader::paint_header_box(QPainter& painter, int section) const
{
    const Item* item = model_.header_of(section);
    if (!item)
        return;
    const QRect box = header_box(*item, section);
    // Filled before the edge is drawn, which would otherwise be painted over.
    if (item->background)
        painter.fillRect(box, qcolor(*item->background));
    if (item->border != Border::none)
        draw_3d_edge(painter, box, item->border == Border::raised3d ? Edge3d::raised : Edge3d::lowered);
}

void GridHeader::paint_header_text(QPainter& painter, int section) const
{
    const Item* item = model_.header_of(section);
    if (!item)
        return;
    const QRect box = header_box(*item, section);
    // Inside the border, in the box the grid has made wide enough for it.
    const int inset = item->border == Border::none ? 1 : edge_3d_width + 1;
    // One painter serves the whole header, so font and pen are put back before the next section.
    painter.save();
    painter.setFont(model_.headerData(section, Qt::Horizontal, Qt::FontRole).value<QFont>());
    painter.setPen(qcolor(item->color));
    const auto align = model_.headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    painter.drawText(box.adjusted(inset, 0, -inset, 0), static_cast<int>(align) | Qt::TextSingleLine, item->text);
    painter.restore();
}

void GridHeader::paint_row_indicator(QPainter& painter, int section) const
{
    const QVariant hand = model_.headerData(section, Qt::Vertical, Qt::DecorationRole);
    // A section for which the model gives no picture stays blank.
    if (!hand.canConvert<QPixmap>())
        return;
    const QPixmap pixmap = hand.value<QPixmap>();
    if (pixmap.isNull())
        return;
    const int top = sectionViewportPosition(section);
    // Centred in the row's height: a picture 16 high in a row of 20 starts 2 pixels below the
    // row's top.
    painter.drawPixmap(0, top + (sectionSize(section) - pixmap.height()) / 2, pixmap);
}

}  // namespace platform::dataview
