#pragma once
// The statements a connection keeps prepared: each statement text is prepared once on its
// connection and executed again with new parameters, instead of being prepared (parsed, planned
// and described by the server) and released again for every call. They live on the connection's
// own thread and end with the connection: the transaction drops them before it closes or leaves
// the connection, and after any statement that failed, so a failure never outlives its call.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <map>
#include <memory>
#include <utility>

namespace platform {

class PreparedStatements {
public:
    // What another layer keeps prepared (the block fetch's statement handle with its buffers);
    // destroyed on the connection's thread while the connection is open.
    struct Kept {
        virtual ~Kept() = default;
    };

    PreparedStatements() = default;
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    // Those of the connection whose statement runs on this thread, within Transaction::run;
    // nullptr anywhere else (the caller then prepares for the one call, as without a cache).
    static PreparedStatements* current();

    // A forward-only query of exact decimals prepared with `sql` on `db`; nullptr when preparing
    // failed (its error is then in `failed`, a query of its own).
    QSqlQuery* query(QSqlDatabase& db, const QString& sql, QSqlQuery& failed);

    // What a layer keeps for `sql` under its own `kind`; nullptr when nothing yet.
    Kept* kept(const char* kind, const QString& sql);
    void keep(const char* kind, const QString& sql, std::unique_ptr<Kept> kept);
    void forget(const char* kind, const QString& sql);

    // Releases every prepared statement (on the connection's thread, the connection open).
    void clear();

    // Makes `statements` current() on this thread for the scope of a statement.
    class Scope {
    public:
        explicit Scope(PreparedStatements& statements);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PreparedStatements* before_;
    };

private:
    std::map<QString, std::unique_ptr<QSqlQuery>> queries_;
    std::map<std::pair<std::string, QString>, std::unique_ptr<Kept>> kept_;
};

// A query prepared with `sql`: inside a statement the connection's kept one, elsewhere `own`,
// prepared for this call. nullptr when preparing failed; `own` then holds the error.
QSqlQuery* prepared_query(QSqlDatabase& db, const QString& sql, QSqlQuery& own);

}  // namespace platform
