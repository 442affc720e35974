/*
 * Turns one table of options into both a getopt_long parse and the option lines of a usage text.
 * The parse builds getopt_long's long and short lists from the table, maps each code it returns
 * back to a table entry, and hands that entry's apply the value as soon as it is met. A refused
 * word goes through the helpers at the top, which work out its name and the reason. The parser's
 * position lives in getopt's globals, so two parses must not run at the same time.
 */
#include "tools/option_table.h"

#include <getopt.h>

#include <charconv>

namespace command_line {
namespace {

constexpr std::size_t help_column = 27;  // where the help text starts

// The table's long name of the option getopt_long could not take ("--bogus=1" gives "--bogus").
std::string offending(const char* argument, int letter)
{
    // Anything that does not start with two dashes is named by its letter, because in a group such
    // as -xh the word alone does not show which letter failed.
    if (argument == nullptr || std::string_view(argument).substr(0, 2) != "--")
        return letter > 0 ? std::string("-") + static_cast<char>(letter) : std::string(argument ? argument : "?");
    std::string_view a = argument;
    return std::string(a.substr(0, a.find('=')));
}

// An exact name wins at once with matches set to 1, even when it is also the start of a longer
// name. Otherwise matches counts the names that begin with the given text, and the returned entry
// is meaningful only when that count is 1; with none it is null.
const option* by_prefix(const std::vector<option>& table, std::string_view name, int& matches)
{
    matches = 0;
    const option* found = nullptr;
    for (const option& o : table) {
        std::string_view full = o.name;
        if (full == name) {
            matches = 1;
            return &o;
        }
        if (full.substr(0, name.size()) == name) {
            ++matches;
            found = &o;
        }
    }
    return found;
}

// Why the argument getopt_long refused is not usable, in words that name it.
std::string refusal(const std::vector<option>& table, const char* argument, int letter, bool missing_value)
{
    const std::string given = offending(argument, letter);
    if (given.substr(0, 2) != "--") {
        // A letter that is in the table can be refused only for lack of a value, so finding it
        // here settles the reason.
        for (const option& o : table)
            if (o.letter != 0 && o.letter == letter)
                return "option -" + std::string(1, o.letter) + " needs a value";
        return "unknown option " + given;
    }
    int matches = 0;
    const option* o = by_prefix(table, std::string_view(given).substr(2), matches);
    if (matches > 1)
        return "ambiguous option " + given;
    if (o == nullptr)
        return "unknown option " + given;
    if (missing_value)
        return "option --" + std::string(o->name) + " needs a value (" + o->value + ")";
    // The name is known and no value was missing, so a flag was given one: --help=1 ends here.
    return "option --" + std::string(o->name) + " takes no value";
}

}  // namespace

parsed parse(int argc, char** argv, const std::vector<option>& table)
{
    std::vector<::option> longs;
    std::string shorts = ":";  // leading ':' so that a missing value is told apart
    for (std::size_t i = 0; i < table.size(); ++i) {
        const option& o = table[i];
        longs.push_back({o.name, o.value ? required_argument : no_argument, nullptr, 1000 + static_cast<int>(i)});
        // Entries without a letter are reachable by their long name only. A table whose one letter
        // is the flag 'h' gives ":h"; if that option took a value it would give ":h:".
        if (o.letter != 0) {
            shorts += o.letter;
            if (o.value)
                shorts += ':';
        }
    }
    // getopt_long is given no count and stops at this all-zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});

    parsed out;
    ::opterr = 0;
    ::optind = 0;  // a full reset, so a second parse starts afresh
    for (;;) {
        // Kept to find the word at fault after a refusal. If --bogus is the first argument, optind
        // goes from 0 to 2, so the word is argv[1].
        const int previous = ::optind;
        int index = -1;
        const int c = ::getopt_long(argc, argv, shorts.c_str(), longs.data(), &index);
        if (c == -1)
            break;
        const option* o = nullptr;
        // Long options return 1000 plus their index in the table, which no char letter can reach:
        // the third entry comes back as 1002, while a short -h comes back as 'h' and is looked up
        // by letter.
        if (c >= 1000) {
            o = &table[static_cast<std::size_t>(c - 1000)];
        } else if (c != '?' && c != ':') {
            for (const option& candidate : table)
                if (candidate.letter == c)
                    o = &candidate;
        }
        if (o == nullptr) {
            // optind has moved past the argument at fault, unless it was one of grouped letters.
            const int at = ::optind > previous ? ::optind - 1 : previous;
            out.what = outcome::usage_error;
            out.error = refusal(table, at < argc ? argv[at] : nullptr, ::optopt, c == ':');
            return out;
        }
        // Options take effect in command-line order, so those before a refused value have already
        // been applied when the error is returned.
        if (o->apply) {
            if (auto error = o->apply(o->value && ::optarg ? ::optarg : "")) {
                out.what = outcome::usage_error;
                out.error = *error;
                return out;
            }
        }
        if (std::string_view(o->name) == "help")
            out.what = outcome::help;
        else if (std::string_view(o->name) == "version")
            out.what = outcome::version;
        // Help and version end the parse here, so later words are not examined and operands stays
        // empty.
        if (out.what != outcome::run)
            return out;
    }
    for (int i = ::optind; i < argc; ++i)
        out.operands.emplace_back(argv[i]);
    return out;
}

// Lays the words out as an argv of its own, with program in the place of argv[0]. The result holds
// copies of its strings, so it stays valid after this argv is gone.
parsed parse(const std::string& program, const std::vector<std::string>& words, const std::vector<option>& table)
{
    std::vector<std::string> copies{program};
    copies.insert(copies.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers are taken only once copies is complete, since a vector that grows moves its
    // strings and would leave them dangling.
    for (std::string& w : copies)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return parse(static_cast<int>(copies.size()), argv.data(), table);
}

std::string option_lines(const std::vector<option>& table)
{
    std::string out;
    for (const option& o : table) {
        std::string head = "  ";
        if (o.letter != 0)
            head += std::string("-") + o.letter + ", ";
        head += std::string("--") + o.name;
        if (o.value)
            head += std::string(" ") + o.value;
        std::string help = o.help;
        // Only the first "{}" is replaced.
        if (auto at = help.find("{}"); at != std::string::npos)
            help.replace(at, 2, o.default_text);
        // A head too wide for the column stands on a line of its own.
        if (head.size() + 1 > help_column)
            head += "\n" + std::string(help_column, ' ');
        else
            head.resize(help_column, ' ');
        // Splits the help at each '\n'; the first piece follows the head and the others are
        // indented to the same column. As the loop runs while start <= help.size(), an empty help
        // still prints its head once.
        std::size_t start = 0;
        for (bool first = true; start <= help.size(); first = false) {
            std::size_t end = help.find('\n', start);
            if (end == std::string::npos)
                end = help.size();
            out += (first ? head : std::string(help_column, ' ')) + help.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    return out;
}

// The whole text must be the number: "12x" stops before the x, "0" and "-3" are not positive, and
// a number too large for int sets ec. On an error value keeps what it had.
std::optional<std::string> positive_number(std::string_view option, std::string_view text, int& value)
{
    int parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed <= 0)
        return "--" + std::string(option) + " needs a positive number, not \"" + std::string(text) + "\"";
    value = parsed;
    return std::nullopt;
}

}  // namespace command_line
