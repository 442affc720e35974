/*
 * Finds one variable in a file of NAME=VALUE lines and splits its value into words. Lines are
 * trimmed, joined where they continue and skipped when empty or a comment; the splitting waits
 * until the whole file has been read.
 */
#include "server/settings_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vantord {
namespace {

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::optional<std::vector<std::string>> settings_words(const std::string& file, const std::string& variable,
                                                       std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string value, line;
    std::optional<std::string> found;
    while (std::getline(in, line)) {
        line = trimmed(line);
        // A line ending in a backslash goes on on the next one.
        while (!line.empty() && line.back() == '\\' && std::getline(in, value)) {
            line.back() = ' ';
            line += trimmed(value);
        }
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos || trimmed(line.substr(0, equals)) != variable)
            continue;
        value = trimmed(line.substr(equals + 1));
        // One matching pair around the whole value is removed; the size check keeps a lone quote
        // from counting as both ends.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        found = value;  // the last assignment holds
    }
    // The loop also stops at the end of the file; bad() singles out a read error.
    if (in.bad()) {
        error = file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> words;
    if (!found)
        return words;
    std::istringstream split(*found);
    for (std::string w; split >> w;)
        words.push_back(w);
    return words;
}

}  // namespace vantord
