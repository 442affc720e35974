// The run's lock on Windows: the lock file open without sharing for the run's life, removed by
// the system when the run ends, however it ends.
#include "platform/core/run_folder.h"

#ifdef _WIN32

#include <QDir>
#include <windows.h>

namespace platform {

namespace {

const wchar_t* wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

HANDLE open_lock(const QString& lock, DWORD disposition)
{
    return ::CreateFileW(wide(QDir::toNativeSeparators(lock)), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
}

}  // namespace

void RunFolder::sweep(const PrivateFolder& root, const Ended& ended)
{
    for (const QString& tag : run_tags(root)) {
        // Open without sharing: refused while the run that holds it is alive.
        HANDLE held = open_lock(root.file_path(lock_name(tag)), OPEN_EXISTING);
        if (held == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION)
            continue;
        const QString folder = root.file_path(folder_name(tag));
        const DWORD attributes = ::GetFileAttributesW(wide(folder));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && ended)
            ended(folder);
        root.remove_folder(folder_name(tag));
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
    }
}

bool RunFolder::take_lock(const QString& lock)
{
    HANDLE held = open_lock(lock, CREATE_NEW);
    if (held == INVALID_HANDLE_VALUE)
        return false;
    lock_ = held;
    return true;
}

RunFolder::~RunFolder()
{
    if (!lock_)
        return;
    root_.remove_folder(folder_name(tag_));
    ::CloseHandle(static_cast<HANDLE>(lock_));
}

}  // namespace platform

#endif
