#pragma once
// The copies of read documents in the program's private folder: each run's folder (run-TAG/)
// holds its own, mr_view-TAG-N. Full paths, in the order of N.

#include <QDir>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace test_support {

inline QStringList copies_in_runs(const QString& private_folder)
{
    const QDir folder(private_folder);
    QStringList paths;
    for (const QString& run : folder.entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir in(folder.filePath(run));
        for (const QString& name :
             in.entryList({QStringLiteral("mr_view*")}, QDir::AllEntries | QDir::System | QDir::Hidden))
            paths.append(in.filePath(name));
    }
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return a.section(QLatin1Char('-'), -1).toLongLong() < b.section(QLatin1Char('-'), -1).toLongLong();
    });
    return paths;
}

}  // namespace test_support
