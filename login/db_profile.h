#pragma once
// The database profile of the initialisation file (section "DataBase") and the connection
// attempt with the typed user name and password.

#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <optional>

// Which profile field the login dialog shows as the user name, by the family of database
// interface the identifier names; none: an identifier not known.
enum class dbms_group { shows_log_id, shows_user_id, none };

dbms_group dbms_group_of(const platform::Text& dbms);

// A refusal is shown as "口令错误" instead of the error window only for Oracle's code 1017.
bool is_wrong_password(const platform::Text& dbms, long sqldbcode);

// Fills the transaction's profile from the file and marks it not connected (SQLCode 1). nullopt
// when the file cannot be read: the stop message has been shown and the program is to end.
// An unrecognised identifier has been reported when the result is dbms_group::none.
std::optional<dbms_group> load_db_profile(platform::Transaction& trans, const platform::Text& ini_file);

// Sets the given user name and password (both trimmed, neither empty) and, when `connect`,
// connects with the profile as it stands; without it the transaction counts as connected
// already. Every failure has been reported when it returns false.
bool connect_db(platform::Transaction& trans, const platform::Text& user, const platform::Text& password, bool connect);

// Whether the login is still to connect: the status doubles as that marker, 1 from
// load_db_profile until a connection is made, -1 after a failed one.
bool not_yet_connected(const platform::Transaction& trans);

// Reports a failed connection as the login does: "口令错误" for the database's own word for a
// wrong password, else the error window with the database's message.
void report_connect_failure(const platform::Transaction& trans);
