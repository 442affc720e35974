// LibreOffice as the word processor. The program's instance is the first `soffice` it starts with
// the profile of its own while none is running, in a session (and process group) of its own; each
// later document is passed on by a short-lived `soffice` that hands it to the running instance and
// ends. A path the instance has open already is only raised again, never read afresh: that is why
// every read gives it a file of a new name.
#include "platform/widgets/word_processor.h"

#ifndef _WIN32

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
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

bool group_alive(pid_t group)
{
    return group > 0 && (::kill(-group, 0) == 0 || errno == EPERM);
}

// The settings of the program's own profile, written afresh whenever no instance runs: no tips,
// no first-start pages, and no list of recent documents (it would keep a picture of each one's
// first page in the profile).
const char profile_settings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/History\"><prop oor:name=\"PickListSize\" oor:op=\"fuse\">"
    "<value>0</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/History\"><prop oor:name=\"RecentDocsThumbnail\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>\n"
    "</oor:items>\n";

}  // namespace

struct WordProcessorInstance::State {
    QString profile;
    QString instance_file;  // the running instance's process group, for the next run to find
    pid_t instance = -1;  // process group of the program's instance
    std::vector<pid_t> children;  // our own children not yet reaped (the instance's leader among them)
    QTimer watch;

    void reap()
    {
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [](pid_t child) {
                                          int status = 0;
                                          return ::waitpid(child, &status, WNOHANG) == child;
                                      }),
                       children.end());
    }

    // Ends whole process groups: politely, then, after a few seconds, by force.
    static void end_groups(std::vector<pid_t> groups, State* reaper)
    {
        // Never 0 or 1: kill(-0) would end our own group, kill(-1) every process we may signal.
        groups.erase(std::remove_if(groups.begin(), groups.end(), [](pid_t g) { return g <= 1; }), groups.end());
        for (int force = 0; force < 2 && !groups.empty(); ++force) {
            for (pid_t group : groups)
                ::kill(-group, force ? SIGKILL : SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + (force ? 3s : 8s);
            while (!groups.empty() && std::chrono::steady_clock::now() < deadline) {
                if (reaper)
                    reaper->reap();
                groups.erase(std::remove_if(groups.begin(), groups.end(), [](pid_t g) { return !group_alive(g); }),
                             groups.end());
                if (!groups.empty())
                    QThread::msleep(20);
            }
        }
    }

    void remember_instance()
    {
        QFile file(instance_file);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(instance));
    }

    // An instance of this profile left running by a run that was killed shows documents nobody
    // can close: it is ended. Only a process whose command line names the profile counts, and
    // not one that another run of the program (same executable, still there) started. True
    // when such a run holds the profile.
    bool end_left_behind()
    {
        QFile file(instance_file);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const pid_t group = static_cast<pid_t>(file.readAll().trimmed().toLong());
        file.close();
        if (group <= 1 || !proc_file(group, "cmdline").contains(profile_url().toUtf8()))
            return false;
        // /proc/N/stat: "N (name) state ppid ..."; the name may hold spaces and parentheses.
        const QByteArray stat = proc_file(group, "stat");
        const QList<QByteArray> after_name = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        const pid_t parent = after_name.size() > 1 ? static_cast<pid_t>(after_name[1].toLong()) : 0;
        if (parent > 1 && parent != ::getpid() &&
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(parent)) ==
                QFile::symLinkTarget(QStringLiteral("/proc/self/exe")))
            return true;
        QFile::remove(instance_file);
        end_groups({group}, nullptr);
        return false;
    }

    static QByteArray proc_file(pid_t pid, const char* name)
    {
        QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString profile_url() const { return QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded); }

    // Only while no instance runs: a running one writes its own settings back when it ends.
    void reset_profile()
    {
        const QString settings = profile + QStringLiteral("/user/registrymodifications.xcu");
        if (!QDir().mkpath(QFileInfo(settings).path()))
            return;
        QFile file(settings);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(profile_settings);
    }
};

WordProcessorInstance::WordProcessorInstance(const QString& profile_folder) : state_(std::make_unique<State>())
{
    state_->profile = QDir::cleanPath(profile_folder);
    state_->instance_file = state_->profile + QStringLiteral(".instance");
    // What an earlier run's instance wrote into the profile goes too.
    if (!state_->end_left_behind() && QFileInfo::exists(state_->profile))
        state_->reset_profile();
    state_->watch.setInterval(500);
    connect(&state_->watch, &QTimer::timeout, this, [this] {
        State& s = *state_;
        s.reap();
        if (s.instance > 0 && !group_alive(s.instance)) {
            s.instance = -1;
            // A document handed over just as the instance went started an instance of its own.
            if (!s.children.empty()) {
                s.instance = s.children.back();
                s.remember_instance();
            } else {
                QFile::remove(s.instance_file);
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

bool WordProcessorInstance::running() const
{
    return group_alive(state_->instance);
}

void WordProcessorInstance::close_documents()
{
    State& s = *state_;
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
    QFile::remove(s.instance_file);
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

bool WordProcessor::open(const Text& file, bool)
{
    if (!connection_)
        return false;
    WordProcessorInstance::State& s = *owner_.state_;
    const bool first = !group_alive(s.instance);
    if (first)
        s.reset_profile();
    const pid_t child = start_detached(
        QFile::encodeName(connection_->program).toStdString(),
        {"-env:UserInstallation=" + s.profile_url().toStdString(), "--nologo", "--norestore", "--view", file.bytes()});
    if (child < 0)
        return false;
    s.children.push_back(child);
    if (first) {
        s.instance = child;
        s.remember_instance();
    }
    s.watch.start();
    return true;
}

void WordProcessor::release()
{
    connection_.reset();
}

}  // namespace platform

#endif
