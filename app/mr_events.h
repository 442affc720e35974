#pragma once
// The handlers of the application object `mr`: start-up, shutdown and the system-error handler.

#include <memory>

class w_quorlin;

// The start-up sequence: splash, login, the user, record-path and hospital look-ups, main window.
// Returns the opened main window, or nullptr when start-up ended the program (login cancelled or
// failed, unreadable initialisation file, failing record-path statement).
std::unique_ptr<w_quorlin> mr_open();

// Shutdown: disconnects sqlca. Runs however the program ends; harmless when not connected.
void mr_close();

// The system-error handler: a run-time error reached the top of an event handler. It disconnects
// sqlca, shows no message and records nothing; what follows is mr_application's (the program ends).
void mr_systemerror();
