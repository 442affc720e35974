#pragma once
// The free-form presentation: the display objects of the current row, each at its own place.
// With no current row it shows nothing. A free text too long for its field ends in "…", the
// whole of it in the field's tooltip.

#include <QColor>
#include <QFont>
#include <QString>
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
    // Shows the current row. Only what differs from what an object shows is set on it, so an
    // object whose value, colour, font and visibility stay as they were is not redrawn.
    void refresh();

    // While held (a fill under way) the panel is left as it is; at the end it shows the row then
    // current. A null view holds nothing.
    class Hold {
    public:
        explicit Hold(FreeFormView* view);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        FreeFormView* view_;
    };

signals:
    // The user finished editing an editable field of the current row.
    void edited(int column, const QString& text);

private:
    // Widens each object to its designed content in its font (fit.h), moving the objects after
    // it on its line where they would overlap.
    void fit_widths();
    // Each field named X takes its caption, the text X_t, as its accessible name (an edit box)
    // or description (a field showing a value, read by its value), so a screen reader names it
    // as the eye does; it is the caption's buddy.
    void name_fields_by_their_captions();
    void refresh_object(int column, long row);
    void cells_changed(const QModelIndex& top_left, const QModelIndex& bottom_right);

    // What an object shows, as last set on it.
    struct Shown {
        bool valid = false;
        QString text;
        QColor color;
        QFont font;
        Qt::Alignment align;
        bool visible = false;
    };

    ViewModel& model_;
    std::vector<QWidget*> widgets_;  // children; one per model column
    QWidget* first_editable_ = nullptr;
    std::vector<Shown> shown_;  // by model column
    int held_ = 0;
};

}  // namespace platform::dataview
