/*
 * Carries out the opening, reading, writing and closing of a local file on descriptor calls. The
 * sys_ wrappers give the Windows and POSIX calls one shape, so the methods are written once. Both
 * open methods first close whatever fd_ still holds, and a negative fd_ marks the closed state.
 * Reading hands back what one call delivers, while writing loops until the range is out.
 */
#include "transfer/local_file.h"

#include <cerrno>
#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace vantor {
namespace {

#if defined(_WIN32)
// Without _O_BINARY the runtime would translate line ends and alter the bytes.
constexpr int read_flags = _O_RDONLY | _O_BINARY;
constexpr int write_flags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY;
constexpr int owner_only = _S_IREAD | _S_IWRITE;
constexpr int exclusive_flag = _O_EXCL;
int sys_open(const char* path, int flags, int mode = 0) { return ::_open(path, flags, mode); }
long sys_read(int fd, void* b, std::size_t n) { return ::_read(fd, b, static_cast<unsigned>(n)); }
long sys_write(int fd, const void* b, std::size_t n)
{
    return ::_write(fd, b, static_cast<unsigned>(n));
}
int sys_close(int fd) { return ::_close(fd); }
#else
constexpr int read_flags = O_RDONLY | O_CLOEXEC;
constexpr int write_flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
constexpr int owner_only = 0600;
constexpr int exclusive_flag = O_EXCL;
int sys_open(const char* path, int flags, int mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
long sys_read(int fd, void* b, std::size_t n) { return ::read(fd, b, n); }
long sys_write(int fd, const void* b, std::size_t n) { return ::write(fd, b, n); }
int sys_close(int fd) { return ::close(fd); }
#endif

}  // namespace

local_file::~local_file() { close(); }

bool local_file::close()
{
    if (fd_ < 0)
        return true;
    int rc = sys_close(fd_);
    // Reset even when the close failed, so the destructor cannot close a number that by then
    // belongs to another file.
    fd_ = -1;
    return rc == 0;
}

bool local_file::open_for_reading(const char* path)
{
    close();
    fd_ = sys_open(path, read_flags);
    return fd_ >= 0;
}

bool local_file::create_or_empty(const char* path, bool exclusive)
{
    close();
    // The mode counts only when the file is created; an existing file keeps its permissions.
    fd_ = sys_open(path, write_flags | (exclusive ? exclusive_flag : 0), owner_only);
    return fd_ >= 0;
}

long local_file::read_some(void* buffer, std::size_t count)
{
    for (;;) {
        long n = sys_read(fd_, buffer, count);
        if (n >= 0 || errno != EINTR)
            return n < 0 ? -1 : n;
    }
}

bool local_file::write_all(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        long n = sys_write(fd_, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure; repeating it could loop for ever.
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vantor
