#pragma once
// Reading a key of a profile (INI) file, as ProfileString does: section and key names without
// regard to letter case, the value as raw bytes. Missing file, section or key give the default.

#include "platform/core/text.h"

#include <filesystem>
#include <optional>

namespace platform {

// Where a site puts the file for every user of a machine: /etc/quorlin, or on Windows the
// program's own folder.
std::filesystem::path system_profile_folder();

// A name without a folder is looked for in the working directory, then in each folder of PATH,
// then in last_folder.
std::optional<std::filesystem::path> find_profile_file(
    const Text& file, const std::filesystem::path& last_folder = system_profile_folder());

Text profile_string(const Text& file, const Text& section, const Text& key, const Text& default_value);

}  // namespace platform
