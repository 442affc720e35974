#pragma once
// The string QODBC is given to connect with: the DBParm's ConnectString (or the profile's
// Database as a DSN), then the typed user name and password as UID and PWD.

#include "platform/core/connection_profile.h"
#include "platform/core/text.h"

#include <QString>

namespace platform {

// The connect string for the profile with `password`: the value of ConnectString='…' in the
// DBParm (comma-separated Name='value' pairs, the name without regard to case; a value may hold
// commas and the other kind of quote), else the Database as a DSN. The password goes braced, and
// so does a user name holding ';', '{', '}', '=' or blanks at either end, so that neither can add
// or change attributes. QODBC puts "DSN=" before a string without DRIVER=, SERVER= or a .dsn
// file itself, so there the leading "DSN=" is left out.
QString odbc_connect_string(const ConnectionProfile& profile, const Text& password);

}  // namespace platform
