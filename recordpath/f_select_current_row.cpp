#include "recordpath/f_select_current_row.h"

#include "platform/dataview/control.h"

long f_select_current_row(platform::dataview::Control& adw_datawindow)
{
    if (adw_datawindow.rowcount() < 1)
        return 0;
    adw_datawindow.setredraw(false);
    long ll_currentrow = adw_datawindow.getrow();
    if (ll_currentrow < 1)
        ll_currentrow = 1;
    adw_datawindow.selectrow(0, false);
    adw_datawindow.selectrow(ll_currentrow, true);
    adw_datawindow.setfocus();
    adw_datawindow.setredraw(true);
    return ll_currentrow;
}
