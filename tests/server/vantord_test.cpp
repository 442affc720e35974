// vantord driven through the real library, the real command-line tool and raw connections.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "tests/support/vantord_process.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/vantor.h"

using namespace vantor_test;
namespace fs = std::filesystem;

namespace {

// vantord tests own 127.61.2.x.
const std::string host = "127.61.2.1";

// Runs the tests of the first suite against one server process and one scratch folder, both made
// once and shared through static members, while each test gets a fresh local folder for its
// client's files. What one test stores stays in the root for the next, so the tests keep apart by
// drive letter: F for the cut-off stores, K for the crowd, M for the tool. A new test needs names
// of its own, or must count entries before and after as the name tests do. The lifecycle tests
// further down start servers of their own instead.
class vantord_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The order matters: root() and the log path come from scratch, and the server does not
        // start on a root that is missing, as refuses_a_root_that_is_not_a_folder shows.
        scratch = new temp_dir;
        fs::create_directory(scratch->path() / "root");
        // A sibling of root inside the same scratch folder, so that one ".." too many or a link
        // can reach it and the tests can tell whether anything did.
        fs::create_directory(scratch->path() / "outside");
        // Every client here connects from 127.0.0.1, up to 16 at once.
        server = new vantord_process(host, root(), scratch->file("vantord.log"), {"--max-per-peer", "64"});
        ASSERT_TRUE(server->listening()) << server->log();
    }
    static void TearDownTestSuite()
    {
        // stop() gives the exit status of the process, 0 for an orderly end. The log is read after
        // it and before the deletes, because the log file lies in scratch; scratch goes last, as
        // the server's root is in it too.
        EXPECT_EQ(server->stop(), 0);
        EXPECT_NE(server->log().find(" stopped "), std::string::npos);
        delete server;
        delete scratch;
    }
    static std::string root() { return scratch->file("root"); }
    static std::string outside() { return scratch->file("outside"); }

    static temp_dir* scratch;
    static vantord_process* server;
    // GoogleTest builds a new fixture object for each test, so names such as "doc" or "back" can
    // be used again in the next one without meeting old files.
    temp_dir local;
};
temp_dir* vantord_test::scratch = nullptr;
vantord_process* vantord_test::server = nullptr;

// The sizes sit on the edges of the protocol: an empty document, one of exactly a full block of
// 16384 bytes, and one of 16385, which no longer fits a block since the server rejects a block of
// that size. The two larger ones, 3145745 and 9437189 bytes, take many blocks and end in an odd
// remainder.
TEST_F(vantord_test, store_fetch_delete_round_trip)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{16384}, std::size_t{16385}, std::size_t{3 * 1024 * 1024 + 17},
                             std::size_t{9 * 1024 * 1024 + 5}}) {
        SCOPED_TRACE(size);
        std::string name = "D:\\MRDATA\\78\\00123456\\" + std::to_string(size) + ".doc";
        std::string content = pattern(size, unsigned(size));
        write_file(local.file("out"), content);
        ASSERT_EQ(put_file(host.c_str(), local.file("out").c_str(), name.c_str(), 0), 0);
        // Reading the disk directly pins the mapping of names: "D:" becomes the folder D below the
        // root and each backslash starts a new folder. A fetch alone would pass with a mapping
        // that is wrong in the same way both times.
        EXPECT_EQ(read_file(root() + "/D/MRDATA/78/00123456/" + std::to_string(size) + ".doc"), content);

        std::string back = local.file("back" + std::to_string(size));
        ASSERT_EQ(get_file(host.c_str(), name.c_str(), back.c_str(), 0), 0);
        EXPECT_EQ(read_file(back), content);

        EXPECT_EQ(delete_file(host.c_str(), name.c_str()), 0);
        // Option 1 lets the fetch replace the local copy made above, so the -4 can only speak of
        // the document deleted on the server and not of the local file. A second delete has its
        // own code, -1.
        EXPECT_EQ(get_file(host.c_str(), name.c_str(), back.c_str(), 1), -4);
        EXPECT_EQ(delete_file(host.c_str(), name.c_str()), -1);
    }
}

