#pragma once
// Puts the application object's state back as the program starts, between start-up runs.

#include "app/mr.h"
#include "tests/support/text_print.h"

inline void reset_application_state()
{
    sqlca.disconnect();
    sqlca.DBMS = sqlca.ServerName = sqlca.Database = sqlca.UserID = sqlca.DBParm = sqlca.LogID = sqlca.LogPass = {};
    app_ini = g_db_user = g_operator = g_user_id = hospital_name = gs_remote_file = {};
    gu_filesystem = {};
}
