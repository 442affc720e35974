#pragma once
// What a connection is made with, apart from the password: the database interface identifier
// and where the database is, the user names, the interface's parameters and the time limit.
// Copied whole wherever a second connection is to reach the same database.

#include "platform/core/text.h"

namespace platform {

// Seconds the database may stay silent before a statement or a connection attempt fails as
// unanswered, unless the profile says otherwise.
inline constexpr int default_query_timeout = 30;

struct ConnectionProfile {
    // GBK text.
    Text DBMS, ServerName, Database, UserID, DBParm, LogID;
    // Seconds the database may stay silent in a statement (before its first rows, then between
    // row blocks) or while connecting before it fails as unanswered; 0: no limit.
    int QueryTimeout = default_query_timeout;
};

}  // namespace platform
