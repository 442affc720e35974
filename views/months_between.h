#pragma once
// Oracle's MONTHS_BETWEEN(d1, d2) in the three dialects, as SQL text to put into a statement:
// whole months when the days of month match or both are the last days of their months;
// otherwise the difference of days (and time of day) counts in months of 31 days; negative when
// d1 is earlier; NULL when either is NULL.
//   Oracle      MONTHS_BETWEEN(d1, d2)
//   PostgreSQL  months_between(d1, d2), a function of the hospital's test schema
//               (hospital/schema/postgresql.sql) taking timestamps: write LOCALTIMESTAMP(0) for SYSDATE
//   SQLite      QUORLIN_SQLITE_MONTHS_BETWEEN("d1", "d2"), an expression that repeats its
//               arguments (string literals of SQL), so give it column names or now, not `?`
//
// The age in months of the patient panel, `compute_0004` of d_pat_info, ready to use: put
// QUORLIN_AGE_MONTHS_ORACLE / _POSTGRESQL / _SQLITE into the select list of the query text of
// that dialect, where PAT_MASTER_INDEX is the table pat_master_index, e.g.
//   "SELECT ..., " QUORLIN_AGE_MONTHS_POSTGRESQL " compute_0004, ... FROM ..., pat_master_index ..."
// (string-literal concatenation, so the texts stay constants for platform::Sql). Each yields the
// months between now and PAT_MASTER_INDEX.DATE_OF_BIRTH rounded to two decimals.

#include <string_view>

// d1 and d2 are string literals holding SQL expressions of SQLite date-time text.
#define QUORLIN_SQLITE_MONTHS_BETWEEN(d1, d2)                                                    \
    "((CAST(strftime('%Y', " d1 ") AS INTEGER) - CAST(strftime('%Y', " d2                        \
    ") AS INTEGER)) * 12"                                                                        \
    " + CAST(strftime('%m', " d1 ") AS INTEGER) - CAST(strftime('%m', " d2                       \
    ") AS INTEGER)"                                                                              \
    " + CASE WHEN strftime('%d', " d1 ") = strftime('%d', " d2                                   \
    ")"                                                                                          \
    " OR (date(" d1 ", 'start of month', '+1 month', '-1 day') = date(" d1                       \
    ")"                                                                                          \
    " AND date(" d2 ", 'start of month', '+1 month', '-1 day') = date(" d2                       \
    "))"                                                                                         \
    " THEN 0.0"                                                                                  \
    " ELSE (CAST(strftime('%d', " d1 ") AS INTEGER) - CAST(strftime('%d', " d2                   \
    ") AS INTEGER)"                                                                              \
    " + (julianday(" d1 ") - julianday(date(" d1 "))) - (julianday(" d2 ") - julianday(date(" d2 \
    ")))) / 31.0"                                                                                \
    " END)"

#define QUORLIN_AGE_MONTHS_ORACLE "round(MONTHS_BETWEEN(SYSDATE,PAT_MASTER_INDEX.DATE_OF_BIRTH),2)"
#define QUORLIN_AGE_MONTHS_POSTGRESQL "round(months_between(LOCALTIMESTAMP(0),PAT_MASTER_INDEX.DATE_OF_BIRTH),2)"
#define QUORLIN_AGE_MONTHS_SQLITE \
    "round(" QUORLIN_SQLITE_MONTHS_BETWEEN("datetime('now','localtime')", "PAT_MASTER_INDEX.DATE_OF_BIRTH") ",2)"

namespace views::months_between {

inline constexpr std::string_view age_months_oracle = QUORLIN_AGE_MONTHS_ORACLE;
inline constexpr std::string_view age_months_postgresql = QUORLIN_AGE_MONTHS_POSTGRESQL;
inline constexpr std::string_view age_months_sqlite = QUORLIN_AGE_MONTHS_SQLITE;

}  // namespace views::months_between
