/*
 * Keeps documents as objects of a Ceph RADOS pool, reached through one cluster handle that connect
 * opens and the store's destructor shuts down. A store is collected in an unnamed local file and
 * goes to the pool in a single write at commit, so readers see the old object or the new one
 * whole. A fetch takes the size and the first chunk together when the document is opened, then
 * reads further chunks on demand, each tied to the version seen first. Pending stores and open
 * documents use the cluster handle and must be gone before the store is.
 */
#include "server/rados_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <rados/librados.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "server/unique_fd.h"

namespace vantord {
namespace {

// Bytes read from the pool at a time: few round trips, bounded memory per fetch.
constexpr std::size_t chunk_size = std::size_t(4) << 20;

// What an error of the pool means for the client: the name is refused, or the storage failed.
wire_status status_for(int error)
{
    // librados returns negative errno values; either sign is accepted. So -ENOENT becomes refused,
    // while a timeout such as -ETIMEDOUT becomes failed.
    error = error < 0 ? -error : error;
    return error == ENOENT || error == ENAMETOOLONG || error == EEXIST ? wire_status::refused : wire_status::failed;
}

std::string why(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error < 0 ? -error : error);
}

// One I/O context per operation: the version of the last read lives in it.
class io_context {
public:
    io_context(rados_t cluster, const std::string& pool) { error_ = rados_ioctx_create(cluster, pool.c_str(), &io_); }
    ~io_context()
    {
        // Only a context that was really made is destroyed. For the same reason callers check
        // error() before they use get().
        if (error_ == 0)
            rados_ioctx_destroy(io_);
    }
    io_context(const io_context&) = delete;
    io_context& operator=(const io_context&) = delete;
    int error() const { return error_; }
    rados_ioctx_t get() const { return io_; }

private:
    rados_ioctx_t io_ = nullptr;
    int error_;
};

// rados_read_op_t is a pointer to void, so the unique_ptr made from it holds void and needs a
// deleter that knows which release call to make.
struct read_op_deleter {
    void operator()(void* op) const { rados_release_read_op(static_cast<rados_read_op_t>(op)); }
};
struct write_op_deleter {
    void operator()(void* op) const { rados_release_write_op(static_cast<rados_write_op_t>(op)); }
};
using read_op = std::unique_ptr<std::remove_pointer_t<rados_read_op_t>, read_op_deleter>;
using write_op = std::unique_ptr<std::remove_pointer_t<rados_write_op_t>, write_op_deleter>;

// A document being fetched, one chunk in memory at a time. fetched_ counts the bytes taken from
// the pool, including those of chunk_ not yet handed out; taken_ is how far into chunk_ the reader
// has come. A document of 10 MiB arrives as 4 MiB at opening, then 4 and 2 MiB, after which
// fetched_ equals size_.
class rados_document final : public document_source {
public:
    rados_document(std::unique_ptr<io_context> io, std::string object, std::uint64_t size, std::uint64_t version,
                   std::vector<char> first)
        : io_(std::move(io)), object_(std::move(object)), size_(size), version_(version), chunk_(std::move(first))
    {
        fetched_ = chunk_.size();
    }

    // Gives at most what is left of the current chunk, so a short count is not the end: with 1000
    // bytes left, a request for 4096 returns 1000 and the next call fetches more. 0 means the end
    // and -1 a failed read. An empty document returns 0 at once, without asking the pool.
    long read(void* buffer, std::size_t count) override
    {
        if (taken_ == chunk_.size()) {
            if (fetched_ >= size_)
                return 0;
            if (!next_chunk())
                return -1;
        }
        std::size_t n = std::min(count, chunk_.size() - taken_);
        std::memcpy(buffer, chunk_.data() + taken_, n);
        taken_ += n;
        return static_cast<long>(n);
    }

private:
    bool next_chunk()
    {
        chunk_.resize(std::min<std::uint64_t>(chunk_size, size_ - fetched_));
        read_op op(rados_create_read_op());
        size_t got = 0;
        int read_status = 0;
        // A document replaced since the first chunk fails the read rather than mix versions.
        rados_read_op_assert_version(op.get(), version_);
        rados_read_op_read(op.get(), fetched_, chunk_.size(), chunk_.data(), &got, &read_status);
        // No bytes before size_ is reached counts as a failure; passed on as an empty chunk, it
        // would look like the end and cut the document short unnoticed.
        if (rados_read_op_operate(op.get(), io_->get(), object_.c_str(), 0) < 0 || read_status < 0 || got == 0)
            return false;
        // The pool may give less than was asked for; going on by got makes the next chunk start
        // where this one really ended.
        chunk_.resize(got);
        fetched_ += got;
        taken_ = 0;
        return true;
    }

