#pragma once
// What a start-up child tells the driver (bench_app.cpp): moments of its start-up as
// CLOCK_MONOTONIC nanoseconds, written as one record to descriptor 3 when its first dialog has
// been painted. The child then closes that dialog, so it ends the way a cancelled login does.

#include <cstdint>
#include <ctime>

namespace startup_probe {

constexpr int report_fd = 3;

enum moment : int {
    loaded,  // static initialisation: the program and its libraries are loaded
    application,  // the QApplication has been constructed
    first_window,  // the first top-level window (quorlin's splash) is about to show
    first_painted,  // ... and has been painted
    dialog_shown,  // the first dialog is about to show
    dialog_painted,  // ... and its first frame has been painted: "the dialog is up"
    moment_count
};

struct record {
    std::int64_t at[moment_count];  // 0: did not happen
    char dialog[32];  // the dialog's object name, so a message box is not taken for it
};

inline std::int64_t now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace startup_probe
