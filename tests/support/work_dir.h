#pragma once
// A temporary working directory for a test, made current while the object lives, with a way to
// write the initialisation file into it. The program looks for quorlin.ini there first.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace test_support {

class WorkDir {
public:
    WorkDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~WorkDir() { QDir::setCurrent(previous_); }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Writes `bytes` (already in the file's encoding) to a file of the directory.
    void write(const QString& name, const std::string& bytes) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

private:
    QString previous_;
    QTemporaryDir dir_;
};

}  // namespace test_support
