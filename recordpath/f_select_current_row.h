#pragma once
// Highlights the current row of a list alone and gives the list the input focus, without
// redrawing in between. Returns the highlighted row; 0 for a list without rows, which is left
// as it was. A list without a current row gets row 1 highlighted, not made current.

namespace platform::dataview {
class Control;
}

long f_select_current_row(platform::dataview::Control& adw_grid);
