/*
 * Moves a list's highlight to a single row while redrawing is off.
 */
#include "recordpath/f_select_current_row.h"

#include "platform/widgets/dataview/control.h"

long f_select_current_row(platform::dataview::Control& adw_grid)
{
    if (adw_grid.rowcount() < 1)
        return 0;
    adw_grid.setredraw(false);
    long ll_currentrow = adw_grid.getrow();
    if (ll_currentrow < 1)
        ll_currentrow = 1;
    // Row 0 clears the highlight from all rows before the one row gets it.
    adw_grid.selectrow(0, false);
    adw_grid.selectrow(ll_currentrow, true);
    adw_grid.setfocus();
    adw_grid.setredraw(true);
    return ll_currentrow;
}
