// A program's command line as one table of options (long name, short letter, value, help text,
// what it sets), from which both the parsing (getopt_long: --opt=value, --opt value, -h, unique
// prefixes) and the usage text are made, so the two can never disagree.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

struct option {
    const char* name;  // the long name without its dashes: "max-clients"
    char letter = 0;  // a short form ('h'), or none
    const char* value = nullptr;  // the value's placeholder in the usage text ("N"); none for a flag
    // One or more lines ('\n' between); "{}" stands for default_text.
    const char* help = "";
    std::string default_text;
    // Takes the value (empty for a flag); an error message when it is not usable.
    std::function<std::optional<std::string>(std::string_view)> apply;
};

enum class outcome { run, help, version, usage_error };

struct parsed {
    outcome what = outcome::run;
    std::string error;  // for a usage error, naming the option
    std::vector<std::string> operands;  // what is not an option, in order
};

// Parses argv[1..] by the table; --help/-h and --version end it at once. Reentrant between
// calls (one at a time): the parser is reset first.
parsed parse(int argc, char** argv, const std::vector<option>& table);
// The same for a list of words (a settings file's options).
parsed parse(const std::string& program, const std::vector<std::string>& words, const std::vector<option>& table);

// The options' part of the usage text: "  --name VALUE   help", help aligned in one column.
std::string option_lines(const std::vector<option>& table);

// A positive whole number, for an option's apply.
std::optional<std::string> positive_number(std::string_view option, std::string_view text, int& value);

}  // namespace command_line
