#pragma once
// A named pipe whose bytes a thread of its own copies into a file, and which can be cut: a writer
// (another library, writing to the pipe by its name) finds at its next write that nobody reads any
// more, and gives up at once. That is how a transfer into a file the caller does not hold the
// descriptor of is stopped within moments instead of running to its end.
//
//     PipeToFile pipe(fifo, file);   // the pipe (made beforehand, a FIFO) and the file (regular)
//     if (pipe.ready()) {
//         ... the writer opens `fifo` and writes; cut() from any thread stops it ...
//         pipe.writer_done();         // the writer has closed its end
//     }
//     bool whole = pipe.finish();     // all copied (false: cut, or the file could not be written)
//
// POSIX only. The writer's thread must not die of SIGPIPE: block it there (ScopedNoSigpipe).

#ifndef _WIN32

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class PipeToFile {
public:
    // Opens both ends of `fifo` (it must be a FIFO, never followed if a link) and `file` (an
    // existing regular file, emptied), and starts copying.
    PipeToFile(const QByteArray& fifo, const QByteArray& file);
    ~PipeToFile();  // cuts and waits for the copying thread
    PipeToFile(const PipeToFile&) = delete;
    PipeToFile& operator=(const PipeToFile&) = delete;

    bool ready() const { return thread_.joinable(); }
    // Bytes in the file so far.
    qint64 copied() const { return copied_; }
    // Stops reading: the writer's next write fails. Safe from any thread, more than once.
    void cut();
    // The writer has let go of the pipe (or never took it): what is left in it is copied, then
    // the copying ends.
    void writer_done();
    // Waits for the copying to end, which is after writer_done(); true when every byte written
    // to the pipe is in the file.
    bool finish();

private:
    void copy();
    void let_writers_fail();

    QByteArray fifo_;
    int read_end_ = -1;
    int own_write_end_ = -1;  // holds the pipe open until the writer is done
    int file_ = -1;
    int wake_[2] = {-1, -1};  // cut() writes to [1]
    std::atomic<qint64> copied_{0};
    std::atomic<bool> whole_{false};
    std::mutex writer_lock_;
    std::condition_variable writer_left_;
    bool writer_done_ = false;
    std::thread thread_;
};

// Blocks SIGPIPE on the calling thread while it lives: a write into a pipe that was cut fails
// (EPIPE) instead of ending the program. A SIGPIPE raised meanwhile is taken away before it is
// unblocked.
class ScopedNoSigpipe {
public:
    ScopedNoSigpipe();
    ~ScopedNoSigpipe();
    ScopedNoSigpipe(const ScopedNoSigpipe&) = delete;
    ScopedNoSigpipe& operator=(const ScopedNoSigpipe&) = delete;

private:
    bool was_blocked_ = false;
};

}  // namespace platform

#endif
