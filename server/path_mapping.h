// Where a remote name such as D:\MRDATA\78\00123456\3.doc lives below the served root:
// root/D/MRDATA/78/00123456/3.doc. Nothing may lead outside the root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/unique_fd.h"

namespace vantord {

// Temporary files of stores in progress begin with this; no remote name may name them.
inline constexpr std::string_view staging_prefix = ".vantor-store-";

struct mapped_name {
    std::vector<std::string> folders;
    std::string file;
};

// The name is read as GBK and its parts come back in UTF-8. Backslashes and slashes separate
// parts; a leading drive letter "D:" becomes the folder "D". Names that are not GBK, empty
// names, empty parts (absolute or doubled separators), "." and "..", NUL bytes and staging names
// are refused.
std::optional<mapped_name> map_remote_name(std::string_view name);

// What open_folder does about folders that do not exist yet. Durably: a folder it makes is on
// disk (its entry in its parent synced) before it is used.
enum class missing_folders { refuse, create, create_durably };

// Opens the folder that holds the file, part by part from root_fd, following no symbolic link.
// An invalid descriptor comes back with errno set.
unique_fd open_folder(int root_fd, const mapped_name& name, missing_folders missing);

// Whether an errno from walking or opening a mapped name means "no such document here" (the
// request is refused) rather than a failure of the server.
bool is_refusal(int error);

}  // namespace vantord
