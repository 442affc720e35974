#pragma once
// A run-time error of the program (a missing library function, for one): it leaves the event
// handler in which it happened and reaches the system-error handler, which shows its text (UTF-8,
// saying what failed) before the program ends.

#include <stdexcept>

class mr_runtime_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
