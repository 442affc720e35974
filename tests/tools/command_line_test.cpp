// vantor-cli's command line: what each kind of slip is told, with which exit status; its manual
// names every option; a get that fails leaves no file of its own behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/support/temp_dir.h"
#include "tests/support/vantord_process.h"

using namespace vantor_test;
namespace fs = std::filesystem;

namespace {

// The slip cases need no server at this address, as they end while the arguments are checked; the
// failed-get test starts one there.
const std::string host = "127.61.5.1";
const std::string hint = " (vantor-cli --help lists the commands)\n";

// err is compared whole, out_begins only as a prefix, so an empty out_begins accepts whatever is
// printed.
struct command_case {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string out_begins;
};

TEST(tools_command_line, each_slip_is_named_with_status_2)
{
    temp_dir dir;
    const std::string local = dir.file("x");
    // The case --no-overwrit=1 is answered with the full name --no-overwrite, so a shortened
    // option is recognised before its value is refused. Argument counts leave out the command: get
    // with a host and one path is told 2.
    const std::vector<command_case> cases = {
        {{"--help"}, 0, "", "usage: vantor-cli get HOST REMOTE LOCAL [--no-overwrite]\n"},
        {{"-h"}, 0, "", "usage: vantor-cli get HOST REMOTE LOCAL [--no-overwrite]\n"},
        {{"--version"}, 0, "", "vantor-cli " QUORLIN_VERSION "\n"},
        {{}, 2, "vantor-cli: no command given (get, put or delete)" + hint, ""},
        {{"--bogus"}, 2, "vantor-cli: unknown option --bogus" + hint, ""},
        {{"get", host, "A:\\1.doc", local, "--no-overwrit=1"},
         2,
         "vantor-cli: option --no-overwrite takes no value" + hint,
         ""},
        {{"put", host, local, "A:\\1.doc", "--option"}, 2, "vantor-cli: option --option needs a value (N)" + hint, ""},
        {{"put", host, local, "A:\\1.doc", "--option=two"},
         2,
         "vantor-cli: --option needs a whole number, not \"two\"" + hint,
         ""},
        {{"get", host, "A:\\1.doc"}, 2, "vantor-cli: get takes 3 arguments, not 2" + hint, ""},
        {{"fetch", host, "A:\\1.doc", local}, 2, "vantor-cli: unknown command fetch" + hint, ""},
        {{"put", host, local, "A:\\1.doc", "--no-overwrite"},
         2,
         "vantor-cli: --no-overwrite is for get only" + hint,
         ""},
        {{"delete", host, "A:\\1.doc", "--option", "1"}, 2, "vantor-cli: --option is for put only" + hint, ""},
    };
    for (const command_case& c : cases) {
        std::vector<std::string> argv = {VANTOR_CLI_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.args));
        const finished_run r = run_to_end(argv, dir.path().string());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // substr cuts to what is there, so output shorter than the expected beginning fails the
        // comparison instead of throwing.
        EXPECT_EQ(r.out.substr(0, c.out_begins.size()), c.out_begins);
    }
    // Checked once after all the cases: not one of them may have created the local file.
    EXPECT_FALSE(fs::exists(local));
}

TEST(tools_command_line, the_manual_names_every_option)
{
    temp_dir dir;
    // An unreadable manual becomes an empty string, so the test fails by naming each option it
    // misses.
    const std::string manual = read_file(VANTOR_CLI_MANUAL).value_or("");
    const finished_run help = run_to_end({VANTOR_CLI_PATH, "--help"}, dir.path().string());
    // Matches a help line indented by two spaces, with or without a short form such as "-h, "; the
    // second group is the long name without its dashes.
    std::regex option_line("\\n  (-[a-z], )?--([a-z-]+)");
    int seen = 0;
    for (std::sregex_iterator it(help.out.begin(), help.out.end(), option_line), end; it != end; ++it, ++seen) {
        const std::string name = (*it)[2];
        // Manual pages write a dash as \-, and the backslash is escaped once more for the regex:
        // no-overwrite is sought as \-\-no\-overwrite. It must stand on a .B or .BI line right
        // after .TP, and the space or line end behind it keeps a longer option from passing for a
        // shorter one.
        std::string roff = "\\\\-\\\\-" + std::regex_replace(name, std::regex("-"), "\\\\-");
        EXPECT_TRUE(std::regex_search(manual, std::regex("\\n\\.TP\\n\\.BI? " + roff + "( |\\n)"))) << name;
    }
    // Without this count, a change in the help's layout that matched no line would let the loop
    // pass with nothing checked. It has to follow when an option is added or dropped.
    EXPECT_EQ(seen, 4);
}

TEST(tools_command_line, a_failed_get_removes_only_the_file_it_created)
{
    temp_dir scratch, local;
    fs::create_directory(scratch.path() / "root");
    vantord_process server(host, scratch.file("root"), scratch.file("log"));
    // Stops here if the server is down, since a failed connection also gives status 1 and the
    // checks below would pass for the wrong reason.
    ASSERT_TRUE(server.listening()) << server.log();
    const std::string fresh = local.file("fresh"), existing = local.file("existing");
    EXPECT_EQ(run_to_end({VANTOR_CLI_PATH, "get", host, "A:\\missing.doc", fresh}, local.path().string()).status, 1);
    EXPECT_FALSE(fs::exists(fresh));
    // This file exists before the run, so the failing get must leave it in place, unlike fresh,
    // which the get would have made itself.
    write_file(existing, "earlier");
    EXPECT_EQ(run_to_end({VANTOR_CLI_PATH, "get", host, "A:\\missing.doc", existing}, local.path().string()).status, 1);
    EXPECT_TRUE(fs::exists(existing));
    // Nothing to fetch from: the connection fails before any byte.
    EXPECT_EQ(run_to_end({VANTOR_CLI_PATH, "get", "127.61.5.2", "A:\\1.doc", fresh}, local.path().string()).status, 1);
    EXPECT_FALSE(fs::exists(fresh));
}

}  // namespace
