#include "platform/external_library.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

ExternalLibrary::ExternalLibrary(QString name) : name_(std::move(name)) {}

bool ExternalLibrary::load()
{
    if (library_.isLoaded())
        return true;
    // Beside the executable first: the copy installed with the program wins over any other.
    if (QCoreApplication::instance()) {
        const QDir programs(QCoreApplication::applicationDirPath());
        library_.setFileName(programs.filePath(name_));
        if (library_.load())
            return true;
        // Installed: the programs in bin/, the library in lib/ beside it.
        library_.setFileName(programs.filePath(QStringLiteral("../lib/") + name_));
        if (library_.load())
            return true;
    }
    library_.setFileName(name_);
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
