// The settings file that SIGHUP re-reads: the service's /etc/default/vantord, lines of
// NAME=VALUE (as systemd's EnvironmentFile= reads them: '#' and ';' begin comments, a value may
// stand in single or double quotes). Its VANTORD_OPTIONS holds options as on the command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantord {

// The words of variable in file (split at white space, as the unit's $VANTORD_OPTIONS is);
// empty with a message in error when the file cannot be read. A file without the variable
// gives no words.
std::optional<std::vector<std::string>> settings_words(const std::string& file, const std::string& variable,
                                                       std::string& error);

}  // namespace vantord
