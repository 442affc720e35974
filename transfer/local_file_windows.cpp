#include "transfer/local_file.h"

#include <windows.h>

#include "transfer/owner_only_security.h"
#include "transfer/wide_path.h"

namespace vantor {
namespace {

HANDLE as_handle(void* h)
{
    return static_cast<HANDLE>(h);
}

// The largest single read or write asked of the system.
constexpr std::size_t largest_call = 1u << 30;

}  // namespace

local_file::~local_file()
{
    close();
}

bool local_file::is_open() const
{
    return as_handle(handle_) != INVALID_HANDLE_VALUE;
}

bool local_file::close()
{
    if (!is_open())
        return true;
    BOOL closed = ::CloseHandle(as_handle(handle_));
    handle_ = INVALID_HANDLE_VALUE;
    return closed != FALSE;
}

bool local_file::open_for_reading(const char* path)
{
    close();
    wide_path name(path);
    if (name.get() == nullptr)
        return false;
    // No security attributes: the handle is not inherited by child programs.
    handle_ = ::CreateFileW(name.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return is_open();
}

bool local_file::create_or_empty(const char* path, bool exclusive)
{
    close();
    wide_path name(path);
    owner_only_security security;
    if (name.get() == nullptr || security.attributes() == nullptr)
        return false;
    // Share mode 0: nobody opens the document while it is being written. A reparse point (a
    // link) at the name is opened as itself and refused, never followed; a file that is there
    // already is emptied only once it is known to be a plain file.
    handle_ = ::CreateFileW(name.get(), GENERIC_WRITE, 0, security.attributes(), exclusive ? CREATE_NEW : OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (!is_open())
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(as_handle(handle_), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !::SetEndOfFile(as_handle(handle_))) {
        close();
        return false;
    }
    return true;
}

long local_file::read_some(void* buffer, std::size_t count)
{
    DWORD n = 0;
    DWORD asked = static_cast<DWORD>(count < largest_call ? count : largest_call);
    if (!::ReadFile(as_handle(handle_), buffer, asked, &n, nullptr))
        return -1;
    return static_cast<long>(n);
}

bool local_file::write_all(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        DWORD n = 0;
        DWORD asked = static_cast<DWORD>(count < largest_call ? count : largest_call);
        if (!::WriteFile(as_handle(handle_), p, asked, &n, nullptr) || n == 0)
            return false;
        p += n;
        count -= n;
    }
    return true;
}

}  // namespace vantor
