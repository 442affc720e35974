#pragma once
// A request from outside to end the program (SIGTERM, SIGINT, SIGHUP on POSIX systems) is turned
// into a call on the event loop, so the program ends in its ordinary way and its shutdown
// handler still runs instead of the process dying on the spot.

#include <functional>

class QCoreApplication;

namespace platform {

// Call once, after the application object exists: `end_program` runs on the event loop at each
// such signal. Does nothing where there are no such signals.
void on_termination_signals(QCoreApplication& app, std::function<void()> end_program);

}  // namespace platform
