/*
 * Builds the security attributes in steps: the process token yields the user's SID, the SID goes
 * into an access list of one entry, and the descriptor and attributes are set up around that list.
 * A failing step leaves ok_ false, and attributes() then returns null.
 */
#include "transfer/owner_only_security.h"

#if defined(_WIN32)

namespace vantor {
namespace {

class token_guard {
public:
    token_guard()
    {
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token_))
            token_ = nullptr;
    }
    token_guard(const token_guard&) = delete;
    token_guard& operator=(const token_guard&) = delete;
    ~token_guard()
    {
        if (token_ != nullptr)
            ::CloseHandle(token_);
    }
    HANDLE get() const { return token_; }

private:
    HANDLE token_ = nullptr;
};

}  // namespace

owner_only_security::owner_only_security()
{
    ok_ = build();
}

bool owner_only_security::build()
{
    token_guard token;
    DWORD size = 0;
    if (token.get() == nullptr || !::GetTokenInformation(token.get(), TokenUser, user_, sizeof user_, &size))
        return false;
    // Points into user_, where the SID itself was stored, so it outlives the token.
    PSID user = reinterpret_cast<TOKEN_USER*>(user_)->User.Sid;

    auto* acl = reinterpret_cast<ACL*>(acl_);
    if (!::InitializeAcl(acl, sizeof acl_, ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, owner_file_rights, user) ||
        !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        // Protected: the folder's inheritable entries are not merged in.
        !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return false;
    attributes_.nLength = sizeof attributes_;
    // The attributes point to descriptor_, which points to acl_, so the object must outlive their
    // use and cannot be copied.
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    return true;
}

}  // namespace vantor

#endif
