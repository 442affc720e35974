// The private folder on Windows: no reparse point, owned by the user (or a group of the user's,
// as folders an administrator makes are), and a protected DACL that grants the user alone every
// right, passed on to the files made in it.
#include "platform/core/private_folder.h"

#ifdef _WIN32

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <aclapi.h>

namespace platform {

namespace {

// The pointer borrows the string's own UTF-16 buffer, wchar_t being 16 bits wide on Windows. It
// holds only while `path` lives unchanged; a temporary, as in remove(), lasts to the end of the
// full expression.
const wchar_t* wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

QString system_reason(DWORD error)
{
    return qt_error_string(static_cast<int>(error));
}

// The SID of the user the process runs as. user() points into this object's buffer, so the Token
// must outlive each use of that pointer; it is null when the token could not be read.
class Token {
public:
    Token()
    {
        HANDLE token = nullptr;
        DWORD size = 0;
        if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
            ok_ = ::GetTokenInformation(token, TokenUser, user_, sizeof user_, &size) != FALSE;
            ::CloseHandle(token);
        }
    }
    PSID user() { return ok_ ? reinterpret_cast<TOKEN_USER*>(user_)->User.Sid : nullptr; }

private:
    // The system puts the SID behind the TOKEN_USER in the same buffer and points to it from
    // there, hence the room for the largest SID and the alignment of a pointer.
    alignas(void*) unsigned char user_[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
    bool ok_ = false;
};

// The DACL of the folder: the user alone, every right, inherited by what is made in it.
class OwnerOnlyAcl {
public:
    // A null user leaves get() null, which the constructor of PrivateFolder turns into a refusal.
    // The SID is copied into the entry. The two inherit flags pass the entry on to files and to
    // subfolders.
    explicit OwnerOnlyAcl(PSID user)
    {
        auto* acl = reinterpret_cast<ACL*>(acl_);
        ok_ = user != nullptr && ::InitializeAcl(acl, sizeof acl_, ACL_REVISION) &&
              ::AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                                      user);
    }
    ACL* get() { return ok_ ? reinterpret_cast<ACL*>(acl_) : nullptr; }

private:
    // Header 8 bytes, entry 12, largest SID 68: 88 in all. The entry's last 4 bytes already count
    // as the start of the SID, so 84 would do.
    alignas(DWORD) unsigned char acl_[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE] = {};
    bool ok_ = false;
};

// An owner that cannot be read counts as a stranger, so the folder is then refused.
bool owned_by(const QString& path, PSID user)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(wide(path), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    BOOL member = FALSE;
    // With a null token the check is made for the calling thread's user. A group counts only when
    // it is enabled in the token. `owner` points into `descriptor`, which is therefore freed only
    // after both comparisons.
    const bool ours = ::EqualSid(owner, user) || (::CheckTokenMembership(nullptr, owner, &member) && member);
    ::LocalFree(descriptor);
    return ours;
}

}  // namespace

// Each step that fails sets refusal_ and returns, and trusted() is nothing but an empty refusal_.
// The token and the list are made first, so a failure there leaves the disk untouched.
PrivateFolder::PrivateFolder(const QString& path) : path_(QDir::toNativeSeparators(QDir::cleanPath(path)))
{
    Token token;
    OwnerOnlyAcl acl(token.user());
    if (acl.get() == nullptr) {
        refusal_ = cannot_use(path_, system_reason(::GetLastError()));
        return;
    }
    // The result is not looked at: when a parent could not be made, creating the folder itself
    // fails next and gives the reason.
    QDir().mkpath(QFileInfo(path_).path());
    // Something already there is no failure yet. A plain file at the name gives the same error
    // code and is turned away by the directory test below.
    if (!::CreateDirectoryW(wide(path_), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        refusal_ = cannot_use(path_, system_reason(::GetLastError()));
        return;
    }
    // These are the attributes of a link itself, not of its target, so the reparse bit shows here.
    const DWORD attributes = ::GetFileAttributesW(wide(path_));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        refusal_ = cannot_use(path_, system_reason(::GetLastError()));
        return;
    }
    // Tested before the DACL is set, so the rights of a folder refused here stay as they were.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !owned_by(path_, token.user())) {
        refusal_ = not_ours(path_);
        return;
    }
    // Protected: nothing of the drive's own entries (every user may read C:\'s folders) is merged in.
    const DWORD set = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(wide(path_)), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                              nullptr, acl.get(), nullptr);
    // This call returns its error code itself; GetLastError is not what reports it.
    if (set != ERROR_SUCCESS)
        refusal_ = cannot_use(path_, system_reason(set));
}

