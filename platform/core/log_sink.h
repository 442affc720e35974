#pragma once
// Where the lines of a trail go: the system's log in the program, a list in tests.

#include <string>

namespace platform {

class LogSink {
public:
    virtual ~LogSink() = default;
    // One line of UTF-8 text without a line end. Never throws; when the log cannot take it,
    // standard error says that a line was lost (not the line).
    virtual void write(const std::string& line) = 0;
};

}  // namespace platform