TEST_F(vantord_test, option_0_never_replaces_and_others_overwrite)
{
    const char* name = "E:\\ward\\kept.doc";
    write_file(local.file("first"), "first version");
    write_file(local.file("second"), "second");
    ASSERT_EQ(put_file(host.c_str(), local.file("first").c_str(), name, 0), 0);
    EXPECT_EQ(put_file(host.c_str(), local.file("second").c_str(), name, 0), -4);
    EXPECT_EQ(read_file(root() + "/E/ward/kept.doc"), "first version");
    // The new content is shorter, 6 bytes over 13, so a store that wrote over the old document
    // without truncating it would leave a tail and fail the comparison below.
    EXPECT_EQ(put_file(host.c_str(), local.file("second").c_str(), name, 2), 0);
    EXPECT_EQ(read_file(root() + "/E/ward/kept.doc"), "second");
}

// The names try three ways out: climbing with "..", starting at an absolute path, and passing
// through links planted in the root. The rest are malformed, such as an empty part, a trailing
// backslash or no name at all. Each must fail for store, fetch and delete alike.
TEST_F(vantord_test, names_that_leave_the_root_touch_nothing)
{
    fs::create_directories(fs::path(root()) / "L");
    write_file(outside() + "/secret", "not for the server");
    fs::create_directory_symlink(outside(), fs::path(root()) / "L" / "out");
    fs::create_symlink(outside() + "/secret", fs::path(root()) / "L" / "secret.doc");
    // Counted after the folder L and its links are in place. The count takes in folders as well as
    // files, so even an empty folder created on the way to a refused name would change it.
    std::size_t root_entries = entries(root());

    write_file(local.file("doc"), "payload");
    for (const char* name :
         {"..\\escape.doc", "D:\\..\\..\\escape.doc", "D:\\MRDATA\\..\\..\\..\\escape.doc", "\\escape.doc",
          "/escape.doc", "D:\\\\escape.doc", "D:\\dir\\", "", "D:\\.\\escape.doc", "L\\out\\secret", "L\\out\\new.doc",
          "L\\secret.doc", "L/out/secret", "D:\\.vantor-store-1-1.part"}) {
        SCOPED_TRACE(name);
        // Option 1 permits overwriting, so a -4 cannot come from a document that already exists,
        // as it could for the link to the secret under option 0.
        EXPECT_EQ(put_file(host.c_str(), local.file("doc").c_str(), name, 1), -4);
        EXPECT_EQ(get_file(host.c_str(), name, local.file("fetched").c_str(), 1), -4);
        EXPECT_EQ(delete_file(host.c_str(), name), -1);
    }
    EXPECT_EQ(entries(outside()), 1u);
    EXPECT_EQ(read_file(outside() + "/secret"), "not for the server");
    EXPECT_EQ(entries(root()), root_entries);
    // Here "..\escape.doc", "D:\..\..\escape.doc" and the longer climb through MRDATA would all
    // land: each has exactly one ".." more than the folders it enters, which leads from root up to
    // scratch.
    EXPECT_FALSE(fs::exists(scratch->path() / "escape.doc"));
}

