#pragma once
// How the program shows that the user waits for the database. The core knows no pointer: the
// window layer installs what a wait shows (platform/widgets/busy_pointer.h); where nothing is
// installed (a tool, a test of the database layer) a wait shows nothing.

namespace platform {

// Called with true when a wait begins and with false when it ends.
using WaitShown = void (*)(bool waiting);
void show_waits_with(WaitShown shown);

// A wait for its lifetime.
class Waiting {
public:
    Waiting();
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    WaitShown shown_;
};

}  // namespace platform
