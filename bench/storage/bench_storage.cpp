// vantord on a local folder and on a RADOS pool, measured side by side in rotating rounds:
//   - one client: store and fetch latency of whole documents (p50, p90),
//   - several clients at once (vantor-cli processes: the library's calls may not overlap in one
//     process): aggregate store and fetch throughput.
// The local folder is the floor a pool is compared with; a ward's real load is ~0.1 store a second.
//   bench_storage --ceph-conf FILE [--documents N] [--kib N] [--rounds N] [--clients N]
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/child_process.h"
#include "transfer/vantor.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

using bench::spawn;
using bench::wait_exit;

// Defaults stand for options not given, except ceph_conf, without which main prints the usage and
// returns 2.
struct settings {
    std::string ceph_conf;
    int documents = 200;
    int kib = 200;
    int rounds = 5;
    int clients = 8;
};

// A file that cannot be opened reads as an empty string; start relies on this while the log does
// not exist yet.
std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One vantord under test. The address is both its --listen argument and the host the clients
// connect to; pid stays -1 until start sets it.
struct server {
    const char* name;
    const char* address;
    std::vector<std::string> storage;  // vantord's arguments saying where the documents are
    int pid = -1;
};

void start(server& s, const fs::path& scratch)
{
    std::vector<std::string> argv = {VANTORD_PATH, "--listen", s.address};
    argv.insert(argv.end(), s.storage.begin(), s.storage.end());
    const std::string log = (scratch / (std::string(s.name) + ".log")).string();
    s.pid = spawn(argv, log);
    // The server counts as ready once its log contains " listening ". Polling every 5 ms for up to
    // 2000 turns gives it about 10 seconds, and the check is repeated below to tell success from
    // running out of turns.
    for (int i = 0; i < 2000 && read_all(log).find(" listening ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (read_all(log).find(" listening ") == std::string::npos) {
        std::fprintf(stderr, "bench_storage: vantord (%s) did not start:\n%s", s.name, read_all(log).c_str());
        std::exit(1);
    }
}

double ms(clock_type::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy because it sorts. The index is q times the size, rounded down: 5 values at 0.5 give
// index 2, the middle one, while 200 give index 100, the upper of the two middle ones. The min
// keeps q = 1 inside the vector, and an empty vector gives 0.
double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

// One server's results; each vector gains one entry per round, so the ranges printed at the end
// show the spread between rounds, not between single calls.
struct figures {
    std::vector<double> store_ms, fetch_ms, store_mbs, fetch_mbs;
};

// Needs a started server and the file "doc" already in scratch. Single-client latencies come
// first, then the parallel throughput; any failed transfer ends the whole bench, since a partial
// round would distort the figures.
void one_round(const server& s, const settings& set, const fs::path& scratch, int round, figures& f)
{
    const std::string doc = (scratch / "doc").string(), back = (scratch / "back").string();
    std::vector<double> stores, fetches;
    for (int i = 0; i < set.documents; ++i) {
        // The round number is in the name, so this loop never stores to a name it used in an
        // earlier round.
        const std::string name = "B:\\r" + std::to_string(round) + "\\" + std::to_string(i) + ".doc";
        auto t0 = clock_type::now();
        if (put_file(s.address, doc.c_str(), name.c_str(), 2) != 0) {
            std::fprintf(stderr, "bench_storage: a store to %s failed\n", s.name);
            std::exit(1);
        }
        auto t1 = clock_type::now();
        if (get_file(s.address, name.c_str(), back.c_str(), 1) != 0) {
            std::fprintf(stderr, "bench_storage: a fetch from %s failed\n", s.name);
            std::exit(1);
        }
        auto t2 = clock_type::now();
        stores.push_back(ms(t1 - t0));
        fetches.push_back(ms(t2 - t1));
    }
    f.store_ms.push_back(quantile(stores, 0.5));
    f.fetch_ms.push_back(quantile(fetches, 0.5));

    // Several clients at once, each storing then fetching its own documents.
    const double mib = double(set.kib) / 1024.0;
    // Runs one verb in all clients at once and returns the aggregate MiB/s. The time includes
    // starting the shells and a vantor-cli process per document.
    auto together = [&](const char* verb) {
        const auto t0 = clock_type::now();
        std::vector<int> pids;
        for (int c = 0; c < set.clients; ++c) {
            // The single quotes keep the backslashes literal and close just before $i, so the
            // shell still expands the loop counter: client 3 uses B:\c3\1.doc to B:\c3\20.doc.
            const std::string script =
                std::string("for i in $(seq 1 20); do ") + VANTOR_CLI_PATH +
                (std::strcmp(verb, "put") == 0 ? std::string(" put ") + s.address + " " + doc + " 'B:\\c" +
                                                     std::to_string(c) + "\\'$i.doc --option 2"
                                               : std::string(" get ") + s.address + " 'B:\\c" + std::to_string(c) +
                                                     "\\'$i.doc " + (scratch / ("c" + std::to_string(c))).string()) +
                " >/dev/null || exit 1; done";
            pids.push_back(spawn({"/bin/sh", "-c", script}, "/dev/null"));
        }
        // The clock stops only after the slowest client has been reaped. A failed transfer makes
        // its shell exit with 1, which is caught here.
        for (int pid : pids)
            if (wait_exit(pid) != 0) {
                std::fprintf(stderr, "bench_storage: a client of %s failed\n", s.name);
                std::exit(1);
            }
        // The 20 matches the loop count in the script and must change with it. With the defaults,
        // 8 clients move 8 * 20 * 200 / 1024 = 31.25 MiB.
        return double(set.clients) * 20 * mib / std::chrono::duration<double>(clock_type::now() - t0).count();
    };
    f.store_mbs.push_back(together("put"));
    // The get reads the names the put has just stored, so the order of these two lines matters.
    f.fetch_mbs.push_back(together("get"));
}

// Formats the median with the lowest and highest value; v must hold at least one entry, as both
// extremes are dereferenced.
std::string range(const std::vector<double>& v, const char* unit)
{
    char text[96];
    std::snprintf(text, sizeof text, "%7.2f (%.2f–%.2f) %s", quantile(v, 0.5), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()), unit);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    settings set;
    // Options are read in name and value pairs; an unknown name is skipped with its value, and a
    // last word without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--ceph-conf")
            set.ceph_conf = argv[i + 1];
        else if (a == "--documents")
            set.documents = std::atoi(argv[i + 1]);
        else if (a == "--kib")
            set.kib = std::atoi(argv[i + 1]);
        else if (a == "--rounds")
            set.rounds = std::atoi(argv[i + 1]);
        else if (a == "--clients")
            set.clients = std::atoi(argv[i + 1]);
    }
    if (set.ceph_conf.empty()) {
        std::fprintf(stderr,
                     "usage: bench_storage --ceph-conf FILE [--documents N] [--kib N] [--rounds N] "
                     "[--clients N]\n");
        return 2;
    }
    const fs::path scratch = fs::temp_directory_path() / ("bench-storage-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "root");
    {
        // The inner block closes the stream, so the document is fully written before any client
        // reads it.
        std::ofstream doc(scratch / "doc", std::ios::binary);
        std::string bytes(std::size_t(set.kib) * 1024, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 2654435761u >> 13);
        doc << bytes;
    }
    std::vector<server> servers = {{"folder", "127.61.52.1", {"--root", (scratch / "root").string()}},
                                   {"pool", "127.61.52.2", {"--storage", "rados:" + set.ceph_conf + ":vantor"}}};
    for (server& s : servers)
        start(s, scratch);
    // f runs parallel to servers: index 0 is the folder and 1 the pool, an order the closing
    // ratios depend on.
    std::vector<figures> f(servers.size());
    for (int round = 0; round < set.rounds; ++round)
        for (std::size_t k = 0; k < servers.size(); ++k) {
            // Rotating which goes first, so neither always meets a warm or a cold cache.
            const std::size_t i = (k + std::size_t(round)) % servers.size();
            one_round(servers[i], set, scratch, round, f[i]);
        }
    std::printf("vantord, %d documents of %d KiB a round, %d rounds, median (range of round medians)\n", set.documents,
                set.kib, set.rounds);
    for (std::size_t i = 0; i < servers.size(); ++i) {
        std::printf("  %-6s store p50 %s   fetch p50 %s\n", servers[i].name, range(f[i].store_ms, "ms").c_str(),
                    range(f[i].fetch_ms, "ms").c_str());
        std::printf("  %-6s %d clients: store %s   fetch %s\n", servers[i].name, set.clients,
                    range(f[i].store_mbs, "MiB/s").c_str(), range(f[i].fetch_mbs, "MiB/s").c_str());
    }
    // These are ratios of latencies, so 2.00× means the pool takes twice as long as the folder.
    std::printf("  pool / folder: store p50 %.2f×, fetch p50 %.2f×\n",
                quantile(f[1].store_ms, 0.5) / quantile(f[0].store_ms, 0.5),
                quantile(f[1].fetch_ms, 0.5) / quantile(f[0].fetch_ms, 0.5));
    for (server& s : servers) {
        ::kill(s.pid, SIGTERM);
        // Each server is reaped before its root and log are deleted below.
        wait_exit(s.pid);
    }
    fs::remove_all(scratch);
    return 0;
}
