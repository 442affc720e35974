#include "server/staged_store.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "server/path_mapping.h"

namespace vantord {
namespace {

// Names tried before a store gives up: each one taken by an earlier run or the sweep costs one.
constexpr int most_attempts = 1000;

std::string temporary_name()
{
    static std::atomic<unsigned long> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, "%ld-%lu.part", static_cast<long>(::getpid()), counter.fetch_add(1));
    return std::string(staging_prefix) + name;
}

// Moves temporary to file without ever replacing an existing file.
int rename_no_replace(int folder, const char* temporary, const char* file)
{
    if (::renameat2(folder, temporary, folder, file, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a hard link fails on an existing name just the same.
    if (::linkat(folder, temporary, folder, file, 0) != 0)
        return -1;
    ::unlinkat(folder, temporary, 0);
    return 0;
}

}  // namespace

staged_store::~staged_store()
{
    discard();
}

int staged_store::begin(unique_fd folder, std::string file, bool sync)
{
    discard();
    folder_ = std::move(folder);
    file_ = std::move(file);
    bytes_ = 0;
    sync_ = sync;
    // Held locked while it is written: the stale-store sweep takes only files nobody holds. A
    // name left by an earlier run, or one the sweep has just taken, makes us pick the next.
    for (int attempt = 0;; ++attempt) {
        temporary_ = temporary_name();
        data_.reset(
            ::openat(folder_.get(), temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!data_) {
            const int error = errno;
            temporary_.clear();
            if (error == EEXIST && attempt < most_attempts)
                continue;
            return error;
        }
        if (::flock(data_.get(), LOCK_EX | LOCK_NB) == 0)
            break;
        const int error = errno;
        data_.reset();
        temporary_.clear();
        if (error != EWOULDBLOCK || attempt >= most_attempts)
            return error;
    }
    if (sync_)
        early_sync_.follow(data_.get());
    return 0;
}

bool staged_store::write(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t left = count;
    while (left > 0) {
        ssize_t n = ::write(data_.get(), p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;  // a write of nothing: the file can grow no more
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    bytes_ += count;
    early_sync_.advance(bytes_);
    return true;
}

vantor::wire_status staged_store::commit(bool replace)
{
    using vantor::wire_status;
    // The document must be on disk before its name points at it.
    bool stored = early_sync_.finish();
    stored = (!sync_ || ::fdatasync(data_.get()) == 0) && stored;
    stored = ::close(data_.release()) == 0 && stored;
    if (!stored) {
        discard();
        return wire_status::failed;
    }
    int rc = replace ? ::renameat(folder_.get(), temporary_.c_str(), folder_.get(), file_.c_str())
                     : rename_no_replace(folder_.get(), temporary_.c_str(), file_.c_str());
    if (rc != 0) {
        int error = errno;
        discard();
        return error == EEXIST || is_refusal(error) ? wire_status::refused : wire_status::failed;
    }
    temporary_.clear();
    // The rename itself must reach the disk too, or a crash can lose a store reported as done.
    bool named = !sync_ || ::fsync(folder_.get()) == 0;
    folder_.reset();
    return named ? wire_status::ok : wire_status::failed;
}

void staged_store::discard()
{
    early_sync_.finish();
    data_.reset();
    if (!temporary_.empty() && folder_)
        ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    temporary_.clear();
    folder_.reset();
}

}  // namespace vantord
