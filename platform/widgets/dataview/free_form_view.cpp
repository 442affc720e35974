/*
 * Shows one record as a panel: the constructor makes one child widget per model column, an edit
 * box for an editable column item and a label for anything else, then names, widens and fills
 * them. After that the model's signals drive it: a reset or a change of current row refreshes the
 * whole panel, a data change just the columns it covers. Both paths end in refresh_object, which
 * compares the model's values with shown_ to spare needless redrawing. Widgets, shown_ and model
 * columns share one index, so their order must stay the same.
 */
#include "platform/widgets/dataview/free_form_view.h"

#include "platform/core/dataview/store.h"
#include "platform/core/units.h"
#include "platform/widgets/caption.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/dataview/fit.h"
#include "platform/widgets/dataview/view_model.h"

#include <QBrush>
#include <QFont>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>

namespace platform::dataview {

namespace {

void apply_border(QFrame& frame, Border border)
{
    switch (border) {
    case Border::none:
        frame.setFrameStyle(QFrame::NoFrame);
        break;
    case Border::raised3d:
        frame.setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case Border::lowered3d:
        frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
}

// An edit mask of '#' places: that many digits may be typed. It governs the typing alone: a
// longer value from the database is shown whole, not cut to the mask.
void apply_mask(QLineEdit& edit, const QString& mask)
{
    // A mask that is empty or holds a character other than '#' puts no limit on the typing.
    if (mask.isEmpty() || mask.count(u'#') != mask.size())
        return;
    // Ends as the first number with one digit too many: "###" gives 1000, so the validator accepts
    // 0 to 999.
    int top = 1;
    for (qsizetype i = 0; i < mask.size(); ++i)
        top *= 10;
    edit.setValidator(new QIntValidator(0, top - 1, &edit));
}

}  // namespace

FreeFormView::FreeFormView(ViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    const Layout& p = model.presentation().store().definition().layout;
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, qcolor(p.background));
    setPalette(palette);

    for (int c = 0; c < model.columnCount(); ++c) {
        const Item& item = model.item_at(c);
        QWidget* widget = nullptr;
        if (item.editable && item.kind == ItemKind::column) {
            auto* edit = new QLineEdit(this);
            edit->setFrame(item.border != Border::none);
            apply_mask(*edit, item.edit_mask);
            connect(edit, &QLineEdit::editingFinished, this, [this, c, edit] { emit edited(c, edit->text()); });
            // The first in column order, which need not be the topmost on the panel.
            if (!first_editable_)
                first_editable_ = edit;
            widget = edit;
        } else {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            apply_border(*label, item.border);
            widget = label;
        }
        widget->setObjectName(QString::fromStdString(item.name));
        widget->setGeometry(unit_rect(item.geometry.x, item.geometry.y, item.geometry.width, item.geometry.height));
        QPalette wp = widget->palette();
        if (item.background) {
            widget->setAutoFillBackground(true);
            wp.setColor(QPalette::Window, qcolor(*item.background));
            wp.setColor(QPalette::Base, qcolor(*item.background));
        } else {
            // Without a colour of its own a label lets the panel show through, while an edit box,
            // which paints its field with Base, gets the panel's colour to blend in.
            widget->setAutoFillBackground(false);
            wp.setColor(QPalette::Base, qcolor(p.background));
        }
        widget->setPalette(wp);
        // Font and alignment now already, as the widths are fitted to them.
        widget->setFont(qt_font(item.font));
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setAlignment(qt_alignment(item.align));
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setAlignment(qt_alignment(item.align));
        widget->hide();
        widgets_.push_back(widget);
    }
    // fit_widths reads the geometry, frame, font and alignment set above, and shown_ must have its
    // full size before the first refresh indexes it.
    name_fields_by_their_captions();
    fit_widths();
    shown_.resize(widgets_.size());
    connect(&model, &QAbstractItemModel::modelReset, this, &FreeFormView::refresh);
    connect(&model, &QAbstractItemModel::dataChanged, this, &FreeFormView::cells_changed);
    connect(&model, &ViewModel::current_changed, this, &FreeFormView::refresh);
    refresh();
}

FreeFormView::Hold::Hold(FreeFormView* view) : view_(view)
{
    if (view_)
        ++view_->held_;
}

FreeFormView::Hold::~Hold()
{
    // Holds may nest, and the end of the last one refreshes. Signals that came meanwhile were
    // dropped, not queued, so this full refresh is what brings the panel up to date. The view must
    // outlive its holds.
    if (view_ && --view_->held_ == 0)
        view_->refresh();
}

void FreeFormView::name_fields_by_their_captions()
{
    for (std::size_t caption = 0; caption < widgets_.size(); ++caption) {
        const Item& text = model_.item_at(static_cast<int>(caption));
        if (text.kind != ItemKind::text || !text.name.ends_with("_t"))
            continue;
        // Cuts the "_t": a text named "ward_t" is the caption of the field "ward".
        const std::string field = text.name.substr(0, text.name.size() - 2);
        for (std::size_t c = 0; c < widgets_.size(); ++c) {
            if (model_.item_at(static_cast<int>(c)).name != field)
                continue;
            // An edit box is named by its caption; a field that only shows a value is read by
            // its value, with the caption as what it describes.
            if (qobject_cast<QLineEdit*>(widgets_[c]))
                widgets_[c]->setAccessibleName(spoken(text.text));
            else
                widgets_[c]->setAccessibleDescription(spoken(text.text));
            if (auto* label = qobject_cast<QLabel*>(widgets_[caption]))
                label->setBuddy(widgets_[c]);
        }
    }
}

// Works in two passes: the first notes each object's designed place and the width it needs, the
// second sets them from left to right. The designed rectangles are kept beside the new positions,
// so that the tests for line and gap judge the layout as designed, not as already shifted.
void FreeFormView::fit_widths()
{
    const Definition& definition = model_.presentation().store().definition();
    struct Place {
        QWidget* widget;
        QRect designed;
        int width;
    };
    std::vector<Place> places;
    for (int c = 0; c < static_cast<int>(widgets_.size()); ++c) {
        QWidget* widget = widgets_[static_cast<std::size_t>(c)];
        const QRect designed = widget->geometry();
        int width = designed.width();
        if (const int text = designed_text_width(definition, model_.item_at(c))) {
            int room = width;
            if (const auto* label = qobject_cast<QLabel*>(widget))
                room = text_room(*label);
            else if (const auto* edit = qobject_cast<QLineEdit*>(widget))
                room = text_room(*edit);
            // Adds to the text what frame and margins take. An object 100 wide with room for 94
            // and a text of 120 becomes 100 - 94 + 120 = 126; one whose text fits keeps its
            // designed width.
            width = std::max(width, width - room + text);
        }
        places.push_back({widget, designed, width});
    }
    // Left to right, an object moves right only as far as a wider one before it on its line
    // needs: a wide designed gap shrinks to a few pixels first, a narrow one (or an overlap)
    // stays as designed.
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.designed.x() < b.designed.x(); });
    constexpr int least_gap = 4;
    std::vector<int> x;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QRect& d = places[i].designed;
        int left = d.x();
        for (std::size_t j = 0; j < i; ++j) {
            const QRect& before = places[j].designed;
            // Two objects share a line when their vertical extents have at least one pixel row in
            // common; equal tops are not needed.
            const bool same_line = before.top() <= d.bottom() && d.top() <= before.bottom();
            if (!same_line || before.x() >= d.x())
                continue;
            // Say an object at 10, designed 50 wide, now needs 70, and the next was designed at
            // 80. The designed gap of 20 shrinks to 4, so the next moves to 10 + 70 + 4 = 84. A
            // designed overlap gives a negative gap and is kept. As x[j] may itself have been
            // shifted, a move carries on along the line.
            const int gap = std::min(d.x() - (before.x() + before.width()), least_gap);
            left = std::max(left, x[j] + places[j].width + gap);
        }
        x.push_back(left);
        places[i].widget->setGeometry(left, d.y(), places[i].width, d.height());
    }
}

