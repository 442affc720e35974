// Start-up to the login dialog, beside an empty Qt dialog's start-up, in one run.
//
//   bench_app [RUNS [PROGRAM...]]
//
// RUNS defaults to 50 runs of each program; a Release build gives the figures. Each PROGRAM (a
// copy of bench_app_quorlin from another build, say) is measured beside the others, so a change
// shows before and after in the same run; each must open w_login as quorlin does.
//
// Each run starts a program afresh (posix_spawn) on the offscreen platform and takes the time
// from just before the spawn to the moment the program's first dialog has been painted, as the
// program's probe reports it on descriptor 3 (probe.h). The programs take turns, the order
// rotating every round, so that a slow spell of the machine falls on all of them alike.
// quorlin runs in a temporary working folder holding a quorlin.ini: the login dialog shows before
// any connection is tried, so no database is needed. The probe closes the dialog, and quorlin
// ends as after a cancelled login. Its cache folder is one of the run's own: an ordinary start
// finds what the runs before it kept (the splash's pictures); "first start" gets an empty one
// every time, as after an installation or an upgrade.

#include "probe.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using startup_probe::moment;

namespace {

class unique_fd {
public:
    explicit unique_fd(int fd = -1) : fd_(fd) {}
    unique_fd(unique_fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    unique_fd& operator=(unique_fd&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~unique_fd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The working folder of the runs, removed at the end.
class temp_folder {
public:
    temp_folder()
    {
        std::string pattern = (fs::temp_directory_path() / "bench_app.XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~temp_folder()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct program {
    const char* title;
    fs::path file;
    const char* dialog;  // object name of the dialog its start-up ends with ("" for none)
    std::vector<startup_probe::record> runs;  // moments relative to the spawn
    bool empty_cache = false;  // started with nothing kept from an earlier run
};

// The environment of a start with an empty cache folder of its own.
std::vector<std::string> empty_cache_environment(const fs::path& cache)
{
    std::error_code ignored;
    fs::remove_all(cache, ignored);
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        if (std::strncmp(*v, "XDG_CACHE_HOME=", 15) != 0)
            variables.emplace_back(*v);
    }
    variables.push_back("XDG_CACHE_HOME=" + cache.string());
    return variables;
}

// A pipe whose write end the child gets as descriptor 3; both ends above 3 here, so that the
// dup2 of the spawn always makes a fresh descriptor without close-on-exec.
std::optional<std::pair<unique_fd, unique_fd>> report_pipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    unique_fd read_end(::fcntl(ends[0], F_DUPFD_CLOEXEC, 10));
    unique_fd write_end(::fcntl(ends[1], F_DUPFD_CLOEXEC, 10));
    ::close(ends[0]);
    ::close(ends[1]);
    if (read_end.get() < 0 || write_end.get() < 0)
        return std::nullopt;
    return std::pair{std::move(read_end), std::move(write_end)};
}

// One start-up: the moments relative to the spawn, or nullopt (with a word why) when the program
// failed or reported nothing.
std::optional<startup_probe::record> run_once(const program& p, const fs::path& log)
{
    auto pipe = report_pipe();
    if (!pipe) {
        std::fprintf(stderr, "bench_app: pipe: %s\n", std::strerror(errno));
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe->second.get(), startup_probe::report_fd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    std::string name = p.file.filename().string();
    char* argv[] = {name.data(), nullptr};
    std::vector<std::string> variables;
    std::vector<char*> environment;
    if (p.empty_cache) {
        variables = empty_cache_environment(fs::current_path() / "empty-cache");
        for (std::string& v : variables)
            environment.push_back(v.data());
        environment.push_back(nullptr);
    }
    pid_t pid = 0;
    const std::int64_t start = startup_probe::now_ns();
    const int spawned =
        ::posix_spawn(&pid, p.file.c_str(), &actions, nullptr, argv, p.empty_cache ? environment.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    pipe->second.reset();
    if (spawned != 0) {
        std::fprintf(stderr, "bench_app: cannot start %s: %s\n", p.file.c_str(), std::strerror(spawned));
        return std::nullopt;
    }

    startup_probe::record r{};
    char* into = reinterpret_cast<char*>(&r);
    std::size_t got = 0;
    while (got < sizeof r) {
        const ssize_t n = ::read(pipe->first.get(), into + got, sizeof r - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (got != sizeof r || r.at[startup_probe::dialog_painted] == 0) {
        std::fprintf(stderr, "bench_app: %s showed no dialog; its output:\n", p.title);
        return std::nullopt;
    }
    r.dialog[sizeof r.dialog - 1] = 0;
    if (std::strcmp(r.dialog, p.dialog) != 0) {
        std::fprintf(stderr, "bench_app: %s showed the dialog \"%s\" first, not \"%s\"; its output:\n", p.title,
                     r.dialog, p.dialog);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_app: %s did not end normally; its output:\n", p.title);
        return std::nullopt;
    }
    for (std::int64_t& at : r.at) {
        if (at != 0)
            at -= start;
    }
    return r;
}

struct summary {
    double mean = 0, median = 0, min = 0, stdev = 0;
};

summary summarise(const std::vector<startup_probe::record>& runs, moment m)
{
    std::vector<double> ms;
    for (const auto& r : runs) {
        if (r.at[m] != 0)
            ms.push_back(double(r.at[m]) / 1e6);
    }
    summary s;
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    for (double v : ms)
        s.mean += v;
    s.mean /= double(ms.size());
    const std::size_t n = ms.size();
    s.median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    s.min = ms.front();
    double square = 0;
    for (double v : ms)
        square += (v - s.mean) * (v - s.mean);
    s.stdev = n > 1 ? std::sqrt(square / double(n - 1)) : 0;
    return s;
}

// Enough of an initialisation file for the login dialog to open; nothing connects before OK.
bool write_profile(const fs::path& folder)
{
    std::ofstream ini(folder / "quorlin.ini", std::ios::binary);
    ini << "[DataBase]\r\n"
           "dbms=ODBC\r\n"
           "servername=bench\r\n"
           "database=quorlin\r\n"
           "userid=doctor1\r\n"
           "dbparm=ConnectString='DSN=quorlin'\r\n";
    return bool(ini.flush());
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    if (runs < 1) {
        std::fprintf(stderr, "usage: bench_app [RUNS [PROGRAM...]]\n");
        return 2;
    }
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    std::vector<program> programs = {
        {"empty Qt dialog", here / "bench_app_empty_dialog", "", {}},
        {"dialog + label (Latin)", here / "bench_app_label_dialog", "", {}},
        {"dialog + label (Chinese)", here / "bench_app_chinese_label_dialog", "", {}},
        {"quorlin to w_login", here / "bench_app_quorlin", "w_login", {}},
        {"quorlin, first start", here / "bench_app_quorlin", "w_login", {}, true},
    };
    for (int i = 2; i < argc; ++i)
        programs.push_back({argv[i], fs::absolute(argv[i]), "w_login", {}});
    temp_folder folder;
    if (folder.path().empty() || !write_profile(folder.path())) {
        std::fprintf(stderr, "bench_app: cannot prepare a working folder\n");
        return 1;
    }
    const fs::path log = folder.path() / "children.log";
    if (::chdir(folder.path().c_str()) != 0 || ::setenv("QT_QPA_PLATFORM", "offscreen", 1) != 0 ||
        ::setenv("XDG_CACHE_HOME", (folder.path() / "cache").c_str(), 1) != 0) {
        std::fprintf(stderr, "bench_app: cannot enter %s\n", folder.path().c_str());
        return 1;
    }

    constexpr int warm_up = 3;  // fill the page cache; not counted
    const std::size_t count = programs.size();
    for (int round = 0; round < warm_up + runs; ++round) {
        for (std::size_t i = 0; i < count; ++i) {
            program& p = programs[(i + std::size_t(round)) % count];
            const auto r = run_once(p, log);
            if (!r) {
                std::ifstream text(log);
                std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(text), {}).c_str());
                return 1;
            }
            if (round >= warm_up)
                p.runs.push_back(*r);
        }
    }

    std::printf("Start-up to the first dialog painted, offscreen, %d interleaved runs each (ms)\n", runs);
    std::printf("  %-30s %8s %8s %8s %8s %9s %9s\n", "", "mean", "median", "min", "stdev", "x mean", "x median");
    const summary reference = summarise(programs.front().runs, startup_probe::dialog_painted);
    for (const program& p : programs) {
        const summary s = summarise(p.runs, startup_probe::dialog_painted);
        std::printf("  %-30s %8.2f %8.2f %8.2f %8.2f %8.2fx %8.2fx\n", p.title, s.mean, s.median, s.min, s.stdev,
                    s.mean / reference.mean, s.median / reference.median);
    }
    // Beside the dialog with one Chinese label, round by round (both ran in the same round).
    const program& label = programs[2];
    for (std::size_t i = 3; i < count; ++i) {
        std::vector<double> ratios;
        for (std::size_t r = 0; r < programs[i].runs.size() && r < label.runs.size(); ++r) {
            const auto ms = [](const auto& run) {
                return double(run.at[startup_probe::dialog_painted]);  // from the spawn
            };
            ratios.push_back(ms(programs[i].runs[r]) / ms(label.runs[r]));
        }
        std::sort(ratios.begin(), ratios.end());
        if (!ratios.empty())
            std::printf(
                "  %-30s %.2fx the dialog with one Chinese label (median of the rounds' ratios, middle half %.2f-%.2f)\n",
                programs[i].title, ratios[ratios.size() / 2], ratios[ratios.size() / 4],
                ratios[(3 * ratios.size()) / 4]);
    }
    std::printf("Target: quorlin within 1.30x the dialog with one Chinese label.\n\n");

    std::printf("Where the time goes: median moment after the spawn (ms)\n");
    std::printf("  %-30s %8s %8s %8s %8s %8s %8s\n", "", "loaded", "QApp", "window", "painted", "dialog", "painted");
    for (const program& p : programs) {
        std::printf("  %-30s", p.title);
        for (int m = 0; m < startup_probe::moment_count; ++m)
            std::printf(" %8.2f", summarise(p.runs, moment(m)).median);
        std::printf("\n");
    }
    std::printf(
        "  (loaded: static initialisation; QApp: application constructed; window/painted: first\n"
        "   top-level window shown/painted (quorlin's splash); dialog/painted: the dialog)\n");
    return 0;
}
