// LibreOffice as the word processor: the document opens read-only in a process of its own, in a
// session of its own, which outlives the read and the program.
#include "platform/word_processor.h"

#ifndef _WIN32

#include <QFile>
#include <QStandardPaths>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// posix_spawn, not a fork: forking a program holding a large list copies its page tables, which
// took longer than the fetch of a document itself. The child is reaped by a thread of its own
// when it ends, so none is left behind as a zombie.
bool start_detached(const std::string& program, std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

struct WordProcessor::Instance {
    QString program;
};

WordProcessor::WordProcessor() = default;
WordProcessor::~WordProcessor() { release(); }

long WordProcessor::connect()
{
    release();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        return -1;
    instance_ = std::make_unique<Instance>(Instance{program});
    return 0;
}

void WordProcessor::set_visible(bool) {}

bool WordProcessor::open(const Text& file, bool)
{
    if (!instance_)
        return false;
    return start_detached(QFile::encodeName(instance_->program).toStdString(), {"--nologo", "--view", file.bytes()});
}

void WordProcessor::release()
{
    instance_.reset();
}

}  // namespace platform

#endif
