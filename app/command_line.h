#pragma once
// quorlin's command line, answered before any window (and without a display): -h/--help and
// --version print to standard output and end the program; an unknown option, or a value given
// to one that takes none, is refused on standard error with exit status 2. Arguments that are
// not options are ignored, so nothing on the command line changes what the program does.

#include <cstdio>
#include <optional>
#include <span>

struct command_line_option {
    const char* short_name;  // one letter, or nullptr
    const char* long_name;
    const char* description;
};

// The options quorlin knows, in the order its usage lists them; parsing and usage both come
// from it.
std::span<const command_line_option> command_line_options();

// The exit status when argv asked a question or was refused (the answer written to out, the
// refusal to err); nothing when the program is to start.
std::optional<int> answer_command_line(int argc, char** argv, std::FILE* out, std::FILE* err);
