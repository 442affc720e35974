#pragma once
// A shared library whose functions are bound by name at their first use. The library is looked
// for in the folder of the executable first (the build tree, Windows), then in the folder the
// install puts libraries in, seen from the executable's (bin/../lib, or bin/../lib/<triplet>
// under /usr on Debian: whatever prefix the tree was installed to), then in quorlin/ there (the
// program's own modules), then wherever the system looks for libraries. So the library installed
// with the program wins over any other copy on the system. Nothing is loaded until a function is
// asked for, so a missing library troubles only the caller that needs it.

#include <QLibrary>
#include <QString>
#include <QStringList>

namespace platform {

// Where the program's own file `name` may lie, in the order it is looked for: beside the
// executable, in the installed libraries' folder, among the program's own modules in quorlin/ there.
QStringList own_file_places(const QString& name);

class ExternalLibrary {
public:
    // `name` without prefix or suffix: "vantor" is libvantor.so here, vantor.dll on Windows.
    // With a major version, the name here is the library's SONAME, libvantor.so.1 (Windows
    // keeps the plain name).
    explicit ExternalLibrary(QString name, int major_version = -1);
    ExternalLibrary(const ExternalLibrary&) = delete;
    ExternalLibrary& operator=(const ExternalLibrary&) = delete;

    // The address of an exported function, or nullptr when the library or the function cannot
    // be found; error() then says why. The library stays loaded once found.
    void* resolve(const char* function);

    template <class Function>
    Function* function(const char* name)
    {
        return reinterpret_cast<Function*>(resolve(name));
    }

    const QString& error() const { return error_; }

private:
    bool load();

    void name_file(const QString& path);

    QString name_;
    int major_version_;
    QLibrary library_;
    QString error_;
};

}  // namespace platform
