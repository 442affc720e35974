#pragma once
// The rows of a data view as a Qt item model: one model row per kept row, one model column per
// display object of the detail line. Displayed text, colours, fonts and alignment come from the
// presentation; the model also carries the control's current row (for the row focus indicator)
// and the rows the program has selected (highlighted).

#include "platform/core/dataview/presentation.h"
#include "platform/widgets/dataview/row_indicator.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <functional>
#include <string_view>
#include <vector>

namespace platform::dataview {

class ViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        VisibleRole = Qt::UserRole + 1,  // bool: the object's visibility rule for the row
        ItemNameRole,  // QString: the object's name
    };

    ViewModel(const Presentation& presentation, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Presentation& presentation() const { return presentation_; }
    int item_column(std::string_view item_name) const;  // -1 when absent
    const Item& item_at(int column) const { return *columns_[static_cast<std::size_t>(column)]; }
    const Item* header_of(int column) const { return headers_[static_cast<std::size_t>(column)]; }

    // The store's rows changed: after a retrieval (selection cleared) or a filter (kept).
    // `change` alters the store inside the reset, so views never see a half-changed model.
    void reload(bool clear_selection, const std::function<void()>& change = {});
    // A cell changed (an edit): every cell of the row is redrawn, as rules may depend on it.
    void row_changed(long row);

    long current() const { return current_; }
    void set_current(long row);
    bool selected(long row) const;
    void set_selected(long row, bool on);  // row 0: every row; a row already so is left alone
    void set_indicator(RowFocusIndicator indicator);
    RowFocusIndicator indicator() const { return indicator_; }

signals:
    // The current row changed (the row margin draws the indicator there).
    void current_changed(long row);

private:
    const Presentation& presentation_;
    std::vector<const Item*> columns_;
    std::vector<const Item*> headers_;
    std::vector<char> selected_;  // by source row of the retrieval
    long current_ = 0;
    RowFocusIndicator indicator_ = RowFocusIndicator::off;
    mutable QPixmap hand_;
};

}  // namespace platform::dataview
