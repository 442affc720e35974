#pragma once
// The row focus indicator: the mark in a list's margin beside its current row.

#include <QPixmap>

namespace platform::dataview {

enum class RowFocusIndicator { off, focus_rect, hand };

// A small right-pointing hand, drawn here so that no image file is needed.
QPixmap pointing_hand_pixmap(int height);

}  // namespace platform::dataview
