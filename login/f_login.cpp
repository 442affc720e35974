/*
 * Runs open_event() before exec(), so a dialog whose profile cannot be loaded never appears.
 */
#include "login/f_login.h"

#include "globals/mr.h"
#include "login/w_login.h"

platform::Text f_login(const platform::Text& appini)
{
    w_login dialog(sqlca, appini);
    if (!dialog.open_event())
        return {};
    dialog.exec();
    return dialog.result_text();
}