TEST_F(vantord_test, gbk_names_are_stored_under_their_utf8_names)
{
    struct gbk_name {
        std::string name;
        // The same name with its characters in UTF-8 and its separators as slashes: the GBK bytes
        // D5 5C become E8 AA A0, and the 5C in them does not open a folder.
        std::string on_disk;  // below the root
    };
    // 誠 is D5 5C and 乗 81 5C in GBK: their trail byte is a backslash, which splits nothing.
    // 病历 is B2A1 C0FA.
    for (const gbk_name& n :
         {gbk_name{"S:\\\xd5\x5c\\1.doc", "S/\xe8\xaa\xa0/1.doc"}, gbk_name{"S:\\\xd5\x5c.doc", "S/\xe8\xaa\xa0.doc"},
          gbk_name{"S:\\\xb2\xa1\xc0\xfa\\\x81\x5c\\3.doc", "S/\xe7\x97\x85\xe5\x8e\x86/\xe4\xb9\x97/3.doc"}}) {
        SCOPED_TRACE(n.on_disk);
        std::string content = pattern(20000, unsigned(n.name.size()));
        write_file(local.file("doc"), content);
        ASSERT_EQ(put_file(host.c_str(), local.file("doc").c_str(), n.name.c_str(), 0), 0);
        EXPECT_EQ(read_file(root() + "/" + n.on_disk), content);
        ASSERT_EQ(get_file(host.c_str(), n.name.c_str(), local.file("back").c_str(), 1), 0);
        EXPECT_EQ(read_file(local.file("back")), content);
    }
    // The lead byte before a backslash is a character of its own: 病历\乗3.doc, another name.
    EXPECT_EQ(get_file(host.c_str(), "S:\\\xb2\xa1\xc0\xfa\\\x81\\3.doc", local.file("back").c_str(), 1), -4);
    // A split at every 5C byte would have cut 誠 in two and left a folder named by the single byte
    // D5.
    EXPECT_FALSE(fs::exists(fs::path(root()) / "S" / "\xd5"));
    // The document 誠.doc goes, while the folder 誠 that holds 1.doc is a different name and is not
    // touched.
    EXPECT_EQ(delete_file(host.c_str(), "S:\\\xd5\x5c.doc"), 0);
    EXPECT_FALSE(fs::exists(fs::path(root()) / "S" / "\xe8\xaa\xa0.doc"));

    std::size_t root_entries = entries(root());
    write_file(local.file("doc"), "payload");
    // Not GBK: 0xFF, a lead byte at the end, an unassigned code.
    for (const char* name : {"S:\\\xff.doc", "S:\\x\x81", "S:\\\xa2\xa0.doc"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(put_file(host.c_str(), local.file("doc").c_str(), name, 1), -4);
        EXPECT_EQ(get_file(host.c_str(), name, local.file("fetched").c_str(), 1), -4);
        EXPECT_EQ(delete_file(host.c_str(), name), -1);
    }
    EXPECT_EQ(entries(root()), root_entries);
}

// Plays the store by hand, because the library would finish it: a request, one full block, then
// the connection is dropped without the end of data. It is done once for a new name and once over
// an existing document.
TEST_F(vantord_test, store_cut_off_half_way_leaves_nothing_and_was_never_visible)
{
    write_file(local.file("old"), "old version");
    ASSERT_EQ(put_file(host.c_str(), local.file("old").c_str(), "F:\\kept.doc", 0), 0);
    for (const std::string name : {"F:\\cut.doc", "F:\\kept.doc"}) {
        SCOPED_TRACE(name);
        raw_client client(host);
        ASSERT_TRUE(client.connected());
        std::string reply;
        // Option 1, so that the store over kept.doc is accepted and gets as far as its data.
        ASSERT_TRUE(client.send(put_req(name, 1)));
        ASSERT_TRUE(client.receive(6, reply));
        // A status reply is 6 bytes, a 2-byte type and then a 4-byte status; dropping the first
        // two leaves the status to compare.
        EXPECT_EQ(reply.substr(2), be32(0));
        ASSERT_TRUE(client.send(block(pattern(16384))));
        ASSERT_TRUE(client.receive(6, reply));
        EXPECT_EQ(reply.substr(2), be32(0));

        // Half-way through, readers see the old document or none, never the new half.
        int seen = get_file(host.c_str(), name.c_str(), local.file("during").c_str(), 1);
        if (name == "F:\\kept.doc") {
            EXPECT_EQ(seen, 0);
            EXPECT_EQ(read_file(local.file("during")), "old version");
        } else {
            EXPECT_EQ(seen, -4);
        }
    }
    // Both connections are gone now; wait until the server has noticed both.
    ASSERT_TRUE(server->wait_for_log("put \"F:\\cut.doc\" 16384 cut-off"));
    ASSERT_TRUE(server->wait_for_log("put \"F:\\kept.doc\" 16384 cut-off"));
    // These checks hold only after both cut-off lines are in the log; before that the server may
    // still be busy with the half-written document. The 16384 in those lines is the one block that
    // arrived.
    EXPECT_FALSE(fs::exists(fs::path(root()) / "F" / "cut.doc"));
    EXPECT_EQ(read_file(root() + "/F/kept.doc"), "old version");
    EXPECT_EQ(entries(fs::path(root()) / "F"), 1u);  // no temporary file left behind
}

TEST_F(vantord_test, malformed_messages_end_only_their_connection)
{
    struct malformed {
        std::string bytes;
        const char* logged;
    };
    // The lengths are one past what is taken elsewhere: 16385 against a full block of 16384, and
    // 16397 against the name of 16396 that the limits tests trickle. A block of 0 bytes is an
    // error too, so an empty document has to travel without any block. The fetch at the end names
    // the document that option_0_never_replaces_and_others_overwrite leaves in the shared root.
    for (const malformed& m : {malformed{be16(99), "unexpected message type 99"},
                               malformed{be16(2) + be16(16397) + std::string(16397, 'n'), "name of 16397 bytes"},
                               malformed{put_req("G:\\m.doc", 1) + block(""), "data block of 0 bytes"},
                               malformed{put_req("G:\\m.doc", 1) + be16(11) + be32(16385) + std::string(16385, 'b'),
                                         "data block of 16385 bytes"},
                               malformed{get_req("E:\\ward\\kept.doc") + end_of_data(), "type 12 in a fetch"}}) {
        SCOPED_TRACE(m.logged);
        raw_client bad(host);
        ASSERT_TRUE(bad.connected());
        // The result is not checked, because the server may end the connection while the rest of
        // the bytes is still being sent.
        bad.send(m.bytes);
        raw_client good(host);  // another client is served meanwhile
        std::string reply;
        ASSERT_TRUE(good.send(del_req("G:\\absent.doc")));
        ASSERT_TRUE(good.receive(6, reply));
        // The status -1 travels as an unsigned 32-bit number, 4294967295.
        EXPECT_EQ(reply.substr(2), be32(std::uint32_t(-1)));

        // Whatever status replies came first, the connection then ends.
        while (!bad.closed_by_server()) {}
        EXPECT_TRUE(server->wait_for_log(m.logged));
    }
    EXPECT_FALSE(fs::exists(fs::path(root()) / "G" / "m.doc"));
    write_file(local.file("doc"), "still serving");
    EXPECT_EQ(put_file(host.c_str(), local.file("doc").c_str(), "G:\\after.doc", 0), 0);
}

TEST_F(vantord_test, audit_line_per_operation)
{
    write_file(local.file("doc"), pattern(40000));
    ASSERT_EQ(put_file(host.c_str(), local.file("doc").c_str(), "H:\\MRDATA\\audit 1.doc", 0), 0);
    ASSERT_EQ(get_file(host.c_str(), "H:\\MRDATA\\audit 1.doc", local.file("back").c_str(), 1), 0);
    ASSERT_EQ(delete_file(host.c_str(), "H:\\MRDATA\\audit\n2.doc"), -1);
    // Read without waiting, so the test also demands that the line of an operation is in the log
    // by the time the library call returns.
    std::string log = server->log();
    // Matches a whole line, from the newline before it to the one after it: a UTC time with
    // milliseconds, the peer's address and port, then rest. An entry broken in two by a newline in
    // a name would not match.
    auto line = [](const std::string& rest) {
        return std::regex(
            "(^|\n)\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z "
            "127\\.\\d+\\.\\d+\\.\\d+:\\d+ " +
            rest + "\n");
    };
    EXPECT_TRUE(std::regex_search(log, line(R"(put "H:\\MRDATA\\audit 1\.doc" 40000 0)"))) << log;
    EXPECT_TRUE(std::regex_search(log, line(R"(get "H:\\MRDATA\\audit 1\.doc" 40000 0)"))) << log;
    // A name cannot forge a line of its own.
    EXPECT_TRUE(std::regex_search(log, line(R"(delete "H:\\MRDATA\\audit\\x0a2\.doc" 0 -1)"))) << log;

    // Names arrive as GBK and read as UTF-8 in the trail (病历 is B2A1 C0FA); bytes that are
    // not GBK stay escapes, so the line is UTF-8 all the same.
    ASSERT_EQ(put_file(host.c_str(), local.file("doc").c_str(), "H:\\\xb2\xa1\xc0\xfa\\1.doc", 0), 0);
    ASSERT_EQ(delete_file(host.c_str(), "H:\\\xff\xb2.doc"), -1);
    log = server->log();
    EXPECT_TRUE(std::regex_search(log, line("put \"H:\\\\\xe7\x97\x85\xe5\x8e\x86\\\\1\\.doc\" 40000 0"))) << log;
    // In the pattern each pair of backslashes stands for one in the log. The four after "H:" are
    // therefore the separator followed by the start of the escape \xff.
    EXPECT_TRUE(std::regex_search(log, line(R"(delete "H:\\\\xff\\xb2\.doc" 0 -1)"))) << log;
}

TEST_F(vantord_test, many_clients_at_once_lose_nothing)
{
    std::string content = pattern(2 * 1024 * 1024 + 5, 77);
    write_file(local.file("doc"), content);
    ASSERT_EQ(put_file(host.c_str(), local.file("doc").c_str(), "K:\\shared.doc", 0), 0);

    constexpr int clients = 16;
    std::vector<int> pids;
    // All 16 processes are started before the first is waited for, so they overlap. Even numbers
    // fetch the shared document and odd ones store under K:\each, from 1.doc to 15.doc.
    for (int i = 0; i < clients; ++i) {
        std::string n = std::to_string(i);
        // Fetches of one document and stores of distinct ones, side by side.
        if (i % 2 == 0)
            pids.push_back(
                spawn({VANTOR_CLI_PATH, "get", host, "K:\\shared.doc", local.file("copy" + n)}, local.file("out" + n)));
        else
            pids.push_back(spawn({VANTOR_CLI_PATH, "put", host, local.file("doc"), "K:\\each\\" + n + ".doc"},
                                 local.file("out" + n)));
    }
    for (int i = 0; i < clients; ++i) {
        std::string n = std::to_string(i);
        EXPECT_EQ(wait_exit(pids[std::size_t(i)]), 0) << read_file(local.file("out" + n)).value_or("");
        EXPECT_EQ(read_file(local.file("out" + n)), i % 2 == 0 ? "0 fetched\n" : "0 stored\n");
        std::string copy = i % 2 == 0 ? local.file("copy" + n) : root() + "/K/each/" + n + ".doc";
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both contents of 2 MiB on a
        // mismatch; the path is enough to find the file.
        EXPECT_TRUE(read_file(copy) == content) << copy;
    }
}

TEST_F(vantord_test, command_line_tool_reports_codes_and_exit_status)
{
    struct run {
        std::vector<std::string> argv;
        int exit_status;
        const char* output;
    };
    write_file(local.file("doc"), "cli");
    // The rows run in order and build on each other: the second store is refused because the first
    // succeeded, and the last fetch fails because of the delete before it. The exit status is 0
    // for success, 1 when the transfer reports a code, and 2 for an unusable command line, which
    // leaves the captured output empty.
    for (const run& r : std::vector<run>{
             {{"put", host, local.file("doc"), "M:\\cli.doc"}, 0, "0 stored\n"},
             {{"put", host, local.file("doc"), "M:\\cli.doc"}, 1, "-4 the server refused the store\n"},
             {{"put", host, local.file("doc"), "M:\\cli.doc", "--option", "1"}, 0, "0 stored\n"},
             {{"get", host, "M:\\cli.doc", local.file("doc"), "--no-overwrite"},
              1,
              "-5 the local file exists or cannot be written\n"},
             {{"get", host, "M:\\cli.doc", local.file("back")}, 0, "0 fetched\n"},
             {{"delete", host, "M:\\cli.doc"}, 0, "0 deleted\n"},
             {{"get", host, "M:\\cli.doc", local.file("back")}, 1, "-4 the server refused: no such document\n"},
             {{"put", host, local.file("doc"), "M:\\x.doc", "--option", "one"}, 2, ""},
             {{"fetch", host}, 2, ""},
             {{"--version"}, 0, "vantor-cli " QUORLIN_VERSION "\n"}}) {
        std::vector<std::string> argv = {VANTOR_CLI_PATH};
        argv.insert(argv.end(), r.argv.begin(), r.argv.end());
        SCOPED_TRACE(argv[1] + " " + argv.back());
        EXPECT_EQ(wait_exit(spawn(argv, local.file("output"))), r.exit_status);
        EXPECT_EQ(read_file(local.file("output")), r.output);
    }
}

// Read as GBK, the typed bytes E7 94 B2 5C would pair up as E794 and B25C, and the separator after
// 甲 would be gone. The file on disk shows that the tool converted the name first, in the C locale
// as well. A name that cannot be converted ends with status 2.
TEST_F(vantord_test, command_line_tool_sends_names_typed_in_the_locale_as_gbk)
{
    struct typed {
        const char* locale;
        std::string name;  // as typed, UTF-8
        int exit_status;
        std::string on_disk;  // below the root; empty: nothing stored
    };
    write_file(local.file("doc"), "typed");
    // 甲 is GBK BCD7; its trail byte is no backslash here, but a UTF-8 name read as GBK would
    // swallow one. U+1F600 has no GBK code; FF is no UTF-8.
    for (const typed& t :
         std::vector<typed>{{"C.UTF-8", "D:\\MRDATA\\\xe7\x94\xb2\\1.doc", 0, "D/MRDATA/\xe7\x94\xb2/1.doc"},
                            {"C", "D:\\MRDATA\\\xe7\x94\xb2\\2.doc", 0, "D/MRDATA/\xe7\x94\xb2/2.doc"},
                            {"C.UTF-8", "D:\\MRDATA\\\xf0\x9f\x98\x80.doc", 2, ""},
                            {"C.UTF-8", "D:\\MRDATA\\\xff.doc", 2, ""}}) {
        SCOPED_TRACE(t.on_disk.empty() ? t.name : t.on_disk);
        ::setenv("LC_ALL", t.locale, 1);
        // The child inherits LC_ALL from this process, so it is set just around the spawn and
        // removed afterwards, which keeps it from the tests that follow.
        int status = wait_exit(spawn({VANTOR_CLI_PATH, "put", host, local.file("doc"), t.name}, local.file("out")));
        ::unsetenv("LC_ALL");
        EXPECT_EQ(status, t.exit_status) << read_file(local.file("out")).value_or("");
        if (t.on_disk.empty())
            continue;
        EXPECT_EQ(read_file(root() + "/" + t.on_disk), "typed");
        // The trail shows the name exactly as it was typed, back in UTF-8, with the 5 bytes of
        // "typed".
        EXPECT_NE(server->log().find(" put \"" + t.name + "\" 5 0\n"), std::string::npos) << server->log();
        ::setenv("LC_ALL", t.locale, 1);
        EXPECT_EQ(wait_exit(spawn({VANTOR_CLI_PATH, "get", host, t.name, local.file("back")}, local.file("out"))), 0);
        EXPECT_EQ(wait_exit(spawn({VANTOR_CLI_PATH, "delete", host, t.name}, local.file("out"))), 0);
        ::unsetenv("LC_ALL");
        EXPECT_EQ(read_file(local.file("back")), "typed");
    }
    EXPECT_FALSE(fs::exists(fs::path(root()) / "D" / "MRDATA" / "\xf0\x9f\x98\x80.doc"));
}

TEST_F(vantord_test, command_line_tool_help_goes_to_standard_output)
{
    EXPECT_EQ(wait_exit(spawn({VANTOR_CLI_PATH, "--help"}, local.file("help"))), 0);
    // rfind with position 0 can only match at the very start, so this tests for a prefix without
    // searching the whole text.
    EXPECT_EQ(read_file(local.file("help"))
                  .value_or("")
                  .rfind("usage: vantor-cli get HOST REMOTE LOCAL [--no-overwrite]\n", 0),
              0u);
}

TEST(vantord_lifecycle, listens_on_a_host_name_and_on_ipv6)
{
    struct listen_case {
        const char* listen;
        const char* logged;  // the listening line's address
        const char* connect_to;
    };
    for (const listen_case& c : {listen_case{"localhost", "127.0.0.1:6234 listening ", "127.0.0.1"},
                                 listen_case{"::1", "[::1]:6234 listening ", "::1"}}) {
        SCOPED_TRACE(c.listen);
        // Declared before the server so that it is destroyed after it: the root and the log
        // outlive the process that uses them.
        temp_dir dir;
        vantord_process server(c.listen, dir.path().string(), dir.file("log"));
        ASSERT_TRUE(server.listening()) << server.log();
        EXPECT_NE(server.log().find(c.logged), std::string::npos) << server.log();
        raw_client client(c.connect_to);
        std::string reply;
        EXPECT_TRUE(client.send(del_req("x")) && client.receive(6, reply));
        EXPECT_TRUE(server.wait_for_log(" delete \"x\" 0 -1\n"));
    }
    temp_dir dir;
    // Names under .invalid are reserved and never resolve, so the server has no address to listen
    // on and must exit with 1 by itself.
    vantord_process nowhere("no-such-host.invalid", dir.path().string(), dir.file("log"));
    EXPECT_FALSE(nowhere.listening());
    EXPECT_EQ(nowhere.stop(), 1);
}

TEST(vantord_lifecycle, stops_on_sigterm_with_clients_connected)
{
    temp_dir dir;
    vantord_process server("127.61.2.2", dir.path().string(), dir.file("log"));
    ASSERT_TRUE(server.listening()) << server.log();
    raw_client idle("127.61.2.2");
    ASSERT_TRUE(idle.connected());
    std::string reply;
    ASSERT_TRUE(idle.send(del_req("x")));
    ASSERT_TRUE(idle.receive(6, reply));  // the session is surely running now
    // The client still holds its connection open here, so an exit status of 0 shows that the
    // server does not wait for its peers to leave.
    EXPECT_EQ(server.stop(), 0);
    EXPECT_TRUE(idle.closed_by_server());
}

TEST(vantord_lifecycle, connections_beyond_the_cap_are_closed)
{
    temp_dir dir;
    vantord_process server("127.61.2.3", dir.path().string(), dir.file("log"), {"--max-clients", "2"});
    ASSERT_TRUE(server.listening()) << server.log();
    raw_client first("127.61.2.3"), second("127.61.2.3");
    std::string reply;
    // An answered request proves that each of the two really holds a slot; a mere connection would
    // not, and the third might then be let in.
    for (raw_client* c : {&first, &second}) {
        ASSERT_TRUE(c->send(del_req("x")));
        ASSERT_TRUE(c->receive(6, reply));
    }
    raw_client third("127.61.2.3");
    EXPECT_TRUE(third.closed_by_server());
    EXPECT_TRUE(server.wait_for_log("refused too many clients"));
    second.send(close_request());
    ASSERT_TRUE(second.receive(6, reply));
    EXPECT_TRUE(second.closed_by_server());
    // A slot is free again once the server has noticed.
    ASSERT_TRUE(server.wait_for_log("delete \"x\" 0 -1"));
    // The server frees the slot of second at a moment the client cannot see, so a refused attempt
    // is simply repeated. first keeps its slot throughout, which leaves just one for the fourth.
    for (;;) {
        raw_client fourth("127.61.2.3");
        if (fourth.send(del_req("y")) && fourth.receive(6, reply))
            break;
    }
}

TEST(vantord_lifecycle, refuses_a_root_that_is_not_a_folder)
{
    temp_dir dir;
    // The folder is never created. The process gives up before listening, and stop() then reports
    // its exit status of 1.
    vantord_process server("127.61.2.4", dir.file("missing"), dir.file("log"));
    EXPECT_FALSE(server.listening());
    EXPECT_EQ(server.stop(), 1);
}

}  // namespace
