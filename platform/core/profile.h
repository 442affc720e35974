#pragma once
// Reading a key of a profile (INI) file, as ProfileString does: section and key names without
// regard to letter case, the value as raw bytes. Missing file, section or key give the default.

#include "platform/core/text.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where a site puts the file for every user of a machine: /etc/quorlin, or on Windows the
// program's own folder.
std::filesystem::path system_profile_folder();

// A profile file that was found but is not used, and why. On Linux a file counts only when it
// belongs to the user or to root and nobody else may write it; a file on PATH also needs such a
// folder. Otherwise anyone who can write there would choose the database the typed password
// goes to.
struct ProfileRefusal {
    enum class Reason {
        file_owner,  // the file (or the link naming it) belongs to another user
        file_writable_by_group,
        file_writable_by_others,
        folder_owner,  // its folder on PATH belongs to another user
        folder_writable_by_group,
        folder_writable_by_others,
    };
    std::filesystem::path file;
    Reason reason;
    unsigned owner = 0;  // the user id of the file or folder, for the owner reasons

    // One line for the log: the file and why, in English.
    std::string describe() const;
};

struct ProfileSearch {
    std::optional<std::filesystem::path> file;  // the file used
    std::vector<ProfileRefusal> refused;  // files passed over on the way, in the order met
};

// A name without a folder is looked for in the working directory, then in each folder of PATH,
// then (Linux) in the user's own configuration folder (~/.config/quorlin), then in last_folder;
// the first file that may be trusted is used. A name with a folder is taken as it is, if trusted.
ProfileSearch search_profile_file(const Text& file, const std::filesystem::path& last_folder = system_profile_folder());

std::optional<std::filesystem::path> find_profile_file(
    const Text& file, const std::filesystem::path& last_folder = system_profile_folder());

// A profile file's text as it is read, in GBK bytes: converted from UTF-8 when the whole file is
// valid UTF-8 (a leading byte order mark skipped; pure ASCII is the same either way), else the
// file as it is.
std::string profile_text(std::string content);

// The value as GBK bytes: a file that is valid UTF-8 (what editors on Linux write; a leading byte
// order mark is skipped) is read as UTF-8, any other as GBK (the Windows copies).
Text profile_string(const Text& file, const Text& section, const Text& key, const Text& default_value);

}  // namespace platform
