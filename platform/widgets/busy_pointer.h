#pragma once
// The busy (hourglass) pointer over the whole application while an object of this type lives,
// or until release(): a handler that makes the user wait holds one for its length.

namespace platform {

class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // Back to the arrow now, e.g. before a message box.
    void release();

private:
    bool active_ = true;
};

// Every wait for the database (platform/core/waiting.h) shows the busy pointer from now on.
void show_waits_with_busy_pointer();

}  // namespace platform
