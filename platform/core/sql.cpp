#include "platform/core/sql.h"

// No state: runs on any thread.

namespace platform {

std::string_view Sql::text_for(Dialect dialect) const
{
    if (dialect == Dialect::oracle)
        return oracle;
    if (dialect == Dialect::sqlite && !sqlite.empty())
        return sqlite;
    return postgresql.empty() ? oracle : postgresql;
}

}  // namespace platform
