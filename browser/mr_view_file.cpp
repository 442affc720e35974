#include "browser/mr_view_file.h"

#ifdef _WIN32

platform::Text mr_view_file()
{
    return platform::Text("c:\\mr_view");
}

#else

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <sys/stat.h>

platform::Text mr_view_file()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                           + QStringLiteral("/quorlin");
    const QByteArray folder_name = QFile::encodeName(folder);
    QDir().mkpath(folder);
    ::chmod(folder_name.constData(), 0700);
    const QByteArray file = folder_name + "/mr_view";
    // The library creates a new file for its owner alone; one left by an older run is narrowed.
    struct stat existing {};
    if (::stat(file.constData(), &existing) == 0 && (existing.st_mode & 0777) != 0600)
        ::chmod(file.constData(), 0600);
    return platform::Text(file.toStdString());
}

#endif
