/*
 * Stores, opens and removes documents below root_fd_, turning system errors into wire statuses.
 * Each operation first opens the document's folder and then works on the file name relative to
 * that descriptor. Only regular files are served, replaced or removed; symbolic links are not
 * followed at the last step. A store is staged: begin_store hands out a pending store, whose
 * writes reach the final name through commit.
 */
#include "server/local_store.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/staged_store.h"
#include "server/unique_fd.h"

namespace vantord {
namespace {

// Splits errors in two: those is_refusal accepts become an answer of refused, the rest a failure
// of the server.
wire_status status_for(int error)
{
    return is_refusal(error) ? wire_status::refused : wire_status::failed;
}

class local_document final : public document_source {
public:
    explicit local_document(unique_fd file) : file_(std::move(file)) {}
    long read(void* buffer, std::size_t count) override
    {
        for (;;) {
            // A read interrupted by a signal is repeated; 0 is passed on and means the end of the
            // file.
            ssize_t n = ::read(file_.get(), buffer, count);
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 ? -1 : static_cast<long>(n);
        }
    }

private:
    unique_fd file_;
};

class local_pending_store final : public pending_store {
public:
    explicit local_pending_store(bool replace) : replace_(replace) {}
    staged_store& staged() { return store_; }

    bool write(const void* bytes, std::size_t count) override
    {
        if (store_.write(bytes, count))
            return true;
        // A failure that left errno at 0 is reported as EIO, since the text for 0 would speak of
        // success.
        failure_ = std::string("write failed: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    std::size_t bytes() const override { return store_.bytes(); }
    wire_status commit() override
    {
        // Cleared so that a value left by an earlier call is not taken for the cause of a failed
        // commit.
        errno = 0;
        const wire_status status = store_.commit(replace_);
        // A refused commit leaves failure_ as it was; only the server's own failures get a text.
        if (status == wire_status::failed)
            failure_ = std::string("commit failed: ") + std::strerror(errno ? errno : EIO);
        return status;
    }
    const std::string& failure() const override { return failure_; }

private:
    staged_store store_;
    bool replace_;
    std::string failure_;
};

}  // namespace

wire_status local_store::begin_store(const mapped_name& name, bool replace, std::unique_ptr<pending_store>& store)
{
    unique_fd folder = open_folder(root_fd_, name, sync_ ? missing_folders::create_durably : missing_folders::create);
    if (!folder)
        return status_for(errno);
    struct stat existing;
    // The link itself is examined, not its target, so a symbolic link is refused even with
    // replace. This check spares the client a useless transfer; commit is given replace again, as
    // the name may be taken while the document arrives.
    if (::fstatat(folder.get(), name.file.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // Only a regular file may be replaced, and only when the client allows it.
        if (!S_ISREG(existing.st_mode) || !replace)
            return wire_status::refused;
    } else if (errno != ENOENT) {
        return status_for(errno);
    }
    auto staged = std::make_unique<local_pending_store>(replace);
    if (int error = staged->staged().begin(std::move(folder), name.file, sync_); error != 0)
        return status_for(error);
    // Handed over only once staging has begun, so on any other status the caller's pointer is
    // untouched.
    store = std::move(staged);
    return wire_status::ok;
}

wire_status local_store::open_document(const mapped_name& name, std::unique_ptr<document_source>& source)
{
    unique_fd folder = open_folder(root_fd_, name, missing_folders::refuse);
    if (!folder)
        return status_for(errno);
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; on a regular file it
    // changes nothing. With O_NOFOLLOW a symbolic link fails to open.
    unique_fd file(::openat(folder.get(), name.file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file)
        return status_for(errno);
    struct stat info;
    // Asked of the open descriptor, so the answer is about the very file that will be read, even
    // if the name changes meanwhile.
    if (::fstat(file.get(), &info) != 0)
        return wire_status::failed;
    if (!S_ISREG(info.st_mode))
        return wire_status::refused;
    source = std::make_unique<local_document>(std::move(file));
    return wire_status::ok;
}

wire_status local_store::remove(const mapped_name& name)
{
    unique_fd folder = open_folder(root_fd_, name, missing_folders::refuse);
    struct stat info;
    if (!folder)
        return status_for(errno);
    if (::fstatat(folder.get(), name.file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return status_for(errno);
    // Folders, links and devices under the name are refused and stay in place.
    if (!S_ISREG(info.st_mode))
        return wire_status::refused;
    return ::unlinkat(folder.get(), name.file.c_str(), 0) == 0 ? wire_status::ok : status_for(errno);
}

}  // namespace vantord
