#include "server/staged_store.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "server/path_mapping.h"

namespace vantord {
namespace {

std::string temporary_name()
{
    static std::atomic<unsigned long> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, "%ld-%lu.part", static_cast<long>(::getpid()),
                  counter.fetch_add(1));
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

staged_store::~staged_store() { discard(); }

int staged_store::begin(unique_fd folder, std::string file)
{
    discard();
    folder_ = std::move(folder);
    file_ = std::move(file);
    temporary_ = temporary_name();
    bytes_ = 0;
    data_.reset(::openat(folder_.get(), temporary_.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    return data_ ? 0 : errno;
}

bool staged_store::write(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t left = count;
    while (left > 0) {
        ssize_t n = ::write(data_.get(), p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    bytes_ += count;
    return true;
}

int staged_store::commit(bool replace, bool sync)
{
    // The document must be on disk before its name points at it.
    bool stored = !sync || ::fdatasync(data_.get()) == 0;
    stored = ::close(data_.release()) == 0 && stored;
    if (!stored) {
        discard();
        return -2;
    }
    int rc = replace ? ::renameat(folder_.get(), temporary_.c_str(), folder_.get(), file_.c_str())
                     : rename_no_replace(folder_.get(), temporary_.c_str(), file_.c_str());
    if (rc != 0) {
        int error = errno;
        discard();
        return error == EEXIST || is_refusal(error) ? -1 : -2;
    }
    temporary_.clear();
    folder_.reset();
    return 0;
}

void staged_store::discard()
{
    data_.reset();
    if (!temporary_.empty() && folder_)
        ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    temporary_.clear();
    folder_.reset();
}

}  // namespace vantord