void FreeFormView::refresh()
{
    if (held_ > 0)
        return;
    // With no current row the row is 0, and refresh_object hides each object.
    for (int c = 0; c < static_cast<int>(widgets_.size()); ++c)
        refresh_object(c, model_.current());
}

void FreeFormView::cells_changed(const QModelIndex& top_left, const QModelIndex& bottom_right)
{
    const long row = model_.current();
    // The current row counts from 1 and model indexes from 0: current row 3 is touched by a change
    // that covers index row 2.
    if (held_ > 0 || row < top_left.row() + 1 || row > bottom_right.row() + 1)
        return;
    for (int c = top_left.column(); c <= bottom_right.column() && c < static_cast<int>(widgets_.size()); ++c)
        refresh_object(c, row);
}

void FreeFormView::refresh_object(int column, long row)
{
    QWidget* widget = widgets_[static_cast<std::size_t>(column)];
    Shown& shown = shown_[static_cast<std::size_t>(column)];
    // Only the visibility is noted here. The rest of shown_ still describes what the hidden widget
    // holds, so a row with the same values needs no more than showing it again.
    if (row < 1 || row > model_.rowCount()) {
        widget->hide();
        shown.visible = false;
        return;
    }
    const QModelIndex index = model_.index(static_cast<int>(row - 1), column);
    const QString text = model_.data(index, Qt::EditRole).toString();
    const QColor color = model_.data(index, Qt::ForegroundRole).value<QBrush>().color();
    const QFont font = model_.data(index, Qt::FontRole).value<QFont>();
    const auto align = model_.data(index, Qt::TextAlignmentRole).value<Qt::Alignment>();
    const bool visible = model_.data(index, ViewModel::VisibleRole).toBool();
    // The first call for an object counts as restyled, since nothing has been set from the model
    // yet.
    const bool restyled = !shown.valid || color != shown.color || font != shown.font || align != shown.align;
    if (restyled) {
        QPalette wp = widget->palette();
        wp.setColor(QPalette::WindowText, color);
        wp.setColor(QPalette::Text, color);
        widget->setPalette(wp);
        widget->setFont(font);
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Must come before text_room, which depends on the label's alignment as well as its font.
        if (restyled)
            label->setAlignment(align);
        // A new font or alignment can change how much of the same text fits, so it is cut afresh.
        // shown.text keeps the whole text, not the cut one, to stay comparable with the model's.
        if (restyled || text != shown.text) {
            const QString fitted = fitted_text(text, label->font(), text_room(*label));
            label->setText(fitted);
            label->setToolTip(fitted == text ? QString() : text);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Compared with the box itself, not with shown.text, because the user may have typed
        // since. Setting an equal text again would move the cursor and drop the undo history.
        if (edit->text() != text)
            edit->setText(text);
        if (restyled)
            edit->setAlignment(align);
    }
    // Comes last, so that an object appears with its new content already in place.
    widget->setVisible(visible);
    shown = Shown{true, text, color, font, align, visible};
}

}  // namespace platform::dataview
