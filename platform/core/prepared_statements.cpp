/*
 * Keeps prepared queries by their SQL text and lets code deeper in a call reach them through a
 * thread-local pointer. A Scope sets that pointer; prepared_query then takes the kept query, or
 * prepares the caller's own object when no Scope is active.
 */
#include "platform/core/prepared_statements.h"

#include <string>

namespace platform {

namespace {

thread_local PreparedStatements* running = nullptr;

}  // namespace

PreparedStatements* PreparedStatements::current()
{
    return running;
}

PreparedStatements::Scope::Scope(PreparedStatements& statements) : before_(running)
{
    running = &statements;
}

PreparedStatements::Scope::~Scope()
{
    // Putting back the earlier pointer, not null, lets scopes nest; they must end in reverse order
    // on the thread that made them.
    running = before_;
}

namespace {

bool prepare(QSqlQuery& query, const QString& sql)
{
    // Forward-only mode has to be set before the query is prepared.
    query.setForwardOnly(true);
    // Exact decimals arrive as the database writes them, not through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query.prepare(sql);
}

}  // namespace

QSqlQuery* PreparedStatements::query(QSqlDatabase& db, const QString& sql, QSqlQuery& failed)
{
    // The text alone is the key and db counts only on a miss, so one cache must serve one
    // connection.
    if (const auto it = queries_.find(sql); it != queries_.end())
        return it->second.get();
    auto query = std::make_unique<QSqlQuery>(db);
    if (!prepare(*query, sql)) {
        // A failed query is not stored, so the next call with this text prepares it again.
        failed = std::move(*query);
        return nullptr;
    }
    return queries_.emplace(sql, std::move(query)).first->second.get();
}

QSqlQuery* prepared_query(QSqlDatabase& db, const QString& sql, QSqlQuery& own)
{
    if (PreparedStatements* kept = PreparedStatements::current())
        return kept->query(db, sql, own);
    own = QSqlQuery(db);
    return prepare(own, sql) ? &own : nullptr;
}

PreparedStatements::Kept* PreparedStatements::kept(const char* kind, const QString& sql)
{
    const auto it = kept_.find({kind, sql});
    return it == kept_.end() ? nullptr : it->second.get();
}

void PreparedStatements::keep(const char* kind, const QString& sql, std::unique_ptr<Kept> kept)
{
    // Replaces and destroys an earlier object under the same key, so a pointer got from kept()
    // must not be used after this.
    kept_[{kind, sql}] = std::move(kept);
}

void PreparedStatements::forget(const char* kind, const QString& sql)
{
    kept_.erase({kind, sql});
}

void PreparedStatements::clear()
{
    kept_.clear();
    queries_.clear();
}

}  // namespace platform
