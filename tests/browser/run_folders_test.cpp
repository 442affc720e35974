// One folder per run of the program under one login: each run's copies and word processor profile
// in a folder of its own, locked for the run's life; what a killed run left (its lock free) goes
// at the next start, its word processor ended first; and whatever is planted at a name the
// program opens in these folders (a pipe, a link) is refused or removed as itself: the program
// never hangs on it and never writes or removes anything through it.
#include "browser/mr_view_copies.h"
#include "platform/core/private_folder.h"
#include "platform/widgets/word_processor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QByteArray path_bytes(const QString& path)
{
    return QFile::encodeName(path);
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

QStringList names_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

void link(const QString& target, const QString& at)
{
    ASSERT_EQ(::symlink(path_bytes(target).constData(), path_bytes(at).constData()), 0) << at.toStdString();
}

// Runs `step` and says whether it finished in time: a step blocked on a pipe fails the case
// instead of hanging the test (its thread is left behind).
bool finishes(const std::function<void()>& step)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([step, done] {
        step();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

// The session's runtime folder in a folder of the test's; `outside` is everyone else's.
struct Session {
    Session() : old_(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8()); }
    ~Session() { qputenv("XDG_RUNTIME_DIR", old_); }
    QString quorlin() const { return runtime.filePath(QStringLiteral("quorlin")); }
    QString outside_file() const { return outside.filePath(QStringLiteral("victim")); }
    QTemporaryDir runtime;
    QTemporaryDir outside;
    QByteArray old_;
};

// A process standing for a word processor that a run started with the profile `office`: its
// command line names the profile as LibreOffice's does; it leads a session of its own with a
// child in its group, and, as once its run is killed, it is no child of ours. Its process group.
pid_t start_word_processor_of(const QString& office, const QString& pid_file)
{
    const std::string profile =
        "-env:UserInstallation=" + QUrl::fromLocalFile(office).toString(QUrl::FullyEncoded).toStdString();
    std::string sh = "/bin/sh", c = "-c", script = "setsid sh -c 'echo $$ > \"$0\"; sleep 600 & wait' \"$1\" \"$2\" &",
                name = "soffice", file = path_bytes(pid_file).toStdString();
    char* argv[] = {sh.data(), c.data(), script.data(), name.data(), file.data(), const_cast<char*>(profile.c_str()),
                    nullptr};
    pid_t starter = -1;
    if (posix_spawn(&starter, sh.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(starter, &status, 0);
    for (int waited = 0; waited < 5000; waited += 20) {
        const long group = bytes_of(pid_file).trimmed().toLong();
        if (group > 1)
            return static_cast<pid_t>(group);
        QThread::msleep(20);
    }
    return -1;
}

bool group_gone(pid_t group, int within_ms)
{
    for (int waited = 0; waited < within_ms; waited += 20) {
        if (::kill(-group, 0) != 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

}  // namespace

TEST(run_folders, two_runs_under_one_login_keep_apart_and_each_leaves_nothing_behind)
{
    Session session;
    auto first = std::make_unique<mr_view_copies>();
    const QString first_copy = QFile::decodeName(first->keep_shown(first->make()).c_str());
    write(first_copy, "patient A's document");

    // The second run's start sweeps the folder: the first run's folder is in use and stays.
    auto second = std::make_unique<mr_view_copies>();
    ASSERT_FALSE(first->run_folder().isEmpty());
    EXPECT_NE(first->run_folder(), second->run_folder());
    EXPECT_NE(first->office_folder(), second->office_folder());
    EXPECT_EQ(bytes_of(first_copy), "patient A's document");
    const QString second_copy = QFile::decodeName(second->keep_shown(second->make()).c_str());
    EXPECT_EQ(QFileInfo(second_copy).path(), second->run_folder());

    // Each run's end takes what is its own and nothing of the other's.
    const QString second_folder = second->run_folder();
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(second_folder));
    EXPECT_EQ(bytes_of(first_copy), "patient A's document");
    first.reset();
    EXPECT_EQ(names_in(session.quorlin()), QStringList());
}

TEST(run_folders, a_killed_runs_folder_goes_at_the_next_start_with_its_word_processor_and_a_live_one_stays)
{
    Session session;
    ASSERT_TRUE(QDir().mkpath(session.quorlin() + QStringLiteral("/run-dead/office/user")));
    ASSERT_TRUE(QDir().mkpath(session.quorlin() + QStringLiteral("/run-alive")));
    // What a killed run leaves: its lock, held by nobody, its copy and its word processor.
    write(session.quorlin() + QStringLiteral("/run-dead.lock"), "");
    write(session.quorlin() + QStringLiteral("/run-dead/mr_view-dead-1"), "a killed run's document");
    const pid_t orphan = start_word_processor_of(session.quorlin() + QStringLiteral("/run-dead/office"),
                                                 session.outside.filePath(QStringLiteral("orphan")));
    ASSERT_GT(orphan, 0);
    // A run that is alive (another process holding its lock) and its word processor.
    write(session.quorlin() + QStringLiteral("/run-alive.lock"), "");
    write(session.quorlin() + QStringLiteral("/run-alive/mr_view-alive-1"), "a live run's document");
    const int held = ::open(path_bytes(session.quorlin() + QStringLiteral("/run-alive.lock")).constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t living = start_word_processor_of(session.quorlin() + QStringLiteral("/run-alive/office"),
                                                 session.outside.filePath(QStringLiteral("living")));
    ASSERT_GT(living, 0);
    QThread::msleep(100);  // both have started their child

    {
        mr_view_copies next;
        EXPECT_TRUE(group_gone(orphan, 2000)) << "the killed run's word processor is ended, its child too";
        EXPECT_FALSE(QFileInfo::exists(session.quorlin() + QStringLiteral("/run-dead")));
        EXPECT_FALSE(QFileInfo::exists(session.quorlin() + QStringLiteral("/run-dead.lock")));
        EXPECT_EQ(bytes_of(session.quorlin() + QStringLiteral("/run-alive/mr_view-alive-1")), "a live run's document");
        EXPECT_EQ(::kill(-living, 0), 0) << "the live run's word processor is left alone";
    }
    ::kill(-living, SIGKILL);
    EXPECT_TRUE(group_gone(living, 5000));
    ::close(held);
}

// What an ended run's names may hold when the next run sweeps them.
struct swept_case {
    const char* what;
    std::function<void(const Session&)> plant;
};

class swept_names : public testing::TestWithParam<swept_case> {};

TEST_P(swept_names, are_removed_as_themselves_without_a_hang_and_nothing_outside_is_touched)
{
    const swept_case& c = GetParam();
    Session session;
    ASSERT_TRUE(QDir().mkpath(session.quorlin()));
    ::chmod(path_bytes(session.quorlin()).constData(), 0700);
    write(session.outside_file(), "somebody else's");
    ASSERT_TRUE(QDir().mkpath(session.outside.filePath(QStringLiteral("folder"))));
    write(session.outside.filePath(QStringLiteral("folder/kept")), "kept");
    c.plant(session);

    std::unique_ptr<mr_view_copies> copies;
    ASSERT_TRUE(finishes([&copies] { copies = std::make_unique<mr_view_copies>(); })) << c.what << ": hangs";
    const QString own = QFileInfo(copies->run_folder()).fileName();
    EXPECT_EQ(names_in(session.quorlin()), (QStringList{own, own + QStringLiteral(".lock")})) << c.what;
    EXPECT_EQ(bytes_of(session.outside_file()), "somebody else's") << c.what;
    EXPECT_EQ(names_in(session.outside.path()), (QStringList{QStringLiteral("folder"), QStringLiteral("victim")}))
        << c.what;
    EXPECT_EQ(bytes_of(session.outside.filePath(QStringLiteral("folder/kept"))), "kept") << c.what;
    EXPECT_TRUE(copies->make().made()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    table, swept_names,
    testing::Values(
        swept_case{"a pipe as an ended run's lock",
                   [](const Session& s) {
                       ::mkfifo(path_bytes(s.quorlin() + QStringLiteral("/run-x.lock")).constData(), 0600);
                       QDir().mkpath(s.quorlin() + QStringLiteral("/run-x"));
                   }},
        swept_case{"a link to a file outside as a lock",
                   [](const Session& s) { link(s.outside_file(), s.quorlin() + QStringLiteral("/run-x.lock")); }},
        swept_case{"a link to a folder outside as a run's folder",
                   [](const Session& s) {
                       link(s.outside.filePath(QStringLiteral("folder")), s.quorlin() + QStringLiteral("/run-x"));
                   }},
        swept_case{"links and a pipe inside an ended run's folder",
                   [](const Session& s) {
                       QDir().mkpath(s.quorlin() + QStringLiteral("/run-x/office"));
                       link(s.outside.filePath(QStringLiteral("folder")),
                            s.quorlin() + QStringLiteral("/run-x/office/user"));
                       link(s.outside_file(), s.quorlin() + QStringLiteral("/run-x/mr_view-x-1"));
                       ::mkfifo(path_bytes(s.quorlin() + QStringLiteral("/run-x/mr_view-x-2")).constData(), 0600);
                   }},
        swept_case{"an earlier version's copy as a link",
                   [](const Session& s) { link(s.outside_file(), s.quorlin() + QStringLiteral("/mr_view")); }}),
    [](const testing::TestParamInfo<swept_case>& info) { return "case_" + std::to_string(info.index); });

// What may be planted at the names of the run's word processor profile.
struct profile_case {
    const char* what;
    const char* refused;  // the name the refusal must give, below the profile's parent
    std::function<void(const QString& office, const QString& victim, const QString& victim_folder)> plant;
};

class profile_names : public testing::TestWithParam<profile_case> {};

TEST_P(profile_names, are_refused_by_name_and_no_word_processor_starts_through_them)
{
    const profile_case& c = GetParam();
    QTemporaryDir run;
    QTemporaryDir outside;
    QTemporaryDir tools;
    ::chmod(path_bytes(run.path()).constData(), 0700);
    const QString office = run.filePath(QStringLiteral("office"));
    const QString victim = outside.filePath(QStringLiteral("victim"));
    write(victim, "somebody else's");
    const QString victim_folder = outside.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(victim_folder));
    ::chmod(path_bytes(victim_folder).constData(), 0755);
    // A word processor that says when it was started.
    const QString started = tools.filePath(QStringLiteral("started"));
    write(tools.filePath(QStringLiteral("soffice")), "#!/bin/sh\necho \"$@\" >> '" + path_bytes(started) + "'\n");
    ::chmod(path_bytes(tools.filePath(QStringLiteral("soffice"))).constData(), 0700);
    const QByteArray old_path = qgetenv("PATH");
    qputenv("PATH", path_bytes(tools.path()) + ":/usr/bin:/bin");
    c.plant(office, victim, victim_folder);

    bool opened = true;
    QString refusal;
    const bool finished = finishes([&] {
        platform::WordProcessorInstance instance(office);
        platform::WordProcessor word(instance);
        opened = word.connect() >= 0 && word.open(platform::Text("/nonexistent/mr_view-x-1"), false);
        refusal = instance.refusal();
    });
    qputenv("PATH", old_path);
    ASSERT_TRUE(finished) << c.what << ": hangs";
    EXPECT_FALSE(opened) << c.what;
    EXPECT_TRUE(refusal.contains(run.filePath(QString::fromLatin1(c.refused))))
        << c.what << ": " << refusal.toStdString();
    EXPECT_FALSE(QFile::exists(started)) << c.what << ": the word processor was started";
    EXPECT_EQ(bytes_of(victim), "somebody else's") << c.what;
    EXPECT_EQ(names_in(victim_folder), QStringList()) << c.what;
    EXPECT_EQ(names_in(outside.path()), (QStringList{QStringLiteral("folder"), QStringLiteral("victim")})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    table, profile_names,
    testing::Values(
        profile_case{"the profile a link to a folder outside", "office",
                     [](const QString& office, const QString&, const QString& folder) { link(folder, office); }},
        profile_case{"the profile a pipe", "office",
                     [](const QString& office, const QString&, const QString&) {
                         ::mkfifo(path_bytes(office).constData(), 0600);
                     }},
        profile_case{"the profile's user folder a link", "office/user",
                     [](const QString& office, const QString&, const QString& folder) {
                         QDir().mkpath(office);
                         link(folder, office + QStringLiteral("/user"));
                     }},
        profile_case{"the settings a pipe", "office/user/registrymodifications.xcu",
                     [](const QString& office, const QString&, const QString&) {
                         QDir().mkpath(office + QStringLiteral("/user"));
                         ::mkfifo(path_bytes(office + QStringLiteral("/user/registrymodifications.xcu")).constData(),
                                  0600);
                     }},
        profile_case{"the settings a link to a file outside", "office/user/registrymodifications.xcu",
                     [](const QString& office, const QString& victim, const QString&) {
                         QDir().mkpath(office + QStringLiteral("/user"));
                         link(victim, office + QStringLiteral("/user/registrymodifications.xcu"));
                     }}),
    [](const testing::TestParamInfo<profile_case>& info) { return "case_" + std::to_string(info.index); });
