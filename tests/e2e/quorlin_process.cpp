#include "tests/e2e/quorlin_process.h"

#include "tests/support/run_copies.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

namespace e2e {

namespace {

// Behaves as the real one where it matters: the first start with a profile is that profile's
// instance and stays (until it is ended; the program that started it going away does not end it);
// a later start with the same profile hands its document over and ends; a path the instance has
// open already is only raised, not read again. Each document it reads is copied to opened/N
// before anything else can change it, and opened/N.by names the process that asked (the
// program's run). instance-KEY holds each profile's instance.
constexpr const char* stand_in_soffice = R"sh(#!/bin/sh
for document; do :; done
profile=
for a; do case $a in -env:UserInstallation=*) profile=${a#*=};; esac; done
dir=$(dirname "$0")/..
key=$(printf '%s' "$profile" | cksum | cut -d' ' -f1)
take() {
  grep -qxF -e "$document" "$dir/open-$key" 2>/dev/null && return
  printf '%s\n' "$document" >> "$dir/open-$key"
  n=$(( $(ls "$dir/opened" | grep -c '^[0-9]*$') + 1 ))
  echo "$PPID" > "$dir/opened/$n.by"
  cp -- "$document" "$dir/opened/$n.tmp" && mv -- "$dir/opened/$n.tmp" "$dir/opened/$n"
}
if [ -s "$dir/instance-$key" ] && kill -0 "$(cat "$dir/instance-$key")" 2>/dev/null; then
  take
  exit 0
fi
: > "$dir/open-$key"
take
echo $$ > "$dir/instance-$key"
trap 'exit 0' TERM
i=0
while [ $i -lt 3000 ]; do sleep 0.2; i=$((i + 1)); done
)sh";

}  // namespace

QuorlinProcess::QuorlinProcess() : user_(dir_.path())
{
    const QDir dir(dir_.path());
    for (const char* sub : {"run", "home", "cache", "config", "bin", "opened"})
        dir.mkpath(QString::fromLatin1(sub));
    QFile soffice(dir.filePath(QStringLiteral("bin/soffice")));
    if (soffice.open(QIODevice::WriteOnly)) {
        soffice.write(stand_in_soffice);
        soffice.close();
        soffice.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

QuorlinProcess::~QuorlinProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // The stand-in's instances stay when the program is gone, as the real word processor does.
    for (const qint64 pid : word_processors())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void QuorlinProcess::share_login(const QuorlinProcess& other)
{
    user_ = other.user_;
}

QList<qint64> QuorlinProcess::word_processors() const
{
    const QDir user(user_);
    QList<qint64> alive;
    for (const QString& name : user.entryList({QStringLiteral("instance-*")}, QDir::Files)) {
        QFile file(user.filePath(name));
        const long pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLong() : 0;
        // A zombie is gone already, only not yet reaped.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray state = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const qsizetype after_name = state.lastIndexOf(')');
        if (pid > 1 && after_name > 0 && state.mid(after_name + 2, 1) != "Z")
            alive.append(pid);
    }
    return alive;
}

QString QuorlinProcess::private_folder() const
{
    return QDir(user_).filePath(QStringLiteral("home/quorlin"));
}

QStringList QuorlinProcess::copies() const
{
    return test_support::copies_in_runs(private_folder());
}

qint64 QuorlinProcess::pid() const
{
    return process_.processId();
}

void QuorlinProcess::kill()
{
    process_.kill();
    process_.waitForFinished(5000);
}

void QuorlinProcess::use_real_word_processor()
{
    QFile::remove(QDir(user_).filePath(QStringLiteral("bin/soffice")));
}

void QuorlinProcess::limit_file_size(long long bytes)
{
    process_.setChildProcessModifier([bytes] {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
}

QString QuorlinProcess::cache_folder() const
{
    return QDir(user_).filePath(QStringLiteral("cache"));
}

void QuorlinProcess::terminate()
{
    process_.terminate();
}

QString QuorlinProcess::run_folder() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("run"));
}

void QuorlinProcess::start(const QString& program, const QString& display, const QStringList& arguments)
{
    const QDir dir(user_);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("PATH"),
               dir.filePath(QStringLiteral("bin")) + QStringLiteral(":") + env.value(QStringLiteral("PATH")));
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(run_folder());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, arguments);
    process_.waitForStarted(10000);
}

int QuorlinProcess::wait_for_exit(int timeout_ms)
{
    if (!process_.waitForFinished(timeout_ms) && process_.state() != QProcess::NotRunning) {
        output_ += process_.readAll();
        process_.kill();
        process_.waitForFinished(5000);
        return -1;
    }
    output_ += process_.readAll();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void QuorlinProcess::collect() const
{
    // Without an event loop QProcess learns of the program's output and end only inside its own
    // waits: a program that had already ended would pass for one still running, silent.
    if (process_.state() != QProcess::NotRunning)
        process_.waitForFinished(0);
    output_ += process_.readAll();
}

bool QuorlinProcess::running() const
{
    collect();
    return process_.state() != QProcess::NotRunning;
}

QString QuorlinProcess::output() const
{
    collect();
    QString said = QString::fromLocal8Bit(output_);
    // A program that is gone, or never came, says so too.
    if (process_.state() == QProcess::NotRunning) {
        if (process_.error() == QProcess::FailedToStart)
            said += QStringLiteral(" [did not start: ") + process_.errorString() + QLatin1Char(']');
        else if (process_.exitStatus() == QProcess::CrashExit)
            said += QStringLiteral(" [ended by a signal]");
        else
            said += QStringLiteral(" [exited with ") + QString::number(process_.exitCode()) + QLatin1Char(']');
    }
    return said;
}

QStringList QuorlinProcess::opened_documents() const
{
    const QDir opened(QDir(user_).filePath(QStringLiteral("opened")));
    QStringList files;
    for (int n = 1; QFile::exists(opened.filePath(QString::number(n))); ++n)
        files << opened.filePath(QString::number(n));
    return files;
}

qint64 QuorlinProcess::opened_by(int n) const
{
    QFile by(QDir(user_).filePath(QStringLiteral("opened/%1.by").arg(n)));
    return by.open(QIODevice::ReadOnly) ? by.readAll().trimmed().toLongLong() : -1;
}

bool QuorlinProcess::wait_for_opened(int count, int timeout_ms) const
{
    const QDeadlineTimer deadline(timeout_ms);
    while (opened_documents().size() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

}  // namespace e2e