    std::unique_ptr<io_context> io_;
    std::string object_;
    std::uint64_t size_;
    std::uint64_t version_;
    std::vector<char> chunk_;
    std::size_t taken_ = 0;
    std::uint64_t fetched_ = 0;
};

// A store in progress. Nothing reaches the pool before commit, so dropping the object abandons the
// store and closes the staging file. The first failure stays in failure_: later writes return
// false and commit answers failed without touching the pool.
class rados_pending_store final : public pending_store {
public:
    rados_pending_store(rados_t cluster, std::string pool, std::string object, bool replace, unique_fd staged,
                        std::uint64_t largest)
        : cluster_(cluster), pool_(std::move(pool)), object_(std::move(object)), replace_(replace),
          staged_(std::move(staged)), largest_(largest)
    {
    }

    bool write(const void* bytes, std::size_t count) override
    {
        if (!failure_.empty())
            return false;
        // Checked as the bytes come, since the whole document must fit in one write to the pool. A
        // document of exactly largest_ bytes is still taken.
        if (bytes_ + count > largest_) {
            failure_ = "larger than the pool's largest write (" + std::to_string(largest_) + " bytes)";
            return false;
        }
        const auto* p = static_cast<const char*>(bytes);
        std::size_t left = count;
        while (left > 0) {
            ssize_t n = ::write(staged_.get(), p, left);
            if (n < 0 && errno == EINTR)
                continue;
            // A write that takes nothing sets no errno, so it is reported as a full disk.
            if (n <= 0) {
                failure_ = why("staging failed", n < 0 ? errno : ENOSPC);
                return false;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        bytes_ += count;
        return true;
    }
    std::size_t bytes() const override { return bytes_; }

    wire_status commit() override
    {
        if (!failure_.empty())
            return wire_status::failed;
        // mmap refuses a length of 0, so an empty document is stored from this byte with a length
        // of 0.
        char empty = 0;
        const char* data = &empty;
        void* mapped = MAP_FAILED;
        if (bytes_ > 0) {
            mapped = ::mmap(nullptr, bytes_, PROT_READ, MAP_PRIVATE, staged_.get(), 0);
            if (mapped == MAP_FAILED) {
                failure_ = why("staging failed", errno);
                return wire_status::failed;
            }
            data = static_cast<const char*>(mapped);
        }
        const wire_status status = store(data);
        if (mapped != MAP_FAILED)
            ::munmap(mapped, bytes_);
        staged_.reset();
        return status;
    }
    const std::string& failure() const override { return failure_; }

private:
    wire_status store(const char* data)
    {
        io_context io(cluster_, pool_);
        if (io.error() < 0) {
            failure_ = why("pool not reachable", io.error());
            return wire_status::failed;
        }
        write_op op(rados_create_write_op());
        // The create and the write below are one atomic operation: if the object exists, the
        // create fails and its content is left alone. With replace there is no such condition, and
        // the write makes the object or replaces all of its content.
        if (!replace_)
            rados_write_op_create(op.get(), LIBRADOS_CREATE_EXCLUSIVE, nullptr);
        rados_write_op_write_full(op.get(), data, bytes_);
        int rc = rados_write_op_operate(op.get(), io.get(), object_.c_str(), nullptr, 0);
        if (rc == 0)
            return wire_status::ok;
        // Losing to another store of the same name is an answer, not a fault, so failure_ stays
        // empty here.
        if (rc == -EEXIST)
            return wire_status::refused;
        failure_ = why("the pool refused the write", rc);
        return status_for(rc);
    }

    rados_t cluster_;
    std::string pool_;
    std::string object_;
    bool replace_;
    unique_fd staged_;
    std::uint64_t largest_;
    std::uint64_t bytes_ = 0;
    std::string failure_;
};

}  // namespace

// D:\MRDATA\78\3.doc becomes the object D/MRDATA/78/3.doc. Stores, fetches and deletes all find a
// document by this name, so changing its form would leave the documents already in a pool out of
// reach.
std::string object_name(const mapped_name& name)
{
    std::string object;
    for (const std::string& folder : name.folders)
        object += folder + '/';
    return object + name.file;
}

// Returns null with the reason in error when a step fails, shutting down the handle if it was
// already made. The timeouts are set before the configuration file is read, which is what lets the
// file override them.
std::unique_ptr<rados_store> rados_store::connect(const std::string& conf, const std::string& pool,
                                                  const std::string& staging, std::string& error)
{
    rados_t cluster = nullptr;
    int rc = rados_create2(&cluster, "ceph", "client.vantord", 0);
    if (rc < 0) {
        error = why("cannot make a cluster handle", rc);
        return nullptr;
    }
    // No operation may hang a session for ever when the pool loses too many of its copies; the
    // configuration file may say otherwise.
    const char* seconds = "30";
    for (const char* timeout : {"rados_osd_op_timeout", "rados_mon_op_timeout", "client_mount_timeout"})
        rados_conf_set(cluster, timeout, seconds);
    if ((rc = rados_conf_read_file(cluster, conf.c_str())) < 0) {
        error = why(("cannot read " + conf).c_str(), rc);
        rados_shutdown(cluster);
        return nullptr;
    }
    if ((rc = rados_connect(cluster)) < 0) {
        error = why("cannot reach the cluster", rc);
        rados_shutdown(cluster);
        return nullptr;
    }
    {
        // Tries the pool once so that a wrong name stops the start. The block ends the context
        // before a later step can shut the cluster down.
        io_context io(cluster, pool);
        if (io.error() < 0) {
            error = why(("cannot open pool " + pool).c_str(), io.error());
            rados_shutdown(cluster);
            return nullptr;
        }
    }
    // Not every file system supports O_TMPFILE, so it is tried here rather than found out at the
    // first store. The probe is closed again at the end of this statement.
    if (unique_fd probe(::open(staging.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)); !probe) {
        error = why(("cannot stage stores in " + staging).c_str(), errno);
        rados_shutdown(cluster);
        return nullptr;
    }
    char value[32] = {};
    // The setting counts in MiB, and the shift by 20 makes bytes of it: 90 gives 94371840. The
    // same 90 is used when the setting cannot be read.
    std::uint64_t largest = std::uint64_t(90) << 20;
    if (rados_conf_get(cluster, "osd_max_write_size", value, sizeof value) == 0)
        largest = std::strtoull(value, nullptr, 10) << 20;
    return std::unique_ptr<rados_store>(new rados_store(cluster, pool, staging, largest));
}

rados_store::~rados_store()
{
    rados_shutdown(static_cast<rados_t>(cluster_));
}

wire_status rados_store::begin_store(const mapped_name& name, bool replace, std::unique_ptr<pending_store>& store)
{
    const std::string object = object_name(name);
    if (!replace) {
        // Refused before the client sends a byte, as a folder does; the exclusive create at
        // commit still refuses a store that another front-end finished in between.
        io_context io(static_cast<rados_t>(cluster_), pool_);
        if (io.error() < 0)
            return wire_status::failed;
        std::uint64_t size = 0;
        time_t mtime = 0;
        int rc = rados_stat(io.get(), object.c_str(), &size, &mtime);
        if (rc == 0)
            return wire_status::refused;
        // Only a clear "no such object" lets the store go on. With replace the pool is not asked
        // at all, so one that cannot be reached shows only at commit.
        if (rc != -ENOENT)
            return status_for(rc);
    }
    // Unlinked from the start: a front-end killed mid-store leaves nothing, here or in the pool.
    unique_fd staged(::open(staging_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!staged)
        return wire_status::failed;
    store = std::make_unique<rados_pending_store>(static_cast<rados_t>(cluster_), pool_, object, replace,
                                                  std::move(staged), largest_);
    return wire_status::ok;
}

wire_status rados_store::open_document(const mapped_name& name, std::unique_ptr<document_source>& source)
{
    auto io = std::make_unique<io_context>(static_cast<rados_t>(cluster_), pool_);
    if (io->error() < 0)
        return wire_status::failed;
    const std::string object = object_name(name);
    std::vector<char> first(chunk_size);
    std::uint64_t size = 0;
    time_t mtime = 0;
    int stat_status = 0, read_status = 0;
    size_t got = 0;
    // Size and first chunk come from one operation, so they belong to the same version, and a
    // document of up to 4 MiB needs a single round trip.
    read_op op(rados_create_read_op());
    rados_read_op_stat(op.get(), &size, &mtime, &stat_status);
    rados_read_op_read(op.get(), 0, first.size(), first.data(), &got, &read_status);
    int rc = rados_read_op_operate(op.get(), io->get(), object.c_str(), 0);
    if (rc < 0 || stat_status < 0 || read_status < 0)
        return status_for(rc < 0 ? rc : stat_status < 0 ? stat_status : read_status);
    // The context remembers the version of its last read, so this must come before any other read
    // on it. next_chunk then insists on this version.
    const std::uint64_t version = rados_get_last_version(io->get());
    first.resize(got);
    source = std::make_unique<rados_document>(std::move(io), object, size, version, std::move(first));
    return wire_status::ok;
}

wire_status rados_store::remove(const mapped_name& name)
{
    io_context io(static_cast<rados_t>(cluster_), pool_);
    if (io.error() < 0)
        return wire_status::failed;
    int rc = rados_remove(io.get(), object_name(name).c_str());
    // Deleting a document that does not exist gives -ENOENT and is answered as refused.
    return rc == 0 ? wire_status::ok : status_for(rc);
}

}  // namespace vantord
