// How w_quorlin grows beyond its design size: the details widen with the window, the two lists
// share the extra width (each by its designed share, so the patient list takes the larger part)
// and take the extra height, the buttons stay centred below them and the status line at the
// bottom. At the design size every control stands where it was made. The lists' columns keep
// their widths: a wider list shows more of them.
#include "browser/w_quorlin.h"

#include "platform/core/units.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/page_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

// The designed widths of the two lists' frames, gb_1 and gb_2: their shares of extra width.
constexpr int patients_share = 1513;
constexpr int records_share = 1289;

}  // namespace

int w_quorlin::part(growth::share share, QSize extra)
{
    const int patients = extra.width() * patients_share / (patients_share + records_share);
    switch (share) {
    case growth::share::none:
        return 0;
    case growth::share::patients:
        return patients;
    case growth::share::records:
        return extra.width() - patients;
    case growth::share::half:
        return extra.width() / 2;
    case growth::share::all:
        return extra.width();
    }
    return 0;
}

QSize w_quorlin::design_size()
{
    return {platform::x_pixels(width_units), platform::y_pixels(height_units)};
}

void w_quorlin::grows(QWidget* control, growth rule)
{
    placed_.push_back({control, control->geometry(), rule});
}

void w_quorlin::make_growth()
{
    using s = growth::share;
    grows(gb_3_, {.widen = s::all});
    grows(dw_patinfo_, {.widen = s::all});
    for (QWidget* patients : {static_cast<QWidget*>(gb_1_), static_cast<QWidget*>(dw_patinward_)})
        grows(patients, {.widen = s::patients, .heighten = true});
    for (QWidget* records : {static_cast<QWidget*>(gb_2_), static_cast<QWidget*>(dw_mr_list_)})
        grows(records, {.move_x = s::patients, .widen = s::records, .heighten = true});
    for (QWidget* button : {cb_retrieve_, cb_read_, cb_1_, cb_cancel_})
        grows(button, {.move_x = s::half, .move_down = true});
    grows(st_read_, {.move_down = true});
    grows(st_path_, {.move_down = true, .widen = s::all});
    for (QWidget* field : {st_start_, st_end_, st_result_})
        grows(field, {.move_x = s::all, .move_down = true});
    setMinimumSize(design_size() + QSize(pane_ ? platform::x_pixels(pane_units) : 0, 0));
    if (pane_)
        placed_.push_back({pane_, pane_->geometry(), {}});
}

void w_quorlin::follow_window_size()
{
    // The window never gets smaller than its design size; what it has beyond is shared out.
    // With the reading pane right of them, the controls keep their widths: the pane takes it all.
    const QSize all_extra = (size() - minimumSize()).expandedTo(QSize(0, 0));
    const QSize extra = pane_ ? QSize(0, all_extra.height()) : all_extra;
    if (pane_) {
        const auto pane =
            std::find_if(placed_.begin(), placed_.end(), [this](const placed_control& c) { return c.widget == pane_; });
        pane_->setGeometry(pane->designed.adjusted(0, 0, all_extra.width(), all_extra.height()));
    }
    for (const placed_control& c : placed_) {
        if (c.widget == pane_)
            continue;
        QRect place = c.designed;
        place.translate(part(c.rule.move_x, extra), c.rule.move_down ? extra.height() : 0);
        place.setWidth(place.width() + part(c.rule.widen, extra));
        place.setHeight(place.height() + (c.rule.heighten ? extra.height() : 0));
        c.widget->setGeometry(place);
    }
}
