// How w_quorlin grows beyond its design size: the details widen with the window, the two lists
// share the extra width (each by its designed share, so the patient list takes the larger part)
// and take the extra height, the buttons stay centred below them and the status line at the
// bottom. At the design size every control stands where it was made. The lists' columns keep
// their widths: a wider list shows more of them.
//
// With the reading pane right of them, the pane takes the extra width but for what the user gives
// the lists with the splitter between them (shared out as above); the pane never gets narrower
// than its own design width. Where the user left the splitter is kept in the user's own settings,
// beside the window's place (not in the workstation's quorlin.ini: it is one user's liking, and a
// ward's shared PC serves many users).
#include "browser/w_quorlin.h"

#include "platform/core/units.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/page_view.h"
#include "platform/widgets/split_handle.h"
#include "platform/widgets/window_place.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

// The designed widths of the two lists' frames, gb_1 and gb_2: their shares of extra width.
constexpr int patients_share = 1513;
constexpr int records_share = 1289;
// The right edge of the widest control left of the pane (the details' frame, gb_3).
constexpr int left_part_units = 14 + 2871;

// Where the splitter is kept: the lists' part's width beyond its design width, in pixels.
const QString split_name = QStringLiteral("lists_extra");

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
    if (pane_) {
        placed_.push_back({pane_, pane_->geometry(), {}});
        placed_.push_back({split_, split_->geometry(), {}});
    }
}

void w_quorlin::make_split()
{
    // In the gap between the lists' part and the pane, as tall as the pane.
    split_ = new platform::SplitHandle(centralWidget());
    split_->setObjectName(QStringLiteral("split"));
    const QRect pane = pane_->geometry();
    const int left = platform::x_pixels(left_part_units);
    split_->setGeometry(left, pane.top(), pane.left() - left, pane.height());
    connect(split_, &platform::SplitHandle::dragged, this, &w_quorlin::drag_split);
    connect(split_, &platform::SplitHandle::released, this,
            [this] { platform::remember_number(QString::fromLatin1(settings_key), split_name, lists_extra_); });
    // Checked against the window's size at every layout: a value from a larger screen only
    // narrows the pane as far as it can go.
    lists_extra_ = std::max(0, platform::remembered_number(QString::fromLatin1(settings_key), split_name).value_or(0));
}

void w_quorlin::drag_split(int x)
{
    const auto designed =
        std::find_if(placed_.begin(), placed_.end(), [this](const placed_control& c) { return c.widget == split_; });
    const int room = std::max(0, width() - minimumWidth());
    lists_extra_ = std::clamp(x - designed->designed.left(), 0, room);
    follow_window_size();
}

void w_quorlin::follow_window_size()
{
    // The window never gets smaller than its design size; what it has beyond is shared out.
    // With the reading pane right of them, the controls have what the splitter gives them.
    const QSize all_extra = (size() - minimumSize()).expandedTo(QSize(0, 0));
    const int lists_extra = pane_ ? std::min(lists_extra_, all_extra.width()) : all_extra.width();
    const QSize extra(lists_extra, all_extra.height());
    for (const placed_control& c : placed_) {
        if (c.widget == pane_) {
            pane_->setGeometry(c.designed.adjusted(lists_extra, 0, all_extra.width(), all_extra.height()));
            continue;
        }
        if (c.widget == split_) {
            split_->setGeometry(c.designed.translated(lists_extra, 0).adjusted(0, 0, 0, all_extra.height()));
            continue;
        }
        QRect place = c.designed;
        place.translate(part(c.rule.move_x, extra), c.rule.move_down ? extra.height() : 0);
        place.setWidth(place.width() + part(c.rule.widen, extra));
        place.setHeight(place.height() + (c.rule.heighten ? extra.height() : 0));
        c.widget->setGeometry(place);
    }
}
