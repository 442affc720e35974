#pragma once
// The grid presentation: a header row of texts over one line per row, columns placed by the
// definition's x positions and widths.

#include <QTableView>

namespace platform::dataview {

class ViewModel;

class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(ViewModel& model, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform::dataview
