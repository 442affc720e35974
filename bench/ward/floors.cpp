/*
 * Times SQL statements through a command-line client and commands through a shell, and holds small
 * helpers for files, the server and statistics. Statements are joined by script_of into one
 * script, which run_client feeds to the client's standard input before waiting for it to end.
 * session_ms keeps the wall time of that run, while statement_group_ms keeps psql's own times or,
 * for sqlite3, the difference of two sessions. Times are milliseconds held as doubles.
 */
#include "floors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace ward_bench {

void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

bool start_vantord(QProcess& server, const QString& bin, const QString& root, const QString& address)
{
    server.start(bin + QStringLiteral("/vantord"),
                 {QStringLiteral("--root"), root, QStringLiteral("--listen"), address});
    QByteArray log;
    // The word may arrive split over several reads, so the test is made on all output so far. The
    // 10 s limit holds for each wait, not for the whole start; a server that exits also ends the
    // loop.
    while (!log.contains(" listening ") && server.waitForReadyRead(10000))
        log += server.readAllStandardOutput();
    if (log.contains(" listening "))
        return true;
    std::fprintf(stderr, "vantord did not start on %s: %s\n", qPrintable(address), log.constData());
    return false;
}

QString quoted(const QString& text)
{
    QString escaped = text;
    // SQL writes a quote inside a literal twice: O'Brien becomes 'O''Brien'.
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString with_literals(const platform::Sql& sql, platform::Dialect dialect, const QStringList& literals)
{
    const std::string_view text = sql.text_for(dialect);
    QString out;
    qsizetype next = 0;
    // Markers are filled from left to right, and those beyond the last literal stay as ?. With the
    // literals 7 and 'A', "a=? and b=?" becomes "a=7 and b='A'".
    for (char c : text) {
        if (c == '?' && next < literals.size())
            out += literals[next++];
        else
            out += QLatin1Char(c);
    }
    return out;
}

namespace {

QByteArray script_of(const Backend& backend, const QStringList& statements, bool timing)
{
    QByteArray script;
    // Rows go to /dev/null, so that carrying them back is not timed. psql's "Time:" lines are not
    // query output and still reach standard output.
    if (backend.dialect == platform::Dialect::sqlite)
        script = ".output /dev/null\n";
    else
        script = timing ? "\\timing on\n\\o /dev/null\n" : "\\o /dev/null\n";
    for (const QString& s : statements)
        script += s.toUtf8() + ";\n";
    return script;
}

QByteArray run_client(const Backend& backend, const QByteArray& script, double* wall_ms)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(backend.password));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(backend.client, backend.client_arguments);
    p.write(script);
    // End of input is what makes the client leave after the last statement; without it the wait
    // below, which has no limit, would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (wall_ms)
        *wall_ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

}  // namespace

double session_ms(const Backend& backend, const QStringList& statements)
{
    double wall = 0;
    run_client(backend, script_of(backend, statements, false), &wall);
    return wall;
}

std::vector<double> statement_group_ms(const Backend& backend, const std::vector<QStringList>& groups)
{
    if (backend.dialect == platform::Dialect::sqlite) {
        // sqlite3 times in whole milliseconds, too coarse here: the session's time beyond an
        // empty session's, shared out evenly, one figure per group.
        QStringList all;
        for (const QStringList& g : groups)
            all += g;
        // The empty session takes off process start and connection. Noise can make the difference
        // negative, hence the floor at 0. For 4 groups, 130 ms against 10 ms gives 30 ms each.
        const double extra = session_ms(backend, all) - session_ms(backend, {});
        return std::vector<double>(groups.size(),
                                   std::max(0.0, extra) / static_cast<double>(std::max<std::size_t>(1, groups.size())));
    }
    QStringList all;
    for (const QStringList& g : groups)
        all += g;
    const QString output = QString::fromUtf8(run_client(backend, script_of(backend, all, true), nullptr));
    const QRegularExpression pattern(QStringLiteral("Time: ([0-9.]+) ms"));
    std::vector<double> each;
    for (auto it = pattern.globalMatch(output); it.hasNext();)
        each.push_back(it.next().captured(1).toDouble());
    std::vector<double> sums;
    std::size_t at = 0;
    // Times are handed out in statement order, so each entry must yield exactly one "Time:" line.
    // Groups of 2 and 1 with 1.5, 2.5 and 3.0 give 4.0 and 3.0. If the client printed fewer, the
    // last groups come out short or 0.
    for (const QStringList& g : groups) {
        double sum = 0;
        for (qsizetype i = 0; i < g.size() && at < each.size(); ++i)
            sum += each[at++];
        sums.push_back(sum);
    }
    return sums;
}

double shell_ms(const QString& command)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // An even count takes the upper of the two middle figures: 1, 2, 3, 4 gives 3.
    return v.empty() ? 0 : v[v.size() / 2];
}

std::pair<double, double> quartiles(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {0, 0};
    // Picked by position without interpolation: 8 sorted figures give those at 2 and 6, counted
    // from 0.
    return {v[v.size() / 4], v[(3 * v.size()) / 4]};
}

}  // namespace ward_bench
