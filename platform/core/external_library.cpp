#include "platform/core/external_library.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {

// The install's library folder seen from the programs' folder (absolute when the install names
// one): the build passes it from the folders its install rules use.
#ifndef QUORLIN_LIBRARIES_FROM_PROGRAMS
#error "QUORLIN_LIBRARIES_FROM_PROGRAMS: the installed libraries' folder relative to the programs'"
#endif
constexpr const char* installed_libraries = QUORLIN_LIBRARIES_FROM_PROGRAMS "/";
// The program's own modules, in a folder of their own there.
constexpr const char* own_modules = QUORLIN_LIBRARIES_FROM_PROGRAMS "/quorlin/";

}  // namespace

QStringList own_file_places(const QString& name)
{
    if (!QCoreApplication::instance())
        return {};
    const QDir programs(QCoreApplication::applicationDirPath());
    return {programs.filePath(name), programs.filePath(QString::fromLatin1(installed_libraries) + name),
            programs.filePath(QString::fromLatin1(own_modules) + name)};
}

ExternalLibrary::ExternalLibrary(QString name, int major_version)
    : name_(std::move(name)), major_version_(major_version)
{
}

void ExternalLibrary::name_file(const QString& path)
{
    if (major_version_ >= 0)
        library_.setFileNameAndVersion(path, major_version_);
    else
        library_.setFileName(path);
}

bool ExternalLibrary::load()
{
    if (library_.isLoaded())
        return true;
    // Beside the executable first: the copy installed with the program wins over any other.
    // Installed: the libraries installed with the program, then its own modules.
    for (const QString& place : own_file_places(name_)) {
        name_file(place);
        if (library_.load())
            return true;
    }
    name_file(name_);
    if (library_.load())
        return true;
    error_ = library_.errorString();
    return false;
}

void* ExternalLibrary::resolve(const char* function)
{
    if (!load())
        return nullptr;
    auto address = reinterpret_cast<void*>(library_.resolve(function));
    if (!address)
        error_ = library_.errorString();
    return address;
}

}  // namespace platform
