// The pipe a fetch writes into, copied into the local file: a writer that has the pipe is stopped
// by a cut at its next write, and one that opens the pipe only after the cut is never left
// waiting for a reader that will not come (a fetch abandoned in its first moment held every later
// read back for good).
#include "platform/core/pipe_to_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::PipeToFile;
using vantor_test::read_file;
using vantor_test::temp_dir;
using vantor_test::write_file;
using namespace std::chrono_literals;

namespace {

// What the library does with its local file: open it by name, write blocks until done or failed.
struct writer_outcome {
    bool opened = false;
    std::size_t written = 0;
    int error = 0;  // errno of the write that failed
};

writer_outcome write_blocks(const std::string& fifo, const std::string& block, int blocks)
{
    const platform::ScopedNoSigpipe no_sigpipe;
    writer_outcome out;
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    out.opened = true;
    for (int i = 0; i < blocks; ++i) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n < 0) {
            out.error = errno;
            break;
        }
        out.written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return out;
}

struct pipe_to_file : ::testing::Test {
    temp_dir dir;
    std::string fifo = dir.file("pipe");
    std::string file = dir.file("copy");

    void SetUp() override
    {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        write_file(file, "what an earlier read left");
    }

    // Waits for the writer, at most `limit`; a writer still stuck is let go (so the test ends) and fails.
    writer_outcome wait_for(std::future<writer_outcome>& writer, std::chrono::milliseconds limit)
    {
        if (writer.wait_for(limit) != std::future_status::ready) {
            ADD_FAILURE() << "the writer still waits on the pipe";
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            const auto outcome = writer.get();
            ::close(reader);
            return outcome;
        }
        return writer.get();
    }
};

}  // namespace

TEST_F(pipe_to_file, copies_every_byte_a_writer_sends_until_it_is_done)
{
    PipeToFile pipe(fifo.c_str(), file.c_str());
    ASSERT_TRUE(pipe.ready());
    const std::string block(40000, 'x');
    auto writer = std::async(std::launch::async, [&] { return write_blocks(fifo, block, 5); });
    const writer_outcome out = wait_for(writer, 20s);
    EXPECT_EQ(out.written, 5 * block.size());
    pipe.writer_done();
    EXPECT_TRUE(pipe.finish());
    EXPECT_EQ(read_file(file), std::string(5 * block.size(), 'x'));
}

// Cut while the writer sends: its next writes fail instead of running to the document's end.
TEST_F(pipe_to_file, a_cut_fails_the_writers_next_write)
{
    PipeToFile pipe(fifo.c_str(), file.c_str());
    ASSERT_TRUE(pipe.ready());
    const std::string block(16384, 'y');
    auto writer = std::async(std::launch::async, [&] {
        return write_blocks(fifo, block, 1000 * 1000);  // 16 GB: never written whole
    });
    while (pipe.copied() == 0 && writer.wait_for(1ms) != std::future_status::ready) {}
    pipe.cut();
    const writer_outcome out = wait_for(writer, 20s);
    EXPECT_TRUE(out.opened);
    EXPECT_EQ(out.error, EPIPE);
    pipe.writer_done();
    EXPECT_FALSE(pipe.finish());
}

// Cut before the writer has even opened the pipe (a read abandoned in its first moment): its open
// must come back, and its writes fail long before the document's end (one may slip into the pipe
// while the copier lets the open through), none of them into the file.
TEST_F(pipe_to_file, a_writer_that_opens_only_after_the_cut_is_not_left_waiting)
{
    PipeToFile pipe(fifo.c_str(), file.c_str());
    ASSERT_TRUE(pipe.ready());
    pipe.cut();
    // Nobody reads the pipe any more once the cut has been taken (a writer opening without
    // waiting is then refused).
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const int probe = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0 && errno == ENXIO)
            break;
        if (probe >= 0)
            ::close(probe);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the cut was never taken";
        std::this_thread::sleep_for(1ms);
    }
    const std::string block(16384, 'z');
    constexpr int blocks = 1000 * 1000;  // 16 GB
    auto writer = std::async(std::launch::async, [&] { return write_blocks(fifo, block, blocks); });
    const writer_outcome out = wait_for(writer, 10s);
    EXPECT_TRUE(out.opened);
    EXPECT_EQ(out.error, EPIPE);
    EXPECT_LT(out.written, block.size() * 100);
    pipe.writer_done();
    EXPECT_FALSE(pipe.finish());
    EXPECT_EQ(read_file(file), "");
}

// The pipe's end that the copying holds is refused at a name that is no pipe, or a link to one.
TEST_F(pipe_to_file, takes_only_a_pipe_and_a_regular_file_by_their_own_names)
{
    const std::string link = dir.file("link");
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    EXPECT_FALSE(PipeToFile(link.c_str(), file.c_str()).ready());
    EXPECT_FALSE(PipeToFile(file.c_str(), file.c_str()).ready());
    EXPECT_FALSE(PipeToFile(fifo.c_str(), fifo.c_str()).ready());
    EXPECT_EQ(read_file(file), "what an earlier read left") << "nothing emptied what was refused";
}
