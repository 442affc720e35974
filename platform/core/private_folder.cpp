/*
 * Prepares a folder for the user alone and makes, lists and removes files in it. The constructor
 * does the checking and leaves its verdict in refusal_, where an empty text means the folder may
 * be used; the methods that touch files look at that first. Listing and the messages are common to
 * all systems, while the second half is the POSIX way of making and checking, built on file
 * descriptors.
 */
#include "platform/core/private_folder.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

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

}  // namespace platform

#ifndef _WIN32

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

// Repeats an open that a signal interrupted. On any other failure errno is left for the caller to
// read.
int open_retrying(const QByteArray& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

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

bool PrivateFolder::remove(const QString& name) const
{
    // In a refused folder nothing is touched, and the answer is false whether or not the name
    // exists.
    if (!trusted())
        return false;
    // unlink never follows a link: a link is removed, its target left alone.
    return ::unlink(QFile::encodeName(file_path(name)).constData()) == 0 || errno == ENOENT;
}

}  // namespace platform

#endif
