/*
 * Redirects the process environment to temporary folders and plays the word processor with a shell
 * script. The script and the tests share no memory: the script leaves its process id, its argument
 * lines and its copies as files in records_, and the query and wait methods read those files. The
 * free functions put documents below a server's root and work the window's controls by name. Since
 * environment variables belong to the whole process, a Workstation should outlive whatever is
 * started under it.
 */
#include "tests/support/workstation.h"

#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "tests/support/run_copies.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

namespace browser_test {

// qgetenv gives an empty value both for an unset variable and for one set to nothing, hence the
// separate flags. tools_ is empty at this point, so no program is found through PATH until one is
// installed.
Workstation::Workstation()
    : old_path_(qgetenv("PATH")), old_cache_(qgetenv("XDG_CACHE_HOME")),
      had_cache_(qEnvironmentVariableIsSet("XDG_CACHE_HOME")), old_runtime_(qgetenv("XDG_RUNTIME_DIR")),
      had_runtime_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
{
    // Without a runtime folder the program keeps its copies below the cache.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", cache_.path().toUtf8());
    qputenv("PATH", tools_.path().toUtf8());
}

Workstation::~Workstation()
{
    qputenv("PATH", old_path_);
    if (had_cache_)
        qputenv("XDG_CACHE_HOME", old_cache_);
    else
        qunsetenv("XDG_CACHE_HOME");
    // The constructor only unsets this variable, so nothing has to be undone when it was absent
    // before.
    if (had_runtime_)
        qputenv("XDG_RUNTIME_DIR", old_runtime_);
}

void Workstation::ini_for_ward(const std::string& wardcode)
{
    // The word processor's road; the reading pane's tests write their own.
    dir.write(QStringLiteral("quorlin.ini"), "[dept]\r\nwardcode=" + wardcode + "\r\n[reader]\r\npane=0\r\n");
}

void Workstation::ini_without_wardcode()
{
    dir.write(QStringLiteral("quorlin.ini"), "[dept]\r\nward=1201\r\n[reader]\r\npane=0\r\n");
}

void Workstation::ini_for_start_up(const std::string& wardcode)
{
    test_db::write_ini(dir.path().toStdString(), test_db::Database::hospital, wardcode);
}

// Opening A, then B, then A again in one instance gives received-1 and received-2 but three lines
// in invocations, because take returns early for a path already listed in open. A new instance
// empties open but not count, so numbering runs on. The document is taken to be the last argument.
// received is put in place by mv, so a polling test never sees half a file under that name. The
// loop ends once the parent process is gone, so no instance is left behind by a crashed test.
void Workstation::install_word_processor()
{
    const QString script = tools_.filePath(QStringLiteral("soffice"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    const QByteArray records = records_.path().toUtf8();
    // The first start with a profile is that profile's instance and stays until it is ended; a
    // later start hands its document to the running instance and ends at once.
    file.write(
        "#!/bin/sh\n"
        "PATH=/usr/bin:/bin\n"
        "cd '" +
        records +
        "' || exit 1\n"
        "for a in \"$@\"; do last=$a; done\n"
        "take() {\n"
        "  grep -qxF -e \"$last\" open 2>/dev/null && return\n"
        "  printf '%s\\n' \"$last\" >> open\n"
        "  n=$(( $(cat count 2>/dev/null || echo 0) + 1 )); echo $n > count\n"
        "  cp \"$last\" received.part && cp received.part \"received-$n\" && mv received.part received\n"
        "}\n"
        "if [ -s instance ] && kill -0 \"$(cat instance)\" 2>/dev/null; then\n"
        "  take; printf '%s\\n' \"$*\" >> invocations; exit 0\n"
        "fi\n"
        ": > open\n"
        "take\n"
        "echo $$ > instance\n"
        "printf '%s\\n' \"$*\" >> invocations\n"
        "trap 'exit 0' TERM\n"
        "while kill -0 $PPID 2>/dev/null; do sleep 0.1; done\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", tools_.path().toUtf8() + ":/usr/bin:/bin");
}

void Workstation::install_word_processor_that(const std::string& body)
{
    QFile file(tools_.filePath(QStringLiteral("soffice")));
    file.open(QIODevice::WriteOnly);
    file.write(("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n").c_str());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", tools_.path().toUtf8() + ":/usr/bin:/bin");
}

bool Workstation::word_processor_running() const
{
    // A missing or empty file converts to 0. Values up to 1 are refused because kill treats 0 and
    // negatives as process groups, and 1 is the init process. Signal 0 delivers nothing and only
    // tests that the process exists.
    const long pid = file_bytes(records_.filePath(QStringLiteral("instance"))).trimmed().toLong();
    return pid > 1 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

void Workstation::end_word_processor() const
{
    const long pid = file_bytes(records_.filePath(QStringLiteral("instance"))).trimmed().toLong();
    // The instance file stays behind; the script's own kill -0 notices a dead process, and the
    // next start becomes a new instance.
    if (pid > 1)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

// Each run adds one line, counted over all instances, and more than count also satisfies it. Qt
// events are not processed here, so the start being waited for must not depend on this thread's
// event loop.
bool Workstation::wait_for_invocations(int count, std::chrono::milliseconds limit) const
{
    QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        if (file_bytes(invocations()).count('\n') >= count)
            return true;
        QThread::msleep(10);
    }
    return false;
}

QString Workstation::copies_folder() const
{
    return cache_.filePath(QStringLiteral("quorlin"));
}

QString Workstation::run_folder() const
{
    const QDir folder(copies_folder());
    const QStringList runs = folder.entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // Several runs give an empty string just as none does, so a caller never gets an arbitrary
    // one.
    return runs.size() == 1 ? folder.filePath(runs.first()) : QString();
}

QStringList Workstation::copies() const
{
    return test_support::copies_in_runs(copies_folder());
}

QString Workstation::last_copy() const
{
    const QStringList all = copies();
    return all.isEmpty() ? QString() : all.last();
}

// relative must not begin with a slash, or the path join would drop root. The temporary stream
// closes at the end of its statement, so the file is complete on return.
void store_on_server(const std::filesystem::path& root, const std::string& relative, const std::string& bytes)
{
    const std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool wait_for_read_end(const w_quorlin& window, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (window.reading() && !deadline.hasExpired()) {
        // Events are handled between the checks, so the window can go on working while the test
        // waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return !window.reading();
}

platform::dataview::Control& control(w_quorlin& window, const char* name)
{
    return *window.findChild<platform::dataview::Control*>(QString::fromLatin1(name));
}

void click_row(platform::dataview::Control& list, int row)
{
    auto* grid = qobject_cast<QTableView*>(&list.presenter());
    // Rows count from 1 as in the program, the model's from 0: row 3 is model row 2. The click
    // lands in the second model column.
    const QModelIndex index = grid->model()->index(row - 1, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

QLabel& label(w_quorlin& window, const char* name)
{
    return *window.findChild<QLabel*>(QString::fromLatin1(name));
}

std::string cell(const platform::dataview::Control& control, long row, const char* column)
{
    const platform::Text text = control.getitemstring(row, column);
    return text.is_null() ? std::string("(NULL)") : platform::to_qstring(text).toStdString();
}

}  // namespace browser_test
