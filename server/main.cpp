// vantord: a record file server speaking vantor's protocol (options: server/options.cpp).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/signalfd.h>
#include <atomic>
#include <thread>

#include "server/audit_log.h"
#include "server/gbk_name.h"
#include "server/listener.h"
#include "server/local_store.h"
#ifdef VANTORD_WITH_RADOS
#include "server/rados_store.h"
#endif
#include "server/options.h"
#include "server/stale_stores.h"
#include "server/unique_fd.h"
#include "transfer/codec.h"

using namespace vantord;

namespace {

// What the trail says at start about who is served and what they may do.
void log_policy(audit_log& log, const listening_socket& s, const options& opts)
{
    const std::string& where = s.where;
    if (!opts.allowed.empty())
        log.event(where, "allowing", opts.allowed_text);
    else if (!s.loopback)
        log.event(where, "allowing", "every peer that reaches this address (no --allow given)");
    if (opts.read_only)
        log.event(where, "read-only", "stores and deletes are refused");
}

struct served_documents {
    unique_fd root;  // the served folder, when the documents are in one
    std::unique_ptr<record_store> store;
};

// Opens where the documents are kept; empty, or why it cannot.
std::string open_documents(const options& opts, served_documents& documents)
{
    if (opts.rados) {
#ifdef VANTORD_WITH_RADOS
        const char* tmp = std::getenv("TMPDIR");
        std::string error;
        documents.store =
            rados_store::connect(opts.rados->conf, opts.rados->pool, tmp && *tmp ? tmp : "/var/tmp", error);
        return documents.store ? std::string() : "cannot serve RADOS pool " + opts.rados->pool + ": " + error;
#endif
    }
    documents.root.reset(::open(opts.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!documents.root)
        return "cannot serve " + opts.root + ": " + std::strerror(errno);
    documents.store = std::make_unique<local_store>(documents.root.get(), opts.root, opts.sync_stores);
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    auto opts = parse_options(argc, argv, error);
    if (!opts) {
        std::fprintf(stderr, "vantord: %s\n%s", error.c_str(), usage_text);
        return 2;
    }
    if (opts->help) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (opts->version) {
        std::puts("vantord " QUORLIN_VERSION);
        return 0;
    }

    // The signals arrive through a descriptor, so no thread is ever interrupted by them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (the service's LimitFSIZE, say) a store's write fails, answered -2,
    // rather than the signal ending the server.
    std::signal(SIGXFSZ, SIG_IGN);
    unique_fd stop(::signalfd(-1, &stop_signals, SFD_CLOEXEC));

    served_documents documents;
    if (std::string failed = open_documents(*opts, documents); !failed.empty()) {
        std::fprintf(stderr, "vantord: %s\n", failed.c_str());
        return 1;
    }
    if (!stop) {
        std::fprintf(stderr, "vantord: signalfd: %s\n", std::strerror(errno));
        return 1;
    }
    if (!gbk_names_supported()) {
        std::fprintf(stderr,
                     "vantord: no GBK converter on this system (iconv); "
                     "names could not be read\n");
        return 1;
    }

    audit_log log(stdout);
    served_root served{documents.store.get(), opts->read_only};
    admission admit{opts->max_clients, opts->max_per_peer, opts->max_waiting_per_peer, opts->max_waiting,
                    opts->allowed};
    message_limits limits{std::chrono::seconds(opts->idle_timeout), std::chrono::seconds(opts->message_timeout)};
    listener server(served, log, admit, limits);
    if (std::string failed = server.bind(opts->listen); !failed.empty()) {
        std::fprintf(stderr, "vantord: cannot listen on %s port %d: %s\n", opts->listen.c_str(), vantor::TRANSFER_PORT,
                     failed.c_str());
        return 1;
    }
    std::vector<std::string> addresses;
    for (const listening_socket& s : server.sockets()) {
        log_policy(log, s, *opts);
        log.event(s.where, "listening", documents.store->describe());
        addresses.push_back(s.where);
    }
    // Beside serving, so that a large root does not keep the wards waiting; stores of this
    // process are never taken for stale ones.
    // (A pool needs no sweep: a store reaches it whole or not at all.)
    std::atomic<bool> stopping{false};
    std::thread sweep;
    if (documents.root)
        sweep = std::thread([root = documents.root.get(), &log, &stopping] {
            const std::size_t removed = remove_stale_stores(root, log, stopping);
            log.event("-", "swept", std::to_string(removed) + " stale stores removed");
        });
    server.serve(stop.get());
    stopping = true;
    if (sweep.joinable())
        sweep.join();
    for (const std::string& where : addresses)
        log.event(where, "stopped", "-");
    return 0;
}
