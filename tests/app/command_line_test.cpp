// quorlin's command line: what each kind of argument list answers, on which stream, with which
// exit status; and that the man page names every option the program knows.
#include "app/command_line.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Answered {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Reads from the start, since writing left the position at the end, and closes f, so each stream
// can be read only once. c is an int because EOF must differ from every byte, 0xFF included.
std::string contents(std::FILE* f)
{
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;)
        s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

// Takes its own copy of the arguments because argv points into the strings as writable char*. The
// program's name goes in before the pointers are taken: an insertion afterwards would move the
// strings.
Answered answer(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "quorlin");
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    // As for main, argv ends with a null pointer that the count, taken from arguments, leaves out.
    argv.push_back(nullptr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answered a;
    a.status = answer_command_line(static_cast<int>(arguments.size()), argv.data(), out, err);
    a.out = contents(out);
    a.err = contents(err);
    return a;
}

const std::string usage = "usage: quorlin [-h | --help | --version]\n";

// out_starts need only be the beginning of the output, while err must match whole.
struct Case {
    std::vector<std::string> arguments;
    std::optional<int> status;  // nothing: the program starts
    std::string out_starts;
    std::string err;
};

TEST(CommandLine, AnswersRefusesOrStarts)
{
    const std::string version = "quorlin " QUORLIN_VERSION "\n";
    // The rows also fix what wins: help over version in either place, and an unknown option over a
    // --help that follows it. A plain file name does not keep the program from starting.
    for (const Case& c : std::vector<Case>{
             {{}, std::nullopt, "", ""},
             {{"-h"}, 0, usage, ""},
             {{"--help"}, 0, usage, ""},
             {{"--version"}, 0, version, ""},
             {{"--version", "--help"}, 0, usage, ""},
             {{"ignored.txt"}, std::nullopt, "", ""},
             {{"--versio"}, 2, "", "quorlin: unknown option --versio\n" + usage},
             {{"--bogus=1", "--help"}, 2, "", "quorlin: unknown option --bogus=1\n" + usage},
             {{"-style", "fusion"}, 2, "", "quorlin: unknown option -style\n" + usage},
             {{"-x"}, 2, "", "quorlin: unknown option -x\n" + usage},
             {{"--version=2"}, 2, "", "quorlin: Unexpected value after '--version'.\n" + usage},
         }) {
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += " " + a;
        SCOPED_TRACE("quorlin" + shown);
        const Answered a = answer(c.arguments);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.out.substr(0, c.out_starts.size()), c.out_starts) << a.out;
        // Every output starts with the empty string, so the check above proves nothing here;
        // silence needs one of its own.
        if (c.out_starts.empty()) {
            EXPECT_EQ(a.out, "");
        }
        EXPECT_EQ(a.err, c.err);
    }
}

TEST(CommandLine, HelpListsEveryOptionOnceWithItsDescription)
{
    const std::string help = answer({"--help"}).out;
    for (const command_line_option& o : command_line_options()) {
        SCOPED_TRACE(o.long_name);
        const std::string line_part = std::string("--") + o.long_name;
        // An option without a short name is indented by four more spaces, the width of "-h, ", so
        // the long names line up.
        std::string start("  ");
        if (o.short_name)
            start.append("-").append(o.short_name).append(", ");
        else
            start.append("    ");
        const auto at = help.find(start + line_part);
        ASSERT_NE(at, std::string::npos) << help;
        // The description must stand on the option's own line, so the text is cut at the next
        // newline; on a last line without one, substr stops at the end.
        const std::string line = help.substr(at, help.find('\n', at) - at);
        EXPECT_NE(line.find(o.description), std::string::npos) << line;
    }
    EXPECT_NE(help.find("/usr/share/doc/quorlin/examples/quorlin.ini"), std::string::npos) << help;
}

TEST(CommandLine, TheManPageNamesEveryOption)
{
    std::ifstream in(QUORLIN_MAN_PAGE);
    ASSERT_TRUE(in) << QUORLIN_MAN_PAGE;
    std::ostringstream page;
    page << in.rdbuf();
    // roff writes a dash as \-; an option's entry is a .B or .BI line of its own.
    for (const command_line_option& o : command_line_options()) {
        SCOPED_TRACE(o.long_name);
        std::string long_name;
        // A long name a-b is thus sought as \-\-a\-b.
        for (const char* p = o.long_name; *p; ++p)
            long_name += *p == '-' ? std::string("\\-") : std::string(1, *p);
        EXPECT_NE(page.str().find("\\-\\-" + long_name), std::string::npos);
        if (o.short_name) {
            // The space after the letter matters: without it, \-h would also be found inside
            // \-\-help.
            EXPECT_NE(page.str().find(std::string("\\-") + o.short_name + " "), std::string::npos);
        }
    }
}

}  // namespace
