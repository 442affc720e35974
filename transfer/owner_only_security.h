// Security attributes for a new file that grant the current user alone reading and writing it,
// ignoring whatever its folder would pass on: patients' documents on a shared workstation are
// not for the next account. Everything lives in the object: no allocation per call.
#pragma once

#if defined(_WIN32)
#include <windows.h>

namespace vantor {

class owner_only_security {
public:
    owner_only_security();
    owner_only_security(const owner_only_security&) = delete;
    owner_only_security& operator=(const owner_only_security&) = delete;
    // Null when the current user or the descriptor could not be established; handles made
    // with these attributes are not inherited by child programs.
    SECURITY_ATTRIBUTES* attributes() { return ok_ ? &attributes_ : nullptr; }

private:
    bool build();

    alignas(void*) unsigned char user_[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    alignas(DWORD) unsigned char acl_[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];
    SECURITY_DESCRIPTOR descriptor_;
    SECURITY_ATTRIBUTES attributes_;
    bool ok_ = false;
};

// What the owner may do with the file: read, write, and remove it.
inline constexpr DWORD owner_file_rights = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;

}  // namespace vantor

#endif
