// Throughput of vantor on loopback, measured side by side in one run:
//   - a plain TCP stream of the document's bytes (what the wire could do without the protocol),
//   - the protocol's own bound: a bare request/reply loop with the same message sizes that
//     writes each block to a file,
//   - get_file/put_file against a minimal in-process peer (the library alone),
//   - get_file/put_file against a minimal peer in a process of its own, which writes each stored
//     block before it answers and reads each fetched block when asked (a server's yardstick),
//   - get_file/put_file against vantord (and, with --other-vantord PATH, another build of it
//     measured in the same rounds, for before and after in one run),
//   - many vantor-cli clients fetching from vantord at once (nothing may be lost).
//   bench_transfer [--mib N] [--clients N] [--rounds N] [--each-round 1] [--other-vantord PATH]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/transfer/bench_wire.h"
#include "bench/support/child_process.h"
#include "bench/transfer/peer_process.h"
#include "transfer/vantor.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

using namespace bench;

std::string read_whole(const std::string& path)
{
    std::string s(fs::file_size(path), '\0');
    int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::read(fd, s.data() + done, s.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    return s;
}

// ---- the peers -------------------------------------------------------------------------------

// A minimal protocol peer: serves the document from memory on get and writes stored blocks to a
// file on put; one connection per call, as the library makes them.
class bench_peer {
public:
    bench_peer(const char* address, const std::string& document, std::string store_path)
        : listen_fd_(listen_on(address, 6234)), document_(document), store_path_(std::move(store_path))
    {
        thread_ = std::thread([this] { run(); });
    }
    ~bench_peer()
    {
        ::shutdown(listen_fd_, SHUT_RDWR);
        thread_.join();
        ::close(listen_fd_);
    }

private:
    void run()
    {
        for (;;) {
            int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd < 0)
                return;
            serve(fd);
            ::close(fd);
        }
    }
    void serve(int fd) { serve_peer(fd, store_path_, &document_); }

    int listen_fd_;
    const std::string& document_;
    std::string store_path_;
    std::thread thread_;
};

// ---- measurements ----------------------------------------------------------------------------

double seconds_of(const std::function<void()>& f)
{
    auto start = clock_type::now();
    f();
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_transfer: %s\n", what);
        std::exit(1);
    }
}

// The plain stream: the document's bytes in one direction, written to a file as they arrive.
void plain_stream(const std::string& document, const std::string& target)
{
    int listener = listen_on("127.61.9.1", 6235);
    std::thread sender([&] {
        int fd = ::accept(listener, nullptr, nullptr);
        write_all(fd, document.data(), document.size());
        ::close(fd);
    });
    int fd = connect_to("127.61.9.1", 6235);
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> buf(block);
    std::size_t got = 0;
    for (;;) {
        ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0)
            break;
        write_file_all(out, buf.data(), std::size_t(n));
        got += std::size_t(n);
    }
    ::close(out);
    ::close(fd);
    sender.join();
    ::close(listener);
    require(got == document.size(), "plain stream lost bytes");
}

// The protocol's bound: a bare client loop with the library's message sizes against the same
// minimal peer the library is measured with, writing each block to a file.
void send_name_request(int fd, unsigned type, bool with_option)
{
    unsigned char request[16] = {};
    put_u16(request, type);
    put_u16(request + 2, 4);
    std::memcpy(request + 4, "D:\\b", 4);
    write_all(fd, request, with_option ? 12 : 8);
    read_exact(fd, request, 6);
}

void bound_fetch(const char* peer, const std::string& target)
{
    int fd = connect_to(peer, 6234);
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    send_name_request(fd, 2, false);
    unsigned char request[6] = {0, 13};
    put_u32(request + 2, block);
    std::vector<unsigned char> buf(16400);
    for (;;) {
        write_all(fd, request, 6);
        read_exact(fd, buf.data(), 10);
        std::uint32_t n = get_u32(buf.data() + 6);
        if (get_u32(buf.data() + 2) == 1)
            break;
        read_exact(fd, buf.data(), n);
        write_file_all(out, buf.data(), n);
    }
    ::close(out);
    unsigned char close_request[2] = {0, 20};
    write_all(fd, close_request, 2);
    read_exact(fd, buf.data(), 6);
    ::close(fd);
}

