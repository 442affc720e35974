// vantord's command line: what each kind of slip is told, with which exit status, that each number
// reaches the server as the table says, and that its manual, its service and the README name
// every option with the default the table gives it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "server/options.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vantord_process.h"
#include "transfer/vantor.h"

using namespace vantor_test;

namespace {

// Its vantord listens on an address of this test's own block.
const std::string host = "127.61.4.1";

// args leaves out the program name, which the test puts in front. An empty out_begins matches
// whatever is printed, so the refused rows check only the status and the error text.
struct command_case {
    std::vector<std::string> args;
    int status;
    std::string err;  // standard error, whole
    std::string out_begins;  // standard output begins so
};

// Long names may be shortened as long as they stay unique: --vers is taken as --version, while
// --max fits several options and is refused as ambiguous. --version also wins over a --root given
// beside it, so that row prints the version and ends with 0.
TEST(server_command_line, each_slip_is_named_with_status_2)
{
    temp_dir dir;
    const std::string root = dir.path().string();
    // Standard error is compared whole, so the expected text of a refusal has to end with this
    // hint and its newline.
    const std::string hint = " (vantord --help lists the options)\n";
    const std::vector<command_case> cases = {
        {{"--help"}, 0, "", "usage: vantord --root DIR [--listen ADDR]"},
        {{"-h"}, 0, "", "usage: vantord --root DIR [--listen ADDR]"},
        {{"--version"}, 0, "", "vantord " QUORLIN_VERSION "\n"},
        {{"--root=" + root, "--vers"}, 0, "", "vantord " QUORLIN_VERSION "\n"},
        {{"--bogus"}, 2, "vantord: unknown option --bogus" + hint, ""},
        {{"--root", root, "--bogus=1"}, 2, "vantord: unknown option --bogus" + hint, ""},
        {{"-x"}, 2, "vantord: unknown option -x" + hint, ""},
        {{"--max", "3"}, 2, "vantord: ambiguous option --max" + hint, ""},
        {{"--root"}, 2, "vantord: option --root needs a value (DIR)" + hint, ""},
        {{"--root", root, "--max-clients"}, 2, "vantord: option --max-clients needs a value (N)" + hint, ""},
        {{"--root", root, "--read-only=yes"}, 2, "vantord: option --read-only takes no value" + hint, ""},
        {{"--root", root, "--max-clients=0"},
         2,
         "vantord: --max-clients needs a positive number, not \"0\"" + hint,
         ""},
        {{"--root", root, "--message-timeout", "soon"},
         2,
         "vantord: --message-timeout needs a positive number, not \"soon\"" + hint,
         ""},
        {{"--root", root, "--allow=ward-3"},
         2,
         "vantord: --allow: not an address range: \"ward-3\" (use ADDR/BITS, e.g. 10.20.0.0/16 or fd00:20::/32)" + hint,
         ""},
        {{"--listen", host}, 2, "vantord: give --root DIR or --storage rados:CONF:POOL" + hint, ""},
        {{"--root", root, "serve"}, 2, "vantord: unexpected argument serve" + hint, ""},
    };
    for (const command_case& c : cases) {
        std::vector<std::string> argv = {VANTORD_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.args));
        const finished_run r = run_to_end(argv, root);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // Only as many bytes as out_begins holds are compared, so the usage text can grow after
        // its first line without touching the table.
        EXPECT_EQ(r.out.substr(0, c.out_begins.size()), c.out_begins);
    }
}

