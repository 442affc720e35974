#pragma once
// The free-form presentation: the display objects of the current row, each at its own place.
// With no current row it shows nothing. A free text too long for its field ends in "…", the
// whole of it in the field's tooltip.

#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;

namespace platform::dataview {

class ViewModel;

class FreeFormView : public QWidget {
    Q_OBJECT
public:
    FreeFormView(ViewModel& model, QWidget* parent = nullptr);

    // The widget that shows the object of the given model column.
    QWidget* object_widget(int column) const { return widgets_[static_cast<std::size_t>(column)]; }
    // Where the panel takes the focus: its first editable field (nullptr: none).
    QWidget* first_editable() const { return first_editable_; }
    void refresh();

signals:
    // The user finished editing an editable field of the current row.
    void edited(int column, const QString& text);

private:
    // Widens each object to its designed content in its font (fit.h), moving the objects after
    // it on its line where they would overlap.
    void fit_widths();

    ViewModel& model_;
    std::vector<QWidget*> widgets_;  // children; one per model column
    QWidget* first_editable_ = nullptr;
};

}  // namespace platform::dataview
