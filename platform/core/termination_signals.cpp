/*
 * The signal handler writes one byte into a pipe, and a notifier on the read end runs end_program
 * from the event loop, outside signal context. The pipe exists before the handlers are installed,
 * so a handler finds a valid descriptor. Without Q_OS_UNIX the function does nothing.
 */
#include "platform/core/termination_signals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int signal_pipe[2] = {-1, -1};

extern "C" void on_termination_signal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

}  // namespace

void on_termination_signals(QCoreApplication& app, std::function<void()> end_program)
{
    // A second call returns here, so its end_program is dropped and the first stays in force.
    if (signal_pipe[0] >= 0 || ::pipe(signal_pipe) != 0)
        return;
    ::fcntl(signal_pipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(signal_pipe[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [end_program = std::move(end_program)] {
        char byte = 0;
        // One byte is taken per activation, so two queued signals call end_program twice.
        [[maybe_unused]] ssize_t got = ::read(signal_pipe[0], &byte, 1);
        end_program();
    });
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal_number, &action, nullptr);
}

}  // namespace platform

#else

namespace platform {

void on_termination_signals(QCoreApplication&, std::function<void()>)
{
}

}  // namespace platform

#endif
