#include "platform/core/run_folder.h"

#include <QDir>
#include <QRandomGenerator>

namespace platform {

namespace {

const QString run_prefix = QStringLiteral("run-");
const QString lock_suffix = QStringLiteral(".lock");
constexpr int attempts = 16;

QString random_tag()
{
    return QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
}

}  // namespace

QStringList RunFolder::run_tags(const PrivateFolder& root)
{
    QStringList tags;
    for (QString name : root.names_starting(run_prefix)) {
        if (name.endsWith(lock_suffix))
            name.chop(lock_suffix.size());
        name.remove(0, run_prefix.size());
        if (!name.isEmpty() && !tags.contains(name))
            tags.append(name);
    }
    return tags;
}

void RunFolder::remove_ended(const QString& root, const Ended& ended)
{
    const PrivateFolder folder(root);
    if (folder.trusted())
        sweep(folder, ended);
}

QString RunFolder::folder_name(const QString& tag)
{
    return run_prefix + tag;
}

QString RunFolder::lock_name(const QString& tag)
{
    return run_prefix + tag + lock_suffix;
}

QString RunFolder::path() const
{
    return trusted() ? root_.file_path(folder_name(tag_)) : QString();
}

RunFolder::RunFolder(const QString& root, const Ended& ended) : root_(root)
{
    if (!root_.trusted()) {
        refusal_ = root_.refusal();
        return;
    }
    sweep(root_, ended);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        tag_ = random_tag();
        if (!take_lock(root_.file_path(lock_name(tag_))))
            continue;
        const PrivateFolder folder(root_.file_path(folder_name(tag_)));
        if (!folder.trusted())
            refusal_ = folder.refusal();
        return;
    }
    refusal_ = QStringLiteral("本机病历文件夹%1中无法建立本次运行的文件夹。请联系信息科。")
                   .arg(QDir::toNativeSeparators(root_.path()));
}

}  // namespace platform

#ifndef _WIN32

#include "platform/core/open_retrying.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Whether the run whose lock is at `lock` has ended; when it has, `held` is the lock, now ours
// (or -1 when there is none). A link or a pipe at the name is no run's lock: it is opened (not
// blocking, never followed) only to be refused.
bool ended_run(const QString& lock, int& held)
{
    held = -1;
    const int fd = open_retrying(QFile::encodeName(lock), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    held = fd;
    return true;
}

}  // namespace

void RunFolder::sweep(const PrivateFolder& root, const Ended& ended)
{
    for (const QString& tag : run_tags(root)) {
        int held = -1;
        if (!ended_run(root.file_path(lock_name(tag)), held))
            continue;
        const QString folder = root.file_path(folder_name(tag));
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) && ended)
            ended(folder);
        root.remove_folder(folder_name(tag));
        // Removed while still held: a run starting now under this tag finds its lock gone.
        root.remove(lock_name(tag));
        if (held >= 0)
            ::close(held);
    }
}

bool RunFolder::take_lock(const QString& lock)
{
    const QByteArray name = QFile::encodeName(lock);
    // Close-on-exec: a word processor the run starts must not hold the lock after the run ends.
    const int fd = open_retrying(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat held {};
    struct stat there {};
    // Another run's sweep may have taken and removed it between the open and the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::lstat(name.constData(), &there) != 0 ||
        held.st_dev != there.st_dev || held.st_ino != there.st_ino) {
        ::close(fd);
        return false;
    }
    lock_ = fd;
    return true;
}

RunFolder::~RunFolder()
{
    if (lock_ < 0)
        return;
    root_.remove_folder(folder_name(tag_));
    root_.remove(lock_name(tag_));
    ::close(lock_);
}

}  // namespace platform

#endif
