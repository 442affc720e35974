#pragma once
// The floors beside which bench_ward measures: the same statements in one psql or sqlite3
// session, and fetching with vantor-cli plus starting the word processor from a shell.

#include "platform/core/transaction.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

namespace ward_bench {

struct Backend {
    QString name;  // "PostgreSQL (ODBC)" or "SQLite (ODBC)"
    platform::Dialect dialect;
    QString client;  // psql or sqlite3
    QStringList client_arguments;  // to reach the database (psql: -h … -p … -U … -d …; sqlite3: FILE)
    QByteArray password;  // PGPASSWORD for psql
};

// A statement of the program with its ? markers replaced by literals (text quoted), for a client.
QString with_literals(const platform::Sql& sql, platform::Dialect dialect, const QStringList& literals);
QString quoted(const QString& text);

// Wall time of one client session that connects, runs `statements` and ends (output discarded).
double session_ms(const Backend& backend, const QStringList& statements);
// The time of each group of statements inside one session, one figure per group: psql's own
// timing summed per group; for sqlite3 the session's time beyond an empty one, shared evenly.
std::vector<double> statement_group_ms(const Backend& backend, const std::vector<QStringList>& groups);
// Wall time of a shell running `command`.
double shell_ms(const QString& command);

// Writes `bytes` to `path`, making its folders.
void write_file(const QString& path, const QByteArray& bytes);
// Starts bin/vantord serving `root` on `address` and waits for it to listen; false (with a word
// on standard error) when it does not.
bool start_vantord(QProcess& server, const QString& bin, const QString& root, const QString& address);

double median(std::vector<double> v);
// The middle half of the figures: first and third quartile.
std::pair<double, double> quartiles(std::vector<double> v);

}  // namespace ward_bench
