// The library's handling of local files, callers' arguments, hostile peers and diagnostics.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "tests/support/scripted_server.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"
#include "transfer/vantor.h"

using namespace vantor_test;

namespace {

// Exercises the three library calls at their edges: local paths that cannot be read or written,
// names at the limit of the message buffer, connections that are reset or interrupted, hosts that
// cannot be reached, and null arguments. Where a server is needed, the test starts one on an
// address no other test here uses, makes the call, finishes the server and only then looks at what
// it recorded. The remaining tests judge by the result and by the text on standard error.
const std::string doc = "D:\\MRDATA\\1.doc";

// A store opens its local file before it connects, so a missing one gives -5 and the server sees
// nothing. A fetch works the other way round and is already connected when it finds that it cannot
// create its file.
TEST(local_files, put_of_missing_file_opens_no_connection)
{
    scripted_server server("127.61.1.100", {status(0)});
    temp_dir dir;
    EXPECT_EQ(put_file("127.61.1.100", dir.file("absent").c_str(), doc.c_str(), 1), -5);
    server.finish();
    EXPECT_EQ(server.connections(), 0);
}

#if !defined(_WIN32)
TEST(local_files, created_file_is_for_its_owner_only)
{
    scripted_server server("127.61.1.101", {status(0), data(0, "secret"), data(1, ""), status(0)});
    temp_dir dir;
    // Under a mask of 077 a file asked for with 0666 would also show 0600, and the check would
    // pass for the wrong reason. The mask belongs to the whole process, so it is put back straight
    // after the call.
    mode_t old_mask = ::umask(0);  // so the mode seen is the one the library asked for
    int result = get_file("127.61.1.101", doc.c_str(), dir.file("doc").c_str(), 1);
    ::umask(old_mask);
    server.finish();
    ASSERT_EQ(result, 0);
    struct stat info;
    ASSERT_EQ(::stat(dir.file("doc").c_str(), &info), 0);
    // The mask 0777 drops the file type bits: a regular file's 0100600 becomes 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

#endif

// No fetch request is sent: the close is the only message, and the script's one reply answers it.
TEST(local_files, uncreatable_file_is_refused_after_the_closing_exchange)
{
    scripted_server server("127.61.1.102", {status(0)});
    temp_dir dir;
    EXPECT_EQ(get_file("127.61.1.102", doc.c_str(), dir.file("no-folder/doc").c_str(), 1), -5);
    server.finish();
    EXPECT_EQ(server.messages(), std::vector<std::string>{close_request()});
}

#if !defined(_WIN32)
// /dev/full can be opened, but writing to it fails as on a full disk. The failure shows at the
// first block, so there is no second data request, yet the close is still sent.
TEST(local_files, failed_write_is_never_reported_as_fetched)
{
    scripted_server server("127.61.1.103", {status(0), data(0, "abc"), data(1, ""), status(0)});
    EXPECT_EQ(get_file("127.61.1.103", doc.c_str(), "/dev/full", 1), -1);
    server.finish();
    EXPECT_EQ(server.messages(), (std::vector<std::string>{get_req(doc), data_request(), close_request()}));
}

// Option 1 permits overwriting a plain file but not following a link: the call gives -5 and only
// the close is sent.
TEST(local_files, a_link_at_the_local_name_is_refused_and_its_target_left_alone)
{
    scripted_server server("127.61.1.113", {status(0)});
    temp_dir dir;
    write_file(dir.file("target"), "somebody else's");
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("doc").c_str()), 0);
    EXPECT_EQ(get_file("127.61.1.113", doc.c_str(), dir.file("doc").c_str(), 1), -5);
    server.finish();
    EXPECT_EQ(server.messages(), std::vector<std::string>{close_request()});
    EXPECT_EQ(read_file(dir.file("target")), "somebody else's");
}

// The request is accepted before the read fails. The close then follows directly, without the end
// of data that finishes a successful store.
TEST(local_files, failed_local_read_ends_the_store_through_the_closing_exchange)
{
    // A folder opens for reading but cannot be read.
    scripted_server server("127.61.1.112", {status(0), status(0)});
    temp_dir dir;
    EXPECT_EQ(put_file("127.61.1.112", dir.path().c_str(), doc.c_str(), 1), -1);
    server.finish();
    EXPECT_EQ(server.messages(), (std::vector<std::string>{put_req(doc, 1), close_request()}));
}

#endif

struct name_limit {
    const char* address;
    // 'p' stores, 'g' fetches, and any other letter deletes; the table uses 'd'.
    char operation;
    std::size_t length;
    bool sent;
};

class remote_name_limits : public testing::TestWithParam<name_limit> {};

