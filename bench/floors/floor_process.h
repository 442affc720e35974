#pragma once
// The benchmarks' side of the floor clients: a client process kept running for the whole run
// (one connection, so a round measures statements, not connecting), driven one command at a
// time in the same rounds as the program. Also one psql session driven the same way.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace floors {

class FloorProcess {
public:
    // Starts `program` with `arguments` and waits for its "ready"; false (with a message on
    // standard error) when it does not start or connect.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {});
    bool running() const { return process_.state() == QProcess::Running; }

    // One command (see client_protocol.h); the client's own milliseconds, or nullopt on an error.
    std::optional<double> command(const QString& line, long* rows = nullptr);
    std::optional<double> prepare(const QString& name, const QString& types, const QString& sql);
    std::optional<double> run(const QString& name, const QStringList& arguments, long* rows = nullptr);
    std::optional<double> direct(const QString& sql, long* rows = nullptr);

    ~FloorProcess();

private:
    QProcess process_;
};

// One session of a database's own shell, driven a statement at a time: psql (\timing on) or
// sqlite3 (.timer on), results to /dev/null; each statement's time as the shell measures it.
class ShellSession {
public:
    bool start_psql(const QString& psql, const QStringList& arguments, const QByteArray& password);
    bool start_sqlite3(const QString& sqlite3, const QString& file);
    std::optional<double> statement(const QString& sql);
    ~ShellSession();

private:
    bool start(const QString& program, const QStringList& arguments, const QByteArray& setup);
    QProcess process_;
    double to_ms_ = 1;  // the shell's unit
};

// SQL on one line (the clients read a command a line).
QString one_line(QString sql);

}  // namespace floors
