#pragma once
// An access trail sink of the tests' own: the lines are kept in a list the test reads.

#include "platform/core/log_sink.h"

#include <string>
#include <vector>

namespace browser_test {

struct lines_sink : platform::LogSink {
    explicit lines_sink(std::vector<std::string>& to) : lines(&to) {}
    void write(const std::string& line) override { lines->push_back(line); }
    std::vector<std::string>* lines;
};

}  // namespace browser_test
