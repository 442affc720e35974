// vantord's command line: what each kind of slip is told, with which exit status, and that its
// manual names every option with the default the table gives it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

#include "server/options.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vantord_process.h"
#include "transfer/vantor.h"

using namespace vantor_test;

namespace {

// vantord tests own 127.61.2.x.
const std::string host = "127.61.2.5";

struct command_case {
    std::vector<std::string> args;
    int status;
    std::string err;  // standard error, whole
    std::string out_begins;  // standard output begins so
};

TEST(server_command_line, each_slip_is_named_with_status_2)
{
    temp_dir dir;
    const std::string root = dir.path().string();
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
        EXPECT_EQ(r.out.substr(0, c.out_begins.size()), c.out_begins);
    }
}

TEST(server_command_line, values_after_an_equals_sign_serve_as_well)
{
    temp_dir dir, local;
    std::filesystem::create_directory(dir.path() / "W");
    write_file(dir.file("W/1.doc"), "note");
    const std::string log = dir.file("log");
    const int pid = spawn({VANTORD_PATH, "--root=" + dir.path().string(), "--listen=" + host, "--max-per-peer=2",
                           "--allow=127.0.0.0/8", "--read-only"},
                          log);
    for (int i = 0; i < 1000 && read_file(log).value_or("").find(" listening ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(get_file(host.c_str(), "W:\\1.doc", local.file("back").c_str(), 1), 0);
    EXPECT_EQ(read_file(local.file("back")), "note");
    EXPECT_EQ(put_file(host.c_str(), local.file("back").c_str(), "W:\\2.doc", 0), -4);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(wait_exit(pid), 0);
    const std::string text = read_file(log).value_or("");
    EXPECT_NE(text.find(" allowing 127.0.0.0/8\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" put \"W:\\2.doc\" 0 -1 read-only\n"), std::string::npos) << text;
}

// The manual's paragraph of each option: from its tag line to the next .TP or section.
std::string paragraph(const std::string& manual, const std::string& name)
{
    std::string roff = "\\-\\-";
    for (char c : name)
        roff += c == '-' ? std::string("\\-") : std::string(1, c);
    std::regex tag("\\n\\.TP\\n\\.(B|BI) " + std::regex_replace(roff, std::regex(R"(\\)"), R"(\\)") + "( |\\n)");
    std::smatch m;
    if (!std::regex_search(manual, m, tag))
        return {};
    const std::size_t begin = m.position(0) + 4;
    const std::size_t end = manual.find("\n.TP", begin);
    const std::size_t section = manual.find("\n.SH", begin);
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
        if (!o.default_text.empty()) {
            std::string flat = std::regex_replace(text, std::regex("\\n"), " ");
            EXPECT_NE(flat.find("(default " + o.default_text), std::string::npos) << text;
        }
    }
}

}  // namespace