// Runs a real server with its options in the --name=value form and looks for their effects: the
// address it answers on, the range in its log, and a store refused because of --read-only.
TEST(server_command_line, values_after_an_equals_sign_serve_as_well)
{
    temp_dir dir, local;
    std::filesystem::create_directory(dir.path() / "W");
    write_file(dir.file("W/1.doc"), "note");
    const std::string log = dir.file("log");
    const int pid = spawn({VANTORD_PATH, "--root=" + dir.path().string(), "--listen=" + host, "--max-per-peer=2",
                           "--allow=127.0.0.0/8", "--read-only"},
                          log);
    // Waits until the log says the server is listening, since a fetch sent earlier could find
    // nobody there. 1000 rounds of 10 ms bound the wait at about 10 s; after that the test goes on
    // and the fetch reports the failure. value_or covers a log that does not exist yet.
    for (int i = 0; i < 1000 && read_file(log).value_or("").find(" listening ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The remote name W:\1.doc stands for W/1.doc below the root, the file written above.
    EXPECT_EQ(get_file(host.c_str(), "W:\\1.doc", local.file("back").c_str(), 1), 0);
    EXPECT_EQ(read_file(local.file("back")), "note");
    // The source is the copy just fetched, so the local file exists and -4 comes from the server's
    // refusal.
    EXPECT_EQ(put_file(host.c_str(), local.file("back").c_str(), "W:\\2.doc", 0), -4);
    ::kill(pid, SIGTERM);
    // The log is read only after the process has ended, when nothing more can be added to it.
    // Status 0 also shows that SIGTERM leads to an orderly exit.
    EXPECT_EQ(wait_exit(pid), 0);
    const std::string text = read_file(log).value_or("");
    EXPECT_NE(text.find(" allowing 127.0.0.0/8\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" put \"W:\\2.doc\" 0 -1 read-only\n"), std::string::npos) << text;
}

// The option as a regular expression over the manual's roff ("\-\-max\-clients").
std::string roff_pattern(const std::string& name)
{
    // Two levels of escaping meet here: the literal gives the regex \\-\\-, which matches the
    // manual's \-\-. Other characters of the name are copied unescaped, so a name may hold only
    // letters, digits and hyphens.
    std::string roff = "\\\\-\\\\-";
    for (char c : name)
        roff += c == '-' ? std::string("\\\\-") : std::string(1, c);
    return roff;
}

// The manual's paragraph of each option: from its tag line to the next .TP or section.
std::string paragraph(const std::string& manual, const std::string& name)
{
    // The space or newline demanded after the name keeps --max-waiting from finding the paragraph
    // of --max-waiting-per-peer. With no match the result is empty, which callers must treat as a
    // missing paragraph.
    std::regex tag("\\n\\.TP\\n\\.(B|BI) " + roff_pattern(name) + "( |\\n)");
    std::smatch m;
    if (!std::regex_search(manual, m, tag))
        return {};
    // The match starts at the newline before .TP, and 4 is the length of "\n.TP". Starting behind
    // it keeps the search for the next "\n.TP" from finding this paragraph's own.
    const std::size_t begin = m.position(0) + 4;
    const std::size_t end = manual.find("\n.TP", begin);
    const std::size_t section = manual.find("\n.SH", begin);
    // A search that finds nothing gives npos, the largest value, so min takes the other bound. If
    // both are npos, substr simply runs to the end of the manual.
    return manual.substr(begin, std::min(end, section) - begin);
}

TEST(server_command_line, the_manual_names_every_option_with_its_default)
{
    const std::string manual = read_file(VANTORD_MANUAL).value_or("");
    ASSERT_FALSE(manual.empty());
    vantord::options defaults;
    for (const command_line::option& o : vantord::option_table(defaults)) {
        SCOPED_TRACE(o.name);
        const std::string text = paragraph(manual, o.name);
        ASSERT_FALSE(text.empty()) << "the manual has no paragraph for --" << o.name;
        // Options without a default, such as plain switches, need only have a paragraph.
        if (!o.default_text.empty()) {
            // The roff source may break a line between "(default" and the value, so newlines
            // become spaces before the search.
            std::string flat = std::regex_replace(text, std::regex("\\n"), " ");
            // The closing parenthesis is not part of the search, so a unit may follow the value.
            EXPECT_NE(flat.find("(default " + o.default_text), std::string::npos) << text;
        }
    }
}

// Where a pool's stores in progress are staged when --root is not given: the manual must name the
// variable and the folder the server falls back on.
TEST(server_command_line, the_manual_names_the_staging_fallback_the_server_takes)
{
    const std::string manual = read_file(VANTORD_MANUAL).value_or("");
    const std::string text = std::regex_replace(paragraph(manual, "root"), std::regex("\\n"), " ");
    // This is the roff source with its lines joined by spaces, so the macros .B and .IR show up in
    // the middle of the sentence. The names come from the server's own constants: changing one
    // there without changing the manual fails here.
    const std::string named =
        std::string("by default .B $") + vantord::staging_variable + " or .IR " + vantord::staging_fallback + " )";
    EXPECT_NE(text.find(named), std::string::npos) << text;
}

// An empty root stands for --root not given.
struct staging_case {
    const char* root;
    const char* variable;  // nullptr: unset
    std::string folder;
};

// The rows fix the order of choice: a root wins even when the variable is set, and a variable set
// to the empty string counts as unset.
TEST(server_command_line, stores_are_staged_in_the_root_else_the_variable_else_the_fallback)
{
    const char* before = std::getenv(vantord::staging_variable);
    // The value is copied because setenv and unsetenv below may invalidate the pointer getenv
    // returned.
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    const std::vector<staging_case> cases = {
        {"/srv/staging", "/scratch", "/srv/staging"},
        {"", "/scratch", "/scratch"},
        {"", "", vantord::staging_fallback},
        {"", nullptr, vantord::staging_fallback},
    };
    for (const staging_case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + (c.variable ? c.variable : "(unset)"));
        if (c.variable)
            ::setenv(vantord::staging_variable, c.variable, 1);
        else
            ::unsetenv(vantord::staging_variable);
        vantord::options o;
        o.root = c.root;
        EXPECT_EQ(vantord::staging_folder(o), c.folder);
    }
    // The environment belongs to the whole process, so later tests must find it as it was, with
    // unset kept apart from empty.
    if (kept)
        ::setenv(vantord::staging_variable, kept->c_str(), 1);
    else
        ::unsetenv(vantord::staging_variable);
}

// The numbers of the table, each given alone: what the server is then handed for it and for
// every other number, from the options as main hands them on.
struct number_case {
    const char* name;
    // Reads the number back from what the server is handed, not from the option's own field, so
    // two limits swapped on the way show up. Timeouts come back in seconds.
    std::function<long(const vantord::options&)> served;
};

// The limits are held in milliseconds and the options give seconds: 4321 arrives as 4321000 ms and
// is turned back into 4321 here.
long whole_seconds(std::chrono::milliseconds limit)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

TEST(server_command_line, each_number_reaches_the_server_as_given_or_by_its_default)
{
    using vantord::options;
    const std::vector<number_case> cases = {
        {"max-clients", [](const options& o) { return long(vantord::admission_of(o).max_clients); }},
        {"max-per-peer", [](const options& o) { return long(vantord::admission_of(o).max_per_peer); }},
        {"max-waiting-per-peer", [](const options& o) { return long(vantord::admission_of(o).max_waiting_per_peer); }},
        {"max-waiting", [](const options& o) { return long(vantord::admission_of(o).max_waiting); }},
        {"idle-timeout", [](const options& o) { return whole_seconds(vantord::message_limits_of(o).idle); }},
        {"message-timeout", [](const options& o) { return whole_seconds(vantord::message_limits_of(o).whole); }},
        {"request-timeout", [](const options& o) { return whole_seconds(vantord::message_limits_of(o).first); }},
        {"drain-seconds", [](const options& o) { return long(o.drain_seconds); }},
    };
    // The defaults as the usage text and the manual show them; every number of the table has a case.
    options defaults;
    // A default made up of digits alone marks an option as a number; this map holds those defaults
    // by option name.
    std::map<std::string, long> shown;
    for (const command_line::option& row : vantord::option_table(defaults))
        if (!row.default_text.empty() && row.default_text.find_first_not_of("0123456789") == std::string::npos)
            shown[row.name] = std::stol(row.default_text);
    std::set<std::string> named;
    for (const number_case& c : cases)
        named.insert(c.name);
    std::set<std::string> numbers;
    for (const auto& [name, value] : shown)
        numbers.insert(name);
    // The sets must agree both ways: a new numeric option without a case fails, and so does a case
    // whose option is gone. Stopping here matters, because shown[...] below would quietly supply 0
    // for an unknown name.
    ASSERT_EQ(named, numbers);

    for (const number_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words = {"vantord", "--root", "/srv/mrdata", std::string("--") + c.name + "=4321"};
        // The pointers lead into the strings of words, so words must neither change nor go away
        // before parsing is done. The closing nullptr mirrors main's argv and is not counted in
        // the length passed.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        options given;
        ASSERT_EQ(vantord::parse_options(static_cast<int>(words.size()), argv.data(), given).what,
                  command_line::outcome::run);
        // Only the option under test may read 4321; the others must still hold their defaults,
        // which catches a number stored in the wrong place. Comparing addresses works because both
        // loops walk the same vector.
        for (const number_case& other : cases)
            EXPECT_EQ(other.served(given), &other == &c ? 4321 : shown[other.name]) << other.name;
    }
}

TEST(server_command_line, the_manual_s_synopsis_names_every_option)
{
    const std::string manual = read_file(VANTORD_MANUAL).value_or("");
    const std::size_t begin = manual.find("\n.SH SYNOPSIS\n");
    const std::size_t end = manual.find("\n.SH DESCRIPTION\n");
    // Without a SYNOPSIS heading begin is npos and this stops the test before substr would throw.
    ASSERT_LT(begin, end);
    // The slice ends just before a newline. Adding one gives an option that closes the section the
    // character the pattern wants after it.
    const std::string synopsis = manual.substr(begin, end - begin) + "\n";
    vantord::options defaults;
    for (const command_line::option& o : vantord::option_table(defaults))
        EXPECT_TRUE(std::regex_search(synopsis, std::regex(roff_pattern(o.name) + "[ \\n\\]]"))) << o.name;
}

// The README gives several numbers with their defaults: the first figure after an option's name,
// before the next name, is the table's.
TEST(server_command_line, the_readme_gives_each_number_the_table_s_default)
{
    const std::string readme = read_file(VANTORD_README).value_or("");
    ASSERT_FALSE(readme.empty());
    vantord::options defaults;
    int checked = 0;
    for (const command_line::option& o : vantord::option_table(defaults)) {
        if (o.default_text.empty() || o.default_text.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The closing backquote is part of the search text, so a longer option name that begins
        // the same is not taken for this one.
        const std::string name = std::string("`--") + o.name + "`";
        for (std::size_t at = readme.find(name); at != std::string::npos; at = readme.find(name, at + 1)) {
            const std::string after = readme.substr(at + name.size(), 40);
            std::smatch figure;
            // Skips anything but digits and backquotes, then takes the first run of digits; a
            // backquote, where the next name would begin, ends the attempt. After a name, "
            // (default 64)" would yield 64, while a mention with no figure is passed over.
            if (std::regex_search(after, figure, std::regex("^[^`0-9]*?([0-9]+)"))) {
                EXPECT_EQ(figure[1], o.default_text) << name << after;
                ++checked;
            }
        }
    }
    // Guards against a README whose wording no longer matches the search, where the loop would
    // compare nothing and still pass.
    EXPECT_GT(checked, 0);
}

// The service's own stop bound must outlast the drain, or a stop kills what the drain would finish;
// the manual names both figures.
TEST(server_command_line, the_service_waits_out_the_drain_its_manual_names)
{
    const std::string unit = read_file(VANTORD_UNIT).value_or("");
    std::smatch stop;
    // Only a bare count of seconds alone on its line matches; a value with a unit, such as 2min,
    // fails here.
    ASSERT_TRUE(std::regex_search(unit, stop, std::regex("\nTimeoutStopSec=([0-9]+)\n"))) << unit;
    vantord::options defaults;
    EXPECT_GT(std::stoi(stop[1]), defaults.drain_seconds);

    const std::string manual = read_file(VANTORD_MANUAL).value_or("");
    std::smatch named;
    // In the raw string \\- matches the manual's \-. The line breaks are part of the pattern, so
    // rewrapping this passage of the manual fails the test even with the right figures. The first
    // group is the service's stop bound, the second the drain.
    ASSERT_TRUE(std::regex_search(
        manual, named,
        std::regex(R"(TimeoutStopSec=([0-9]+)\nabove the ([0-9]+) seconds of\n\.BR \\-\\-drain\\-seconds)")));
    EXPECT_EQ(named[1], stop[1]);
    EXPECT_EQ(std::stoi(named[2]), defaults.drain_seconds);
}

}  // namespace
