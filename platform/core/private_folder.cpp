#include "platform/core/private_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString program_cache_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quorlin");
}

QStringList PrivateFolder::names_starting(const QString& prefix) const
{
    QStringList names;
    if (!trusted())
        return names;
    // System: links (broken ones too), pipes and sockets are listed as well.
    const QStringList all =
        QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The prefix is compared here and not given to entryList as a name filter, where *, ? and [
    // would act as wildcards. An empty prefix matches every name.
    for (const QString& name : all) {
        if (name.startsWith(prefix))
            names.append(name);
    }
    return names;
}

QString PrivateFolder::not_ours(const QString& path)
{
    return QStringLiteral(
               "本机病历文件夹%1不是本用户自己的文件夹（它是链接、其他文件，或属于其他用户），病历不能存放在这里。请联系信息科。")
        .arg(QDir::toNativeSeparators(path));
}

QString PrivateFolder::cannot_use(const QString& path, const QString& reason)
{
    // Both values go into one arg() call, so a %2 that happens to stand in the path is not taken
    // for the place of the reason.
    return QStringLiteral("本机病历文件夹%1无法使用：%2").arg(QDir::toNativeSeparators(path), reason);
}

QString PrivateFolder::already_there(const QString& path)
{
    return QStringLiteral("本机病历文件%1已经存在，不会写入它。请联系信息科。").arg(QDir::toNativeSeparators(path));
}

QString PrivateFolder::cannot_create(const QString& path, const QString& reason)
{
    return QStringLiteral("本机病历文件%1无法建立：%2").arg(QDir::toNativeSeparators(path), reason);
}

QString PrivateFolder::not_a_file(const QString& path)
{
    return QStringLiteral("本机文件%1不是普通文件（它是链接、管道或文件夹），程序不会使用它。请联系信息科。")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace platform

#ifndef _WIN32

#include "platform/core/open_retrying.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

// Owns one file descriptor and closes it at the end of the scope, so the early returns below need
// no clean-up. A negative value from a failed open is held but not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString system_reason(int error)
{
    return qt_error_string(error);
}

}  // namespace

PrivateFolder::PrivateFolder(const QString& path) : path_(QDir::cleanPath(path))
{
    const QByteArray name = QFile::encodeName(path_);
    // The result is not looked at: when a parent could not be made, the mkdir below fails and
    // gives the reason.
    QDir().mkpath(QFileInfo(path_).path());
    // EEXIST is no failure yet, because it also comes for a link, a plain file or another user's
    // folder; the checks on the opened descriptor tell these apart.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        refusal_ = cannot_use(path_, system_reason(errno));
        return;
    }
    // Opened without following a link at its own name: whatever is checked and narrowed here is
    // the folder itself, and a link planted in its place is refused, never followed.
    const Descriptor folder(open_retrying(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (folder.get() < 0) {
        // Kept at once, since building the message may call functions that change errno.
        const int error = errno;
        // ELOOP or ENOTDIR means that a link or something other than a folder has the name.
        refusal_ = error == ELOOP || error == ENOTDIR ? not_ours(path_) : cannot_use(path_, system_reason(error));
        return;
    }
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0) {
        refusal_ = cannot_use(path_, system_reason(errno));
        return;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        refusal_ = not_ours(path_);
        return;
    }
    // The mask takes in the set-id and sticky bits as well, so 0755 and 02700 are both set to
    // 0700. So is a narrower mode such as 0500, which would keep the owner from making files.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0)
        refusal_ = cannot_use(path_, system_reason(errno));
}

QString PrivateFolder::file_path(const QString& name) const
{
    return path_ + QLatin1Char('/') + name;
}

bool PrivateFolder::create_new(const QString& name, QString& why) const
{
    if (!trusted()) {
        why = refusal_;
        return false;
    }
    const QString path = file_path(name);
    // O_EXCL makes the check for an existing name and the creation one step, so nothing can slip
    // in between them. The descriptor closes on return, and the caller opens the empty file again
    // by its path.
    const Descriptor file(
        open_retrying(QFile::encodeName(path), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        why = errno == EEXIST ? already_there(path) : cannot_create(path, system_reason(errno));
        return false;
    }
    // Whatever the umask, the owner can read and write it, nobody else anything.
    ::fchmod(file.get(), 0600);
    return true;
}

bool PrivateFolder::create_pipe(const QString& name, QString& why) const
{
    if (!trusted()) {
        why = refusal_;
        return false;
    }
    const QString path = file_path(name);
    // mkfifo fails on anything already at the name, a link included.
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        why = errno == EEXIST ? already_there(path) : cannot_create(path, system_reason(errno));
        return false;
    }
    return true;
}

bool PrivateFolder::replace_file(const QString& name, const QByteArray& bytes, QString& why) const
{
    if (!trusted()) {
        why = refusal_;
        return false;
    }
    const QString path = file_path(name);
    // Non-blocking: a pipe at the name opens at once (and is refused below) instead of waiting
    // for a reader that never comes.
    const Descriptor file(
        open_retrying(QFile::encodeName(path), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        const int error = errno;
        why = error == ELOOP || error == EISDIR || error == ENXIO ? not_a_file(path)
                                                                  : cannot_create(path, system_reason(error));
        return false;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        why = not_a_file(path);
        return false;
    }
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    bool written = ::ftruncate(file.get(), 0) == 0;
    while (written && left > 0) {
        const ssize_t n = ::write(file.get(), p, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        p += n;
        left -= n;
    }
    if (!written)
        why = cannot_create(path, system_reason(errno));
    return written;
}

bool PrivateFolder::remove(const QString& name) const
{
    // In a refused folder nothing is touched, and the answer is false whether or not the name
    // exists.
    if (!trusted())
        return false;
    // unlink never follows a link: a link is removed, its target left alone.
    return ::unlink(QFile::encodeName(file_path(name)).constData()) == 0 || errno == ENOENT;
}

namespace {

// Empties the folder open at `folder` (a descriptor that closedir takes over), depth first.
// Entries are looked at as they are (AT_SYMLINK_NOFOLLOW) and folders opened O_NOFOLLOW, so a link
// anywhere inside is removed as a link and nothing outside is ever touched.
bool empty_folder(int folder)
{
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool emptied = true;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0 || !empty_folder(inner) || ::unlinkat(folder, name, AT_REMOVEDIR) != 0)
                emptied = false;
        } else if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            emptied = false;
        }
    }
    ::closedir(listing);
    return emptied;
}

}  // namespace

bool PrivateFolder::remove_folder(const QString& name) const
{
    if (!trusted())
        return false;
    const QByteArray path = QFile::encodeName(file_path(name));
    const int folder = open_retrying(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        // A link, a file or a pipe at the name goes as itself.
        return errno == ENOENT || ::unlink(path.constData()) == 0;
    return empty_folder(folder) && (::rmdir(path.constData()) == 0 || errno == ENOENT);
}

}  // namespace platform

#endif
