#pragma once
// The whole run of the program on its application object: set-up, start-up, the event loop
// while the main window is open, shutdown. Returns the process's exit code: 0, or 1 after a
// run-time error reached the system-error handler.

class mr_application;

int mr_run(mr_application& app);
