#pragma once
// The grid presentation: a header row of texts over one line per row, columns placed by the
// definition's x positions and widths, each widened as far as its designed content needs in
// the face actually used (fit.h). A free text too long for its cell ends in "…", the whole of
// it in the cell's tooltip.
//
// A read-only list, moved through by rows: Up/Down, PgUp/PgDn and Home/End (with or without
// Ctrl) move the current row; Left/Right scroll the columns; Tab and Shift+Tab leave the grid
// for the window's next control. No other key moves the current row (typed letters do not
// search the cells; a list that offers type-to-find does it itself).

#include <QTableView>

namespace platform::dataview {

class GridHeader;
class ViewModel;

class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(ViewModel& model, QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;
    // The grid looks the same with and without the focus, but for the current cell's focus
    // frame: only that cell is redrawn (the item view would redraw the whole viewport).
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fit_columns();

    ViewModel& model_;
    GridHeader* header_;
};

}  // namespace platform::dataview
