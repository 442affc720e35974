// LibreOffice as the word processor. The program's instance is the first `soffice` it starts with
// the profile of its own while none is running, in a session (and process group) of its own; each
// later document is passed on by a short-lived `soffice` that hands it to the running instance and
// ends. A path the instance has open already is only raised again, never read afresh: that is why
// every read gives it a file of a new name.
#include "platform/widgets/word_processor.h"

#ifndef _WIN32

#include "platform/core/private_folder.h"
#include "platform/widgets/office_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

using namespace std::chrono_literals;

// posix_spawn, not a fork: forking a program holding a large list copies its page tables, which
// took longer than the fetch of a document itself. Each child leads a session and process group
// of its own, so the word processor's processes can be ended together.
pid_t start_detached(const std::string& program, std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return -1;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

QString profile_url(const QString& profile)
{
    return QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded);
}

bool group_alive(pid_t group)
{
    return group > 0 && (::kill(-group, 0) == 0 || errno == EPERM);
}

// Whether a process of the group still runs: one that has ended but is not yet reaped by its
// parent (an orphan's parent is the system's, which may take its time) shows nothing any more.
bool group_running(pid_t group)
{
    if (!group_alive(group))
        return false;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : processes) {
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "N (name) state ppid pgrp ...": the name may hold spaces and parentheses.
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLong() == group && fields[0] != "Z")
            return true;
    }
    return false;
}

}  // namespace

// How long a start may take to show its document: a word processor killed or stopped before
// then has shown nothing. (LibreOffice's first start with a fresh profile takes seconds.)
constexpr auto opening_time = 20s;

// Whether the process is stopped (SIGSTOP, a debugger): it shows nothing while it is.
bool stopped(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    const qsizetype after_name = stat.lastIndexOf(')');
    return after_name > 0 && (stat.mid(after_name + 2, 1) == "T" || stat.mid(after_name + 2, 1) == "t");
}

struct WordProcessorInstance::State {
    QString profile;
    QString refusal;  // why the profile cannot be used, naming what is wrong
    pid_t instance = -1;  // process group of the program's instance
    std::vector<pid_t> children;  // our own children not yet reaped (the instance's leader among them)
    // The children given a document not long ago, which may not have shown it yet.
    std::vector<std::pair<pid_t, std::chrono::steady_clock::time_point>> opening;
    bool open_failed = false;  // one of them died or stopped before it could have shown it
    QTimer watch;

    bool is_opening(pid_t child) const
    {
        return std::any_of(opening.begin(), opening.end(), [child](const auto& o) { return o.first == child; });
    }
    void stop_watching_open(pid_t child)
    {
        opening.erase(
            std::remove_if(opening.begin(), opening.end(), [child](const auto& o) { return o.first == child; }),
            opening.end());
    }

    void reap()
    {
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [this](pid_t child) {
                                          int status = 0;
                                          if (::waitpid(child, &status, WNOHANG) != child)
                                              return false;
                                          // A hand-over ends with 0; killed, or a failure, shows nothing.
                                          if (is_opening(child) && (WIFSIGNALED(status) || WEXITSTATUS(status) != 0))
                                              open_failed = true;
                                          stop_watching_open(child);
                                          return true;
                                      }),
                       children.end());
        const auto now = std::chrono::steady_clock::now();
        for (const auto& [child, since] : std::vector(opening)) {
            if (stopped(child)) {
                open_failed = true;
                stop_watching_open(child);
            } else if (now - since > opening_time) {
                stop_watching_open(child);
            }
        }
    }

    // Ends whole process groups: politely, then, after a few seconds, by force.
    static void end_groups(std::vector<pid_t> groups, State* reaper)
    {
        // Never 0 or 1: kill(-0) would end our own group, kill(-1) every process we may signal.
        groups.erase(std::remove_if(groups.begin(), groups.end(), [](pid_t g) { return g <= 1; }), groups.end());
        for (int force = 0; force < 2 && !groups.empty(); ++force) {
            for (pid_t group : groups) {
                ::kill(-group, force ? SIGKILL : SIGTERM);
                // A stopped process takes its SIGTERM only once it runs again.
                if (!force)
                    ::kill(-group, SIGCONT);
            }
            const auto deadline = std::chrono::steady_clock::now() + (force ? 3s : 8s);
            while (!groups.empty() && std::chrono::steady_clock::now() < deadline) {
                if (reaper)
                    reaper->reap();
                groups.erase(std::remove_if(groups.begin(), groups.end(), [](pid_t g) { return !group_running(g); }),
                             groups.end());
                if (!groups.empty())
                    QThread::msleep(20);
            }
        }
    }

    // Every process group of ours whose command line names `profile_url`: the instances of that
    // profile (and the documents handed to them).
    static std::vector<pid_t> groups_of_profile(const QByteArray& profile_url)
    {
        const QByteArray argument = QByteArray("-env:UserInstallation=") + profile_url;
        std::vector<pid_t> groups;
        const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : processes) {
            bool number = false;
            const pid_t pid = static_cast<pid_t>(entry.toLong(&number));
            struct stat info {};
            if (!number || ::stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &info) != 0 ||
                info.st_uid != ::geteuid())
                continue;
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!file.open(QIODevice::ReadOnly) || !file.readAll().split('\0').contains(argument))
                continue;
            const pid_t group = ::getpgid(pid);
            if (group > 1 && group != ::getpgrp() && std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(group);
        }
        return groups;
    }

    QString profile_url() const { return platform::profile_url(profile); }

    // Only while no instance runs: a running one writes its own settings back when it ends. The
    // profile's folders must be real folders of the user's own, its settings a regular file:
    // nothing is written through a link. False, with `refusal` naming what is not, otherwise.
    bool reset_profile()
    {
        // Each folder is checked before anything is made in it.
        const PrivateFolder folder(profile);
        if (!folder.trusted()) {
            refusal = folder.refusal();
            return false;
        }
        const PrivateFolder user(folder.file_path(QStringLiteral("user")));
        if (!user.trusted()) {
            refusal = user.refusal();
            return false;
        }
        // The settings and the macros afresh (office_profile.h), no title note left.
        std::vector<std::pair<QString, QByteArray>> files = office_macro_files();
        files.emplace_back(QStringLiteral("registrymodifications.xcu"),
                           office_settings(office_interface_language(QLocale::system())));
        // A note that stays names a copy no later read is given (each has a name of its own).
        user.remove_folder(title_notes_folder());
        QString why;
        for (const auto& [name, bytes] : files) {
            const QFileInfo place(name);
            const PrivateFolder in(place.path() == QStringLiteral(".") ? user.path() : user.file_path(place.path()));
            if (!in.trusted()) {
                refusal = in.refusal();
                return false;
            }
            if (!in.replace_file(place.fileName(), bytes, why)) {
                refusal = why;
                return false;
            }
        }
        refusal.clear();
        return true;
    }

    // A note naming the title of the document in `file`, for the profile's macro to read and
    // remove; what it has not read goes when the profile is next set afresh.
    bool write_title_note(const QString& file, const QString& title) const
    {
        const PrivateFolder notes(profile + QStringLiteral("/user/") + title_notes_folder());
        QString why;
        return notes.replace_file(QFileInfo(file).fileName(), title.toUtf8(), why);
    }
};