QString PrivateFolder::file_path(const QString& name) const
{
    return path_ + QLatin1Char('\\') + name;
}

bool PrivateFolder::create_new(const QString& name, QString& why) const
{
    if (!trusted()) {
        why = refusal_;
        return false;
    }
    const QString path = file_path(name);
    // CREATE_NEW fails on anything already there, a link included; the folder's DACL is inherited.
    HANDLE file = ::CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Read at once, since a later system call may overwrite it.
        const DWORD error = ::GetLastError();
        why = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? already_there(path)
                                                                          : cannot_create(path, system_reason(error));
        return false;
    }
    ::CloseHandle(file);
    return true;
}

bool PrivateFolder::create_pipe(const QString&, QString& why) const
{
    // An empty `why` beside false tells the caller that pipes are not offered here, as opposed to
    // a refusal with a reason.
    why.clear();
    return false;
}

bool PrivateFolder::replace_file(const QString& name, const QByteArray& bytes, QString& why) const
{
    if (!trusted()) {
        why = refusal_;
        return false;
    }
    const QString path = file_path(name);
    // A reparse point at the name is opened as itself (and refused below), never followed.
    HANDLE file = ::CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // A folder at the name already fails here, because opening one needs
    // FILE_FLAG_BACKUP_SEMANTICS.
    if (file == INVALID_HANDLE_VALUE) {
        why = cannot_create(path, system_reason(::GetLastError()));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // Asked of the open handle, not of the name, so what is checked is what gets written.
    // FILE_TYPE_DISK rules out pipes and devices.
    bool written = ::GetFileInformationByHandle(file, &info) && ::GetFileType(file) == FILE_TYPE_DISK &&
                   !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
    if (!written) {
        ::CloseHandle(file);
        why = not_a_file(path);
        return false;
    }
    DWORD done = 0;
    // The handle is fresh, its position 0, so SetEndOfFile cuts the file to nothing first: 10
    // bytes written over an old 50 leave 10.
    written = ::SetEndOfFile(file) &&
              ::WriteFile(file, bytes.constData(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
              done == static_cast<DWORD>(bytes.size());
    if (!written)
        why = cannot_create(path, system_reason(::GetLastError()));
    ::CloseHandle(file);
    return written;
}

namespace {

// Empties a folder depth first; a reparse point (a link or junction) is removed as itself, never
// entered.
bool empty_folder(const QString& folder)
{
    WIN32_FIND_DATAW entry{};
    const QString pattern = folder + QStringLiteral("\\*");
    HANDLE search = ::FindFirstFileW(wide(pattern), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    // A failure is remembered but does not end the loop, so whatever can go is removed.
    bool emptied = true;
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        // Entering these would walk the same folder again, or climb out to its parent.
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString path = folder + QLatin1Char('\\') + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !empty_folder(path))
                emptied = false;
            // Succeeds only on an empty folder, so one whose content stayed stays too.
            if (!::RemoveDirectoryW(wide(path)))
                emptied = false;
        } else if (!::DeleteFileW(wide(path))) {
            emptied = false;
        }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return emptied;
}

}  // namespace

bool PrivateFolder::remove_folder(const QString& name) const
{
    if (!trusted())
        return false;
    const QString path = file_path(name);
    const DWORD attributes = ::GetFileAttributesW(wide(path));
    // Nothing at the name counts as removed.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ::DeleteFileW(wide(path)) != FALSE;
    // For a link the emptying is skipped, and the call below removes the link alone.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !empty_folder(path))
        return false;
    return ::RemoveDirectoryW(wide(path)) != FALSE;
}

bool PrivateFolder::remove(const QString& name) const
{
    if (!trusted())
        return false;
    // A file Word still holds cannot go; it is tried again at the next start.
    if (::DeleteFileW(wide(file_path(name))))
        return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace platform

#endif
