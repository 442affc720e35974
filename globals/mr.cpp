/*
 * Defines the globals that globals/mr.h declares; only gs_ini_file is given a value here.
 */
#include "globals/mr.h"

platform::Transaction sqlca;

platform::Text gs_ini_file("quorlin.ini");
platform::Text app_ini;
platform::Text g_db_user;
platform::Text g_operator;
platform::Text g_user_id;
platform::Text hospital_name;
s_filesystem_info gu_filesystem;
platform::Text gs_remote_file;