// A message holds at most 16400 bytes. A store request spends 8 of them around the name (type 2,
// length 2, option 4), leaving 16392; fetch and delete requests spend 4, leaving 16396. One byte
// more is refused with -1 before any connection is made.
TEST_P(remote_name_limits, longest_names_fit_the_buffer_and_longer_ones_send_nothing)
{
    const name_limit& c = GetParam();
    // The answer -2 comes back as -3 from all three calls, which tells a name that reached the
    // server from one refused locally with -1.
    scripted_server server(c.address, {status(-2), status(0)});
    temp_dir dir;
    std::string local = dir.file("local");
    write_file(local, "x");
    std::string name(c.length, 'n');
    // The fetch needs option 1 because the local file already exists; with 0 it would end in -5
    // without sending the name.
    int result = c.operation == 'p'   ? put_file(c.address, local.c_str(), name.c_str(), 0)
                 : c.operation == 'g' ? get_file(c.address, name.c_str(), local.c_str(), 1)
                                      : delete_file(c.address, name.c_str());
    server.finish();
    EXPECT_EQ(result, c.sent ? -3 : -1);
    EXPECT_EQ(server.connections(), c.sent ? 1 : 0);
    if (c.sent) {
        ASSERT_FALSE(server.messages().empty());
        EXPECT_EQ(server.messages()[0].size(), 16400u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, remote_name_limits,
    testing::Values(name_limit{"127.61.1.104", 'p', 16392, true}, name_limit{"127.61.1.105", 'p', 16393, false},
                    name_limit{"127.61.1.106", 'g', 16396, true}, name_limit{"127.61.1.107", 'g', 16397, false},
                    name_limit{"127.61.1.108", 'd', 16396, true}, name_limit{"127.61.1.109", 'd', 16397, false}));

TEST(hostile_peers, dropped_connection_never_kills_the_caller)
{
#if !defined(_WIN32)
    // Default SIGPIPE action: a send into the reset connection would end this process.
    std::signal(SIGPIPE, SIG_DFL);
#endif
    scripted_server server("127.61.1.110", {status(0), reset()});
    temp_dir dir;
    // 1 << 20 bytes make 64 blocks of 16384, so the store still has plenty to send when the
    // connection is reset at the first one.
    write_file(dir.file("big"), pattern(1 << 20));
    EXPECT_EQ(put_file("127.61.1.110", dir.file("big").c_str(), doc.c_str(), 1), -1);
    server.finish();
}

#if !defined(_WIN32)
// Has to be a real handler, even an empty one: an ignored signal interrupts no call, and the
// default action of SIGUSR1 ends the process.
extern "C" void ignore_signal(int)
{}

TEST(hostile_peers, interrupted_calls_are_retried)
{
    struct sigaction action {};
    action.sa_handler = ignore_signal;
    action.sa_flags = 0;  // no SA_RESTART: every blocked call sees EINTR
    struct sigaction previous {};
    ::sigaction(SIGUSR1, &action, &previous);
    scripted_server server("127.61.1.111",
                           {interrupted(status(0)), interrupted(data(0, "abc")), interrupted(data(1, "")), status(0)});
    temp_dir dir;
    int result = get_file("127.61.1.111", doc.c_str(), dir.file("doc").c_str(), 1);
    // The server finishes before the old action returns, because a late SIGUSR1 could then end the
    // process.
    server.finish();
    ::sigaction(SIGUSR1, &previous, nullptr);
    // Without this the test could pass although no call had been interrupted.
    EXPECT_GT(server.interruptions(), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_file(dir.file("doc")), "abc");
}

#endif

TEST(diagnostics, failed_lookup_gives_minus_2_and_a_line_only_from_put_and_delete)
{
    temp_dir dir;
    write_file(dir.file("local"), "x");
    // The top-level name .invalid is reserved and never resolves.
    const char* host = "no-such-host.invalid";
    {
        test_support::StderrCapture err;
        EXPECT_EQ(get_file(host, doc.c_str(), dir.file("fetched").c_str(), 1), -2);
        EXPECT_EQ(err.text(), "");
    }
    EXPECT_FALSE(read_file(dir.file("fetched")));  // nothing is created before connecting
    for (int which = 0; which < 2; ++which) {
        test_support::StderrCapture err;
        int result =
            which == 0 ? put_file(host, dir.file("local").c_str(), doc.c_str(), 1) : delete_file(host, doc.c_str());
        EXPECT_EQ(result, -2);
        std::string line = err.text();
        // With a start of 0, rfind can match only at the beginning, so this tests the prefix. The
        // rest of the line is the system's wording and is left open.
        EXPECT_EQ(line.rfind("gethostbyname: ", 0), 0u) << line;
        // The first line break is also the last character, so exactly one line was written.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    }
}

#if defined(_WIN32)
// The system's own text for a refused connection, in the system's language: Windows Sockets
// report it as error 10061 and leave errno alone.
std::string system_text(DWORD code)
{
    char text[512];
    // Returns 0 when there is no text for the code, which leaves the string empty. Inserts are
    // ignored because no arguments are passed for them.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                               sizeof text, nullptr);
    std::string s(text, n);
    // System messages end in a line break of their own, while the expected line adds its own "\n".
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}
const std::string refused_text = system_text(10061);
#else
const std::string refused_text = "Connection refused";
#endif

TEST(diagnostics, refused_connection_gives_minus_2_and_the_connect_line)
{
    ASSERT_FALSE(refused_text.empty());
    temp_dir dir;
    write_file(dir.file("local"), "x");
    const char* nobody = "127.61.1.250";  // nothing listens there
    for (int which = 0; which < 3; ++which) {
        // A fresh capture each round, so every call has to write the line itself, the fetch
        // included, although it stays silent on a failed lookup.
        test_support::StderrCapture err;
        int result = which == 0   ? put_file(nobody, dir.file("local").c_str(), doc.c_str(), 1)
                     : which == 1 ? get_file(nobody, doc.c_str(), dir.file("fetched").c_str(), 1)
                                  : delete_file(nobody, doc.c_str());
        EXPECT_EQ(result, -2);
        EXPECT_EQ(err.text(), "Connect: " + refused_text + "\n");
    }
}

// The result is -1 and not -5 or -2, so the arguments are checked before a file is opened or a
// host contacted.
TEST(arguments, missing_strings_are_refused)
{
    EXPECT_EQ(put_file(nullptr, "a", "b", 0), -1);
    EXPECT_EQ(put_file("127.61.1.251", "a", nullptr, 0), -1);
    EXPECT_EQ(get_file("127.61.1.251", "b", nullptr, 0), -1);
    EXPECT_EQ(delete_file("127.61.1.251", nullptr), -1);
}

}  // namespace
