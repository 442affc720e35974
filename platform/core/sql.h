#pragma once
// A statement's text in each SQL dialect, and the dialect that picks one. Plain values: read on
// whichever thread holds them (the caller's, or the connection's in a job that copied them).

#include <string_view>

namespace platform {

enum class Dialect { unknown, oracle, postgresql, sqlite };

// One statement text per dialect. The Oracle text is the reference. The PostgreSQL text is the
// standard-SQL one (LEFT JOIN rather than Oracle's `(+)`): it also serves a database that is not
// recognised, and SQLite when there is no SQLite text. Where a text is empty the Oracle text
// serves. Parameters are positional `?` markers.
struct Sql {
    std::string_view oracle;
    std::string_view postgresql = {};
    std::string_view sqlite = {};
    std::string_view text_for(Dialect dialect) const;
};

}  // namespace platform
