// vantord: a record file server speaking vantor's protocol (options: server/options.cpp).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/signalfd.h>
#include <atomic>
#include <thread>

#include "server/audit_log.h"
#include "server/gbk_name.h"
#include "server/journal.h"
#include "server/listener.h"
#include "server/local_store.h"
#ifdef VANTORD_WITH_RADOS
#include "server/rados_store.h"
#endif
#include "server/options.h"
#include "server/service_manager.h"
#include "server/settings_file.h"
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
        std::string error;
        documents.store = rados_store::connect(opts.rados->conf, opts.rados->pool, staging_folder(opts), error);
        return documents.store ? std::string() : "cannot serve RADOS pool " + opts.rados->pool + ": " + error;
#endif
    }
    documents.root.reset(::open(opts.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!documents.root)
        return "cannot serve " + opts.root + ": " + std::strerror(errno);
    documents.store = std::make_unique<local_store>(documents.root.get(), opts.root, opts.sync_stores);
    return {};
}

std::string policy_text(const options& o)
{
    return (o.allowed.empty() ? std::string("every peer allowed") : "allowing " + o.allowed_text) +
           (o.read_only ? "; read-only" : "; stores and deletes served");
}

// SIGHUP: --allow and --read-only as the settings file now says; nothing changes when it
// cannot be read or used.
void reload_settings(listener& server, audit_log& log, const std::string& file)
{
    if (file.empty()) {
        log.event("-", "reload-failed", "no settings file (--settings) to re-read; nothing changed", priority::error);
        return;
    }
    std::string error;
    auto words = settings_words(file, "VANTORD_OPTIONS", error);
    options fresh;
    if (words) {
        const command_line::parsed p = command_line::parse("vantord", *words, option_table(fresh));
        if (p.what == command_line::outcome::usage_error)
            error = p.error;
        else if (p.what != command_line::outcome::run || !p.operands.empty())
            error = "VANTORD_OPTIONS holds more than options";
    }
    if (!error.empty()) {
        log.event("-", "reload-failed", file + ": " + error + "; nothing changed", priority::error);
        return;
    }
    server.set_policy(fresh.allowed, fresh.read_only);
    log.event("-", "reloaded", file + ": " + policy_text(fresh));
}

void reload(listener& server, audit_log& log, const std::string& file)
{
    notify_reloading();
    reload_settings(server, log, file);
    notify_ready("reloaded");
}

}  // namespace

int main(int argc, char** argv)
{
    options o;
    const command_line::parsed command = parse_options(argc, argv, o);
    switch (command.what) {
    case command_line::outcome::usage_error:
        report_fatal(command.error + " (vantord --help lists the options)");
        return 2;
    case command_line::outcome::help:
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    case command_line::outcome::version:
        std::puts("vantord " QUORLIN_VERSION);
        return 0;
    case command_line::outcome::run:
        break;
    }

    // The signals arrive through a descriptor, so no thread is ever interrupted by them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (the service's LimitFSIZE, say) a store's write fails, answered -2,
    // rather than the signal ending the server.
    std::signal(SIGXFSZ, SIG_IGN);
    unique_fd stop(::signalfd(-1, &stop_signals, SFD_CLOEXEC));

    served_documents documents;
    if (std::string failed = open_documents(o, documents); !failed.empty()) {
        report_fatal(failed);
        return 1;
    }
    if (!stop) {
        report_fatal(std::string("signalfd: ") + std::strerror(errno));
        return 1;
    }
    if (!gbk_names_supported()) {
        report_fatal("no GBK converter on this system (iconv); names could not be read");
        return 1;
    }

    audit_log log(stdout, is_journal_stream(1));
    served_root served{documents.store.get(), o.read_only};
    listener server(served, log, admission_of(o), message_limits_of(o));
    if (std::string failed = server.bind(o.listen); !failed.empty()) {
        report_fatal("cannot listen on " + o.listen + " port " + std::to_string(vantor::TRANSFER_PORT) + ": " + failed);
        return 1;
    }
    std::vector<std::string> addresses;
    std::string everywhere;
    for (const listening_socket& s : server.sockets()) {
        log_policy(log, s, o);
        log.event(s.where, "listening", documents.store->describe());
        addresses.push_back(s.where);
        everywhere += (everywhere.empty() ? "listening on " : ", ") + s.where;
    }
    notify_ready(everywhere);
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
    listener::signal_handling signals{stop.get(), [&] { reload(server, log, o.settings); },
                                      [&] {
                                          stopping = true;  // the sweep ends first
                                          notify_stopping("finishing the transfers in progress");
                                      }};
    server.serve(signals, std::chrono::seconds(o.drain_seconds));
    stopping = true;
    if (sweep.joinable())
        sweep.join();
    for (const std::string& where : addresses)
        log.event(where, "stopped", "-");
    return 0;
}
