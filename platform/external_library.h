#pragma once
// A shared library whose functions are bound by name at their first use. The library is looked
// for in the folder of the executable first, then in ../lib beside it (the installed layout), then
// wherever the system looks for libraries. Nothing is loaded until a function is asked for, so a
// missing library troubles only the caller that needs it.

#include <QLibrary>
#include <QString>

namespace platform {

class ExternalLibrary {
public:
    // `name` without prefix or suffix: "vantor" is libvantor.so here, vantor.dll on Windows.
    explicit ExternalLibrary(QString name);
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

    QString name_;
    QLibrary library_;
    QString error_;
};

}  // namespace platform
