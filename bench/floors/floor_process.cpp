/*
 * Drives a database client as a child process over its standard input and output, so that one
 * connection serves many timed statements. Each call writes one line and blocks until the reply
 * arrives, which keeps a single command in flight and pairs answers with commands by order alone.
 * FloorProcess expects a "ready" line and then one answer per command, while ShellSession skims a
 * shell's output for its timing line. The times returned are those the child reports, so the
 * pipe's delay on this side is not in them.
 */
#include "floor_process.h"

#include <QRegularExpression>
#include <cstdio>

namespace floors {

namespace {

// Two minutes in milliseconds, applied to each wait for more output rather than to a whole
// command.
constexpr int wait_ms = 120000;

QByteArray read_line(QProcess& p)
{
    // Buffered lines are checked first because one read may bring several, and waitForReadyRead
    // reports only new data. The empty result after a timeout or the child's exit looks the same
    // as a blank line.
    while (!p.canReadLine())
        if (!p.waitForReadyRead(wait_ms))
            return {};
    return p.readLine().trimmed();
}

// Standard input closed, so the client ends on its own; killed if it does not.
void end(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.closeWriteChannel();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
}

}  // namespace

// A line break inside the SQL would end the command early and a tab would split it into an extra
// field, so both become spaces.
QString one_line(QString sql)
{
    sql.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    return sql;
}

bool FloorProcess::start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    if (!environment.isEmpty())
        process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
    if (!process_.waitForStarted(wait_ms)) {
        std::fprintf(stderr, "floor client %s did not start\n", qPrintable(program));
        return false;
    }
    if (read_line(process_) != "ready") {
        std::fprintf(stderr, "floor client %s did not connect\n", qPrintable(program));
        process_.kill();
        process_.waitForFinished();
        return false;
    }
    return true;
}

FloorProcess::~FloorProcess()
{
    end(process_);
}

std::optional<double> FloorProcess::command(const QString& line, long* rows)
{
    if (!running())
        return std::nullopt;
    process_.write(line.toUtf8() + '\n');
    const QByteArray answer = read_line(process_);
    const QList<QByteArray> fields = answer.split(' ');
    // "ok 12 3.4567" gives three fields, so 12 rows and 3.4567 ms; an "error ..." answer fails on
    // its first word whatever its length.
    if (fields.size() != 3 || fields[0] != "ok") {
        std::fprintf(stderr, "floor client: %s: %s\n", qPrintable(line.left(60)), answer.constData());
        return std::nullopt;
    }
    if (rows)
        *rows = fields[1].toLong();
    return fields[2].toDouble();
}

std::optional<double> FloorProcess::prepare(const QString& name, const QString& types, const QString& sql)
{
    return command(QStringLiteral("prepare\t") + name + QLatin1Char('\t') + types + QLatin1Char('\t') + one_line(sql));
}

std::optional<double> FloorProcess::run(const QString& name, const QStringList& arguments, long* rows)
{
    QString line = QStringLiteral("run\t") + name;
    for (const QString& a : arguments)
        line += QLatin1Char('\t') + (a.isNull() ? QStringLiteral("\\N") : a);
    return command(line, rows);
}

std::optional<double> FloorProcess::direct(const QString& sql, long* rows)
{
    return command(QStringLiteral("direct\t") + one_line(sql), rows);
}

bool ShellSession::start(const QString& program, const QStringList& arguments, const QByteArray& setup)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The shells buffer what they write into a pipe; line buffering lets each timing through.
    process_.start(QStringLiteral("stdbuf"), QStringList{QStringLiteral("-oL"), program} + arguments);
    if (!process_.waitForStarted(wait_ms))
        return false;
    process_.write(setup);
    // A first statement shows that the shell answers, and uses up its own timing line so that the
    // next statement reads its own.
    return statement(QStringLiteral("SELECT 1")).has_value();
}

bool ShellSession::start_psql(const QString& psql, const QStringList& arguments, const QByteArray& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
    process_.setProcessEnvironment(env);
    return start(psql, QStringList{QStringLiteral("-X"), QStringLiteral("-q")} + arguments,
                 "\\timing on\n\\o /dev/null\n");
}

bool ShellSession::start_sqlite3(const QString& sqlite3, const QString& file)
{
    to_ms_ = 1000;  // "Run Time: real 0.012 …" in seconds
    return start(sqlite3, {file}, ".timer on\n.output /dev/null\n");
}

std::optional<double> ShellSession::statement(const QString& sql)
{
    process_.write(one_line(sql).toUtf8() + ";\n");
    // "Time: 12.345 ms" captures 12.345; "Run Time: real 0.012" captures 0.012, which to_ms_ turns
    // into 12.
    static const QRegularExpression time(QStringLiteral("^(?:Time:|Run Time: real) ([0-9.]+)"));
    for (;;) {
        const QByteArray line = read_line(process_);
        if (line.isEmpty() && process_.state() != QProcess::Running)
            return std::nullopt;
        const auto m = time.match(QString::fromUtf8(line));
        if (m.hasMatch())
            return m.captured(1).toDouble() * to_ms_;
    }
}

ShellSession::~ShellSession()
{
    end(process_);
}

}  // namespace floors
