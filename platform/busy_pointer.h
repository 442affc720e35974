#pragma once
// The busy (hourglass) pointer over the whole application while an object of this type lives,
// or until release(): the original's SetPointer(HourGlass!) for the length of a handler.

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

}  // namespace platform
