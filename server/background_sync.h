// Syncs a document to disk on a helper thread while it is still arriving, a few MiB at a time, so
// that the sync which must precede its name finds little left to do. On this kind of storage the
// cost of a sync is mostly the device flushing its cache, which starting page write-back early
// (sync_file_range) does not spread: only syncing as the file grows does.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace vantord {

class background_sync {
public:
    // Bytes written between the starts of two syncs (fewer syncs when one is still running).
    static constexpr std::size_t stride = std::size_t(2) << 20;

    background_sync() = default;
    background_sync(const background_sync&) = delete;
    background_sync& operator=(const background_sync&) = delete;
    ~background_sync() { finish(); }

    // Starts following fd, which must stay open until finish.
    void follow(int fd);
    // Called after each write with the file's length so far.
    void advance(std::size_t length);
    // Waits for a sync in flight. False when one failed: the store must fail then, since a later
    // sync of the same file need not report the failure again.
    bool finish();

private:
    int fd_ = -1;
    std::size_t requested_ = 0;  // length when the last sync was started
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> failed_{false};
};

}  // namespace vantord
