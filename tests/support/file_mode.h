#pragma once
// The permission bits of a path itself (a link's own, never its target's); 0 when it is not there.

#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace browser_test {

inline unsigned mode_of(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

}  // namespace browser_test