void bound_store(const char* peer, const std::string& source)
{
    int fd = connect_to(peer, 6234);
    int in = ::open(source.c_str(), O_RDONLY);
    send_name_request(fd, 1, true);
    std::vector<unsigned char> buf(16400);
    for (;;) {
        ssize_t n = ::read(in, buf.data() + 6, block);
        if (n <= 0)
            break;
        put_u16(buf.data(), 11);
        put_u32(buf.data() + 2, std::uint32_t(n));
        write_all(fd, buf.data(), 6 + std::size_t(n));
        read_exact(fd, buf.data(), 6);
    }
    ::close(in);
    unsigned char end[2] = {0, 12}, close_request[2] = {0, 20};
    write_all(fd, end, 2);
    read_exact(fd, buf.data(), 6);
    write_all(fd, close_request, 2);
    read_exact(fd, buf.data(), 6);
    ::close(fd);
}

// Vantord is up once a fetch of a missing name is answered rather than refused at connect.
void wait_until_serving(const char* host, const std::string& probe)
{
    for (int i = 0; i < 1000; ++i) {
        int saved = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);  // quiet the "Connect: ..." lines while it starts
        int rc = get_file(host, "absent", probe.c_str(), 1);
        ::dup2(saved, 2);
        ::close(saved);
        ::close(null);
        if (rc != VANTOR_ERR_CONNECT)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    require(false, "vantord did not start");
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t mib = 64;
    int clients = 32;
    int rounds = 15;
    bool each_round = false;
    std::string other_vantord;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--mib")
            mib = std::strtoul(argv[i + 1], nullptr, 10);
        else if (a == "--clients")
            clients = std::atoi(argv[i + 1]);
        else if (a == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (a == "--each-round")
            each_round = std::atoi(argv[i + 1]) != 0;
        else if (a == "--other-vantord")
            other_vantord = argv[i + 1];
    }
    std::signal(SIGPIPE, SIG_IGN);

    char templ[] = "/tmp/vantor-bench-XXXXXX";
    fs::path dir = ::mkdtemp(templ);
    fs::create_directory(dir / "root");
    const std::size_t bytes = mib << 20;
    std::string document(bytes, '\0');
    unsigned x = 12345;
    for (auto& c : document) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    std::string source = (dir / "source.doc").string();
    {
        int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        write_file_all(fd, document.data(), document.size());
        ::close(fd);
    }
    std::string target = (dir / "target.doc").string();
    auto same = [&](const std::string& path) { return read_whole(path) == document; };

    std::printf("vantor on loopback, %zu MiB document, %d rounds after a warm-up, MB = 10^6 bytes\n", mib, rounds);
    std::fflush(stdout);

    // The peer process serves the document from its file from the start.
    std::string peer_file = (dir / "peer.doc").string();
    fs::copy_file(source, peer_file);
    peer_process separate("127.61.9.5", peer_file);

    auto start_vantord = [&](std::vector<std::string> argv, const char* address, const char* root) {
        fs::create_directory(dir / root);
        argv.insert(argv.begin() + 1, {"--root", (dir / root).string(), "--listen", address});
        int pid = spawn(argv);
        wait_until_serving(address, (dir / "probe").string());
        return pid;
    };
    // All clients come from one address here, as many at once as asked for. The other build
    // serves one client at a time, so it is given no options an older build may not know.
    int server = start_vantord({VANTORD_PATH, "--max-per-peer", std::to_string(std::max(clients, 8)), "--max-clients",
                                std::to_string(std::max(clients, 64))},
                               "127.61.9.3", "root");
    int other = other_vantord.empty() ? -1 : start_vantord({other_vantord}, "127.61.9.6", "root-other");
    // The same server without syncing stores to disk, to show what the sync costs.
    fs::create_directory(dir / "root-nosync");
    int unsynced =
        spawn({VANTORD_PATH, "--root", (dir / "root-nosync").string(), "--listen", "127.61.9.4", "--no-sync"});
    wait_until_serving("127.61.9.4", (dir / "probe").string());

    // Every figure is measured once per round, beside the bound it is compared with (the fetches
    // together, the stores together), in an order that rotates from round to round, so that
    // neither a busy moment of the shared machine nor the after-effects of the step before fall
    // on one figure more than on another. A first round warms up and is not counted. Ratios are
    // also taken per round, each figure against its bound measured moments before or after it,
    // and their median is reported beside the ratio of the best rounds: it moves far less.
    enum {
        stream,
        bound_get,
        lib_get,
        p_get,
        d_get,
        o_get,
        bound_put,
        lib_put,
        p_put,
        d_put,
        o_put,
        d_put_nosync,
        figures
    };
    struct step {
        int figure;
        std::function<void()> run;
        std::function<bool()> intact;
    };
    auto target_intact = [&] { return same(target); };
    auto unchecked = [] { return true; };
    std::vector<step> fetches = {
        {stream, [&] { plain_stream(document, target); }, unchecked},
        {bound_get, [&] { bound_fetch("127.61.9.2", target); }, target_intact},
        {lib_get,
         [&] { require(get_file("127.61.9.2", "D:\\bench.doc", target.c_str(), 1) == VANTOR_OK, "get_file failed"); },
         target_intact},
        {p_get,
         [&] {
             require(get_file("127.61.9.5", "D:\\bench.doc", target.c_str(), 1) == VANTOR_OK,
                     "get_file from the peer process failed");
         },
         target_intact},
        {d_get,
         [&] {
             require(get_file("127.61.9.3", "D:\\MRDATA\\bench.doc", target.c_str(), 1) == VANTOR_OK,
                     "get_file from vantord failed");
         },
         target_intact},
    };
    std::vector<step> stores = {
        {bound_put, [&] { bound_store("127.61.9.2", source); }, target_intact},
        {lib_put,
         [&] { require(put_file("127.61.9.2", source.c_str(), "D:\\bench.doc", 1) == VANTOR_OK, "put_file failed"); },
         target_intact},
        {p_put,
         [&] {
             require(put_file("127.61.9.5", source.c_str(), "D:\\bench.doc", 1) == VANTOR_OK,
                     "put_file to the peer process failed");
         },
         [&] { return same(peer_file); }},
        {d_put,
         [&] {
             require(put_file("127.61.9.3", source.c_str(), "D:\\MRDATA\\bench.doc", 1) == VANTOR_OK,
                     "put_file to vantord failed");
         },
         [&] { return same((dir / "root" / "D" / "MRDATA" / "bench.doc").string()); }},
        {d_put_nosync,
         [&] {
             require(put_file("127.61.9.4", source.c_str(), "D:\\bench.doc", 1) == VANTOR_OK,
                     "put_file to vantord --no-sync failed");
         },
         [&] { return same((dir / "root-nosync" / "D" / "bench.doc").string()); }},
    };
    if (other > 0) {
        fetches.push_back({o_get,
                           [&] {
                               require(get_file("127.61.9.6", "D:\\MRDATA\\bench.doc", target.c_str(), 1) == VANTOR_OK,
                                       "get_file from the other vantord failed");
                           },
                           target_intact});
        stores.push_back({o_put,
                          [&] {
                              require(put_file("127.61.9.6", source.c_str(), "D:\\MRDATA\\bench.doc", 1) == VANTOR_OK,
                                      "put_file to the other vantord failed");
                          },
                          [&] { return same((dir / "root-other" / "D" / "MRDATA" / "bench.doc").string()); }});
    }
    static const char* const names[figures] = {"plain TCP stream",           "protocol bound, fetch",
                                               "get_file, library alone",    "get_file from a peer process",
                                               "get_file from vantord",      "get_file from other vantord",
                                               "protocol bound, store",      "put_file, library alone",
                                               "put_file to a peer process", "put_file to vantord",
                                               "put_file to other vantord",  "put_file to vantord --no-sync"};
    std::vector<double> rates[figures];
    {
        bench_peer peer("127.61.9.2", document, target);
        // The warm-up stores first: the fetch from vantord needs the document there.
        for (int round = -1; round < rounds; ++round) {
            std::vector<const step*> order;
            std::size_t turn = round < 0 ? 0 : std::size_t(round);
            for (const auto* group : round % 2 == 0 ? std::vector{&fetches, &stores} : std::vector{&stores, &fetches})
                for (std::size_t k = 0; k < group->size(); ++k)
                    order.push_back(&(*group)[(k + turn) % group->size()]);
            for (const step* next : order) {
                const step& s = *next;
                // Freeing the previous copy's pages and writing back what is dirty is not the
                // transfer's cost: it happens untimed.
                fs::remove(target);
                ::sync();
                double t = seconds_of(s.run);
                if (!s.intact()) {
                    std::fprintf(stderr, "bench_transfer: %s corrupted the document\n", names[s.figure]);
                    std::exit(1);
                }
                if (round >= 0)
                    rates[s.figure].push_back(double(bytes) / t / 1e6);
            }
        }
    }

    if (each_round) {
        std::printf("\nMB/s of each round\n");
        for (int f = 0; f < figures; ++f) {
            if (rates[f].empty())
                continue;
            std::printf("%-30s", names[f]);
            for (double r : rates[f])
                std::printf(" %4.0f", r);
            std::printf("\n");
        }
    }

    auto best = [&](int f) { return *std::max_element(rates[f].begin(), rates[f].end()); };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    auto paired = [&](int f, int bound) {
        std::vector<double> r;
        for (std::size_t i = 0; i < rates[f].size(); ++i)
            r.push_back(rates[f][i] / rates[bound][i]);
        return r;
    };
    // The middle half of the rounds' ratios: how far one run's figure can be trusted.
    auto quartiles = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::pair{v[v.size() / 4], v[(3 * v.size()) / 4]};
    };
    std::printf("\n%-44s %17s   %s\n", "", "MB/s", "ratio to the bound");
    std::printf("%-44s %8s %8s %10s  %s\n", "", "best", "median", "best/best", "per round: median (middle half)");
    auto row = [&](const char* label, int f, int bound, const char* note) {
        if (rates[f].empty() || rates[bound].empty())
            return;  // not measured in this run
        std::printf("%-44s %8.0f %8.0f", label, best(f), median(rates[f]));
        if (f == bound) {
            std::printf("\n");
            return;
        }
        auto ratios = paired(f, bound);
        auto [low, high] = quartiles(ratios);
        if (f == stream)
            std::printf(" %9.2fx  %5.2fx (%.2f-%.2f)  %s\n", best(f) / best(bound), median(ratios), low, high, note);
        else
            std::printf(" %9.1f%%  %5.1f%% (%.0f-%.0f)  %s\n", 100 * best(f) / best(bound), 100 * median(ratios),
                        100 * low, 100 * high, note);
    };
    row("plain TCP stream", stream, bound_get, "of the fetch bound");
    row("protocol bound, fetch (request/reply loop)", bound_get, bound_get, "");
    row("protocol bound, store (block/status loop)", bound_put, bound_put, "");
    row("get_file, library alone", lib_get, bound_get, "of the fetch bound");
    row("put_file, library alone", lib_put, bound_put, "of the store bound");
    row("get_file from a peer process", p_get, bound_get, "of the fetch bound");
    row("put_file to a peer process", p_put, bound_put, "of the store bound");
    row("get_file from vantord", d_get, bound_get, "of the fetch bound");
    row("put_file to vantord", d_put, bound_put, "of the store bound (vantord syncs each store)");
    row("put_file to vantord --no-sync", d_put_nosync, bound_put, "of the store bound");
    row("get_file from vantord", d_get, p_get, "of the peer process");
    row("put_file to vantord", d_put, p_put, "of the peer process (which does not sync)");
    row("put_file to vantord --no-sync", d_put_nosync, p_put, "of the peer process");
    row("get_file from other vantord", o_get, p_get, "of the peer process");
    row("put_file to other vantord", o_put, p_put, "of the peer process");
    row("get_file from vantord", d_get, o_get, "of the other vantord");
    row("put_file to vantord", d_put, o_put, "of the other vantord");

    // Many clients at once: separate processes (the library is not reentrant).
    std::printf("\nclients fetching the %zu MiB document from vantord at once (vantor-cli)\n", mib);
    std::printf("%8s %12s %14s %8s\n", "clients", "seconds", "aggregate MB/s", "intact");
    std::vector<int> counts = {1, 2, 4, 8};
    if (std::find(counts.begin(), counts.end(), clients) == counts.end())
        counts.push_back(clients);
    bool all_intact = true;
    for (int n : counts) {
        std::vector<int> pids;
        double t = seconds_of([&] {
            for (int i = 0; i < n; ++i)
                pids.push_back(spawn({VANTOR_CLI_PATH, "get", "127.61.9.3", "D:\\MRDATA\\bench.doc",
                                      (dir / ("copy" + std::to_string(i))).string()}));
            for (int pid : pids)
                require(wait_exit(pid) == 0, "a concurrent fetch failed");
        });
        int intact = 0;
        for (int i = 0; i < n; ++i) {
            std::string copy = (dir / ("copy" + std::to_string(i))).string();
            intact += same(copy) ? 1 : 0;
            fs::remove(copy);
        }
        all_intact = all_intact && intact == n;
        std::printf("%8d %12.2f %14.0f %5d/%d\n", n, t, double(bytes) * n / t / 1e6, intact, n);
    }
    std::printf("cores: %u\n", std::thread::hardware_concurrency());

    if (other > 0) {
        ::kill(other, SIGTERM);
        require(wait_exit(other) == 0, "the other vantord did not stop cleanly");
    }
    ::kill(server, SIGTERM);
    ::kill(unsynced, SIGTERM);
    require(wait_exit(server) == 0 && wait_exit(unsynced) == 0, "vantord did not stop cleanly");
    fs::remove_all(dir);
    return all_intact ? 0 : 1;
}
