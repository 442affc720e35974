#pragma once
// The application object `mr`: what lives for the whole run. The connection object, the global
// variables later windows read, the structures they use, and the two functions of the
// file-transfer library `vantor`.

#include "platform/core/text.h"
#include "platform/core/transaction.h"

// Record-path configuration, from the table mr_work_path.
struct s_filesystem_info {
    platform::Text mr_path;  // record path; ends with "\" after start-up
    platform::Text templet_path;  // template path; ends with "\" after start-up
    platform::Text user;  // file account name
    platform::Text password;  // file account password
    platform::Text ip;  // address of the record file server
};

// What the splash window shows.
struct appinfo_struct {
    platform::Text apptitle;
    platform::Text version;
};

// The one database connection: every statement and data view runs through it.
extern platform::Transaction sqlca;

extern platform::Text gs_ini_file;  // "quorlin.ini", never changed
extern platform::Text app_ini;  // a copy of gs_ini_file, given to the login
extern platform::Text g_db_user;  // the logged-in database user, upper case
extern platform::Text g_operator;  // users.user_name of that user
extern platform::Text g_user_id;  // users.user_id of that user
extern platform::Text hospital_name;  // hospital_config.hospital
extern s_filesystem_info gu_filesystem;  // the record-path configuration
extern platform::Text gs_remote_file;  // server name of the current record document

// Functions of the library "vantor", bound by name at the first call (beside the executable
// first, then the system). A library or function that cannot be found is a run-time error
// (mr_runtime_error) for the system-error handler. Remote and local names stand in opposite order,
// as the library exports them. Only get_file is called.
short put_file(const platform::Text& host_addr, const platform::Text& local_file, const platform::Text& remote_file,
               short option);
short get_file(const platform::Text& host_addr, const platform::Text& remote_file, const platform::Text& local_file,
               short option);