WordProcessorInstance::WordProcessorInstance(const QString& profile_folder) : state_(std::make_unique<State>())
{
    state_->profile = profile_folder.isEmpty() ? QString() : QDir::cleanPath(profile_folder);
    state_->watch.setInterval(500);
    connect(&state_->watch, &QTimer::timeout, this, [this] {
        State& s = *state_;
        s.reap();
        if (s.open_failed) {
            s.open_failed = false;
            emit open_failed();
        }
        if (s.instance > 0 && !group_alive(s.instance)) {
            s.instance = -1;
            // A document handed over just as the instance went started an instance of its own.
            if (!s.children.empty()) {
                s.instance = s.children.back();
            } else {
                s.reset_profile();
                emit documents_closed();
            }
        }
        if (s.instance < 0 && s.children.empty())
            s.watch.stop();
    });
}

WordProcessorInstance::~WordProcessorInstance()
{
    close_documents();
}

void WordProcessorInstance::end_left_behind(const QString& profile_folder)
{
    State::end_groups(State::groups_of_profile(profile_url(QDir::cleanPath(profile_folder)).toUtf8()), nullptr);
}

const QString& WordProcessorInstance::refusal() const
{
    return state_->refusal;
}

bool WordProcessorInstance::running() const
{
    return group_alive(state_->instance);
}

void WordProcessorInstance::close_documents()
{
    State& s = *state_;
    // Ended by us: not a start that failed.
    s.opening.clear();
    std::vector<pid_t> groups = s.children;
    if (s.instance > 0 && std::find(groups.begin(), groups.end(), s.instance) == groups.end())
        groups.push_back(s.instance);
    State::end_groups(std::move(groups), &s);
    for (pid_t child : s.children) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    const bool had_instance = s.instance > 0;
    s.children.clear();
    s.instance = -1;
    s.watch.stop();
    if (had_instance)
        s.reset_profile();
}

struct WordProcessor::Connection {
    QString program;
};

WordProcessor::WordProcessor(WordProcessorInstance& instance) : owner_(instance)
{
}
WordProcessor::~WordProcessor()
{
    release();
}

long WordProcessor::connect()
{
    release();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        return -1;
    connection_ = std::make_unique<Connection>(Connection{program});
    return 0;
}

void WordProcessor::set_visible(bool)
{
}

bool WordProcessor::open(const Text& file, bool, const QString& title)
{
    if (!connection_)
        return false;
    WordProcessorInstance::State& s = *owner_.state_;
    const bool first = !group_alive(s.instance);
    if (s.profile.isEmpty() || (first && !s.reset_profile()))
        return false;
    // Without its note the document keeps the title LibreOffice gives it (its file's name).
    if (!title.isEmpty())
        s.write_title_note(QFile::decodeName(QByteArray::fromStdString(file.bytes())), title);
    const pid_t child = start_detached(
        QFile::encodeName(connection_->program).toStdString(),
        {"-env:UserInstallation=" + s.profile_url().toStdString(), "--nologo", "--norestore", "--view", file.bytes()});
    if (child < 0)
        return false;
    s.children.push_back(child);
    s.opening.emplace_back(child, std::chrono::steady_clock::now());
    if (first)
        s.instance = child;
    s.watch.start();
    return true;
}

void WordProcessor::release()
{
    connection_.reset();
}

}  // namespace platform

#endif
