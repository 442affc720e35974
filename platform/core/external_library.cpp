#include "platform/core/external_library.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {

// The program's own modules, where its Debian package keeps them.
#ifdef QUORLIN_LIBRARY_ARCHITECTURE
constexpr const char* own_modules = "../lib/" QUORLIN_LIBRARY_ARCHITECTURE "/quorlin/";
#else
constexpr const char* own_modules = "../lib/quorlin/";
#endif

}  // namespace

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
    if (QCoreApplication::instance()) {
        const QDir programs(QCoreApplication::applicationDirPath());
        name_file(programs.filePath(name_));
        if (library_.load())
            return true;
        // Installed: the programs in bin/, the library in lib/ beside it, or the program's own
        // modules in lib/<triplet>/quorlin/.
        for (const char* folder : {"../lib/", own_modules}) {
            name_file(programs.filePath(QString::fromLatin1(folder) + name_));
            if (library_.load())
                return true;
        }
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
