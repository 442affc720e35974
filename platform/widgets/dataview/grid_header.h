#pragma once
// The grid's two margins drawn as the definition lays them out, on the view's background:
// the header row (each header text in its own box: place, background or none, 3D border, font,
// colour, alignment; the text inside the border) and the row-indicator margin at the left
// (the pointing hand at the current row).

#include <QHeaderView>
#include <optional>
#include <vector>

namespace platform::dataview {

class ViewModel;
struct Item;

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(Qt::Orientation orientation, ViewModel& model, QWidget* parent = nullptr);

    // The view asks after every model reset. Measured only where it can matter: a margin whose
    // size across is fixed (the header row's height, the indicator margin's width) is that size;
    // otherwise the header texts are measured once for the same sections, header data and font.
    QSize sizeHint() const override;

    // The heading boxes' widths in pixels, by section, as the grid has fitted them to their
    // texts (until set: the designed widths).
    void set_box_widths(std::vector<int> widths);
    // Where the heading of a section is drawn, border included (empty when it has none).
    QRect heading_box(int section) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The margins do not mark the current cell's column or row: nothing to redraw.
    void currentChanged(const QModelIndex& current, const QModelIndex& old) override;
    void doItemsLayout() override;

private:
    QRect header_box(const Item& item, int section) const;
    void paint_header_box(QPainter& painter, int section) const;
    void paint_header_text(QPainter& painter, int section) const;
    void paint_row_indicator(QPainter& painter, int section) const;
    void update_section(long row);

    ViewModel& model_;
    mutable std::optional<QSize> measured_;  // the texts' measure across; reset when it may change
    std::vector<int> box_widths_;
    long indicated_ = 0;  // the row margin: the row whose indicator was last asked for
    int laid_out_sections_ = 0;  // the header row: its sections at the last full layout
};

}  // namespace platform::dataview
