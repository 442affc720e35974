// vantord: a record file server speaking vantor's protocol.
//   vantord --root DIR [--listen ADDR] [--max-clients N] [--idle-timeout SECONDS] [--no-sync]
// Serves DIR on ADDR (default 127.0.0.1), port 6234, until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/signalfd.h>

#include "server/audit_log.h"
#include "server/listener.h"
#include "server/options.h"
#include "server/unique_fd.h"
#include "transfer/codec.h"

using namespace vantord;

int main(int argc, char** argv)
{
    std::string error;
    auto opts = parse_options(argc, argv, error);
    if (!opts) {
        std::fprintf(stderr, "vantord: %s\nusage: vantord --root DIR [--listen ADDR] "
                             "[--max-clients N] [--idle-timeout SECONDS] [--no-sync]\n",
                     error.c_str());
        return 2;
    }

    // The signals arrive through a descriptor, so no thread is ever interrupted by them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    unique_fd stop(::signalfd(-1, &stop_signals, SFD_CLOEXEC));

    unique_fd root(::open(opts->root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) {
        std::fprintf(stderr, "vantord: cannot serve %s: %s\n", opts->root.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (!stop) {
        std::fprintf(stderr, "vantord: signalfd: %s\n", std::strerror(errno));
        return 1;
    }

    audit_log log(stdout);
    const std::string address = opts->listen + ":" + std::to_string(vantor::TRANSFER_PORT);
    listener server(served_root{root.get(), opts->sync_stores}, log, opts->max_clients, opts->idle_timeout);
    if (int failed = server.bind(opts->listen); failed != 0) {
        std::fprintf(stderr, "vantord: cannot listen on %s: %s\n", address.c_str(), std::strerror(failed));
        return 1;
    }
    log.event(address, "listening", "root " + opts->root);
    server.serve(stop.get());
    log.event(address, "stopped", "-");
    return 0;
}
