// vantor.dll on Windows against a vantord running natively beside it: whole documents go there
// and back with every byte intact, and the refusals come back as their codes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/vantor.h"

using namespace vantor_test;

namespace {

// The address tests/windows/with-vantord starts vantord on; nothing listens on the second.
const char* const server = "127.61.13.1";
const char* const nobody = "127.61.13.2";

// Tests share this one server folder, so each stored document needs its own name and is deleted at
// the end of its test.
std::string remote(const std::string& name)
{
    return "D:\\MRDATA\\13\\00654321\\" + name;
}

// The label becomes both the test name suffix and the remote file name, so it must be unique and
// hold only letters, digits and underscores, as gtest requires.
struct size_case {
    const char* label;
    std::size_t size;
};

class round_trip : public testing::TestWithParam<size_case> {};

TEST_P(round_trip, every_byte_comes_back)
{
    const size_case& c = GetParam();
    temp_dir dir;
    std::string sent = dir.file("sent");
    std::string fetched = dir.file("fetched");
    std::string bytes = pattern(c.size, static_cast<unsigned>(c.size));
    write_file(sent, bytes);
    std::string name = remote(std::string(c.label) + ".doc");
    // Option 1, because with 0 a document left behind by an aborted run would make this put return
    // -4.
    ASSERT_EQ(put_file(server, sent.c_str(), name.c_str(), 1), 0);
    ASSERT_EQ(get_file(server, name.c_str(), fetched.c_str(), 1), 0);
    std::optional<std::string> back = read_file(fetched);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), c.size);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of content; the size
    // check above already reports both lengths.
    EXPECT_TRUE(*back == bytes);
    EXPECT_EQ(delete_file(server, name.c_str()), 0);
    // The local copy from the first get still exists, so option 1 is needed here: with 0 the
    // answer could be -5 for the local file.
    EXPECT_EQ(get_file(server, name.c_str(), fetched.c_str(), 1), -4);  // gone
}

// The sizes sit on and just past a 16384-byte block: 16385 leaves one byte over, and 5242887 is
// 320 full blocks plus 7 bytes.
INSTANTIATE_TEST_SUITE_P(sizes, round_trip,
                         testing::Values(size_case{"empty", 0}, size_case{"one_block", 16384},
                                         size_case{"one_block_and_a_byte", 16385},
                                         size_case{"five_mib_and_seven", (5u << 20) + 7}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(refusals, missing_remote_file)
{
    temp_dir dir;
    std::string name = remote("never-stored.doc");
    EXPECT_EQ(get_file(server, name.c_str(), dir.file("fetched").c_str(), 1), -4);
    // A missing document is -1 for delete but -4 for get, and -1 is also the code for a null
    // argument.
    EXPECT_EQ(delete_file(server, name.c_str()), -1);
}

TEST(refusals, option_0_keeps_what_is_there)
{
    temp_dir dir;
    std::string local = dir.file("local");
    write_file(local, "first");
    std::string name = remote("kept.doc");
    ASSERT_EQ(put_file(server, local.c_str(), name.c_str(), 0), 0);
    write_file(local, "second");
    EXPECT_EQ(put_file(server, local.c_str(), name.c_str(), 0), -4);  // the server keeps "first"
    EXPECT_EQ(get_file(server, name.c_str(), local.c_str(), 0), -5);  // the local file too
    EXPECT_EQ(read_file(local), "second");
    // Fetching with option 1 replaces "second" by "first", which also proves that the refused put
    // left the server's copy alone.
    EXPECT_EQ(get_file(server, name.c_str(), local.c_str(), 1), 0);
    EXPECT_EQ(read_file(local), "first");
    EXPECT_EQ(delete_file(server, name.c_str()), 0);
}

TEST(refusals, local_file_held_open_without_sharing)
{
    temp_dir dir;
    std::string local = dir.file("held");
    write_file(local, "held");
    std::string name = remote("held.doc");
    // Share mode 0 makes any other open of the file fail until the handle is closed, even from
    // this same process.
    HANDLE holder = ::CreateFileW((dir.path() / "held").wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // Results are kept and checked after CloseHandle, since read_file could not open the file
    // while it is held.
    int stored = put_file(server, local.c_str(), name.c_str(), 1);
    int fetched = get_file(server, name.c_str(), local.c_str(), 1);
    ::CloseHandle(holder);
    EXPECT_EQ(stored, -5);
    EXPECT_EQ(fetched, -5);
    EXPECT_EQ(read_file(local), "held");
}

TEST(refusals, null_arguments)
{
    EXPECT_EQ(put_file(nullptr, "a", "b", 0), -1);
    EXPECT_EQ(put_file(server, nullptr, "b", 0), -1);
    EXPECT_EQ(put_file(server, "a", nullptr, 0), -1);
    EXPECT_EQ(get_file(nullptr, "b", "a", 1), -1);
    EXPECT_EQ(get_file(server, nullptr, "a", 1), -1);
    EXPECT_EQ(get_file(server, "b", nullptr, 1), -1);
    EXPECT_EQ(delete_file(nullptr, "b"), -1);
    EXPECT_EQ(delete_file(server, nullptr), -1);
}

TEST(refusals, no_server)
{
    temp_dir dir;
    // The local file must exist, so that -2 can only come from the connection.
    write_file(dir.file("local"), "x");
    EXPECT_EQ(put_file(nobody, dir.file("local").c_str(), remote("x.doc").c_str(), 1), -2);
    EXPECT_EQ(get_file(nobody, remote("x.doc").c_str(), dir.file("fetched").c_str(), 1), -2);
    EXPECT_EQ(delete_file(nobody, remote("x.doc").c_str()), -2);
    EXPECT_FALSE(read_file(dir.file("fetched")));
}

}  // namespace
