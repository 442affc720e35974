#pragma once
// The two questions quorlin answers on its command line, before any window: --version and
// --help print to standard output and end the program. Every other argument is ignored.

#include <cstdio>
#include <optional>

// The exit code when argv asked one of them (its answer written to out), else nothing.
std::optional<int> answer_command_line(int argc, char** argv, std::FILE* out);
