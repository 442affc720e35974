/*
 * Looks up one value in an INI-style profile whose bytes are GBK. profile_string finds the file,
 * reads it whole and scans it line by line for the section and then the key. Nothing is kept
 * between calls, so a changed file shows at the next call. The scan works on views into the text
 * that was read, so that text must outlive them.
 */
#include "platform/core/profile.h"

#include "platform/core/gbk.h"
#include "platform/core/gbk_bytes.h"

#include <QCoreApplication>
#include <QString>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char path_list_separator = ';';
#else
constexpr char path_list_separator = ':';
#endif

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Works on single bytes without cutting a GBK character, whose second byte is 0x40 or higher,
// above both space and tab.
std::string_view trim_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Compares without regard to case, as both sides are put through upper(). The lengths are compared
// first, so most unequal names cost no conversion.
bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && upper(Text(a)) == upper(Text(b));
}

bool is_file(const fs::path& p)
{
    // With an error code the check does not throw: a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

fs::path to_path(const Text& name)
{
    // Goes through UTF-16 so that the path is built from Unicode text and not from raw GBK bytes.
    return fs::path(from_gbk(name.bytes()).toStdU16String());
}

// The names come from Windows profiles, so a backslash names a folder here too.
bool names_a_folder(const Text& name, const fs::path& path)
{
    return name.bytes().find('\\') != std::string::npos || path.has_parent_path() || path.has_root_path();
}

std::optional<std::string> read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    // With an empty file this sets the fail bit on content, not on the input, so the result is an
    // empty string and not nullopt.
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(content).str();
}

// One line at a time, LF or CR LF.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    bool next(std::string_view& line)
    {
        if (done_)
            return false;
        const auto end = rest_.find('\n');
        line = rest_.substr(0, end);
        // The last line needs no line end. Text that ends in LF gives one more, empty line, and so
        // does empty text; find_value skips those.
        if (end == std::string_view::npos)
            done_ = true;
        else
            rest_.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

// As the Windows profile reader: the first section of that name is searched, and within it
// the first line with that key wins.
std::optional<std::string_view> find_value(std::string_view content, std::string_view section, std::string_view key)
{
    Lines lines(content);
    std::string_view raw;
    bool in_section = false;
    bool section_seen = false;
    while (lines.next(raw)) {
        const std::string_view line = trim_blanks(raw);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // Any header after the matching section ends the search, so a second section of the
            // same name is not read.
            if (section_seen)
                return std::nullopt;
            // The byte of ']' (0x5D) can also be the second half of a GBK character, so a plain
            // byte search could end the name too early.
            const auto close = find_gbk_character(line, ']');
            // For "[db]" close is 3, and substr(1, 2) gives "db". Without a closing bracket the
            // rest of the line is the name.
            const std::string_view name =
                trim_blanks(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            in_section = same_name(name, section);
            section_seen = in_section;
            continue;
        }
        if (!in_section)
            continue;
        // The first equals sign divides the line: "a = b=c" has the key "a" and the value "b=c". A
        // line without one is skipped.
        const auto equals = find_gbk_character(line, '=');
        if (equals == std::string_view::npos)
            continue;
        if (same_name(trim_blanks(line.substr(0, equals)), key))
            return trim_blanks(line.substr(equals + 1));
    }
    return std::nullopt;
}

}  // namespace

fs::path system_profile_folder()
{
#ifdef _WIN32
    // applicationDirPath() needs the application object. Without it the path is empty, and
    // find_profile_file skips an empty last folder.
    if (QCoreApplication::instance())
        return fs::path(QCoreApplication::applicationDirPath().toStdU16String());
    return {};
#else
    return "/etc/quorlin";
#endif
}

// A name with a folder in it is tried only as it stands. A bare name is looked for in the current
// folder, then in those of PATH in their order, then in last_folder, and the first regular file
// wins.
std::optional<fs::path> find_profile_file(const Text& file, const fs::path& last_folder)
{
    if (file.is_null() || file.is_empty())
        return std::nullopt;
    const fs::path name = to_path(file);
    if (names_a_folder(file, name))
        return is_file(name) ? std::optional<fs::path>(name) : std::nullopt;

    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (!ec && is_file(here / name))
        return here / name;

    const char* search = std::getenv("PATH");
    std::string_view folders(search == nullptr ? "" : search);
    // With "/a::/b" on POSIX this tries "/a", skips the empty entry and ends after "/b". When PATH
    // is not set the loop does not run at all.
    while (search != nullptr) {
        const auto end = folders.find(path_list_separator);
        const std::string_view folder = folders.substr(0, end);
        if (!folder.empty()) {
            const fs::path candidate = fs::path(std::string(folder)) / name;
            if (is_file(candidate))
                return candidate;
        }
        if (end == std::string_view::npos)
            break;
        folders.remove_prefix(end + 1);
    }
    if (!last_folder.empty() && is_file(last_folder / name))
        return last_folder / name;
    return std::nullopt;
}

Text profile_string(const Text& file, const Text& section, const Text& key, const Text& default_value)
{
    // A null argument gives null, even when a default is passed. The default is for a file,
    // section or key that is not found, or a file that cannot be opened.
    if (file.is_null() || section.is_null() || key.is_null())
        return Text::null();
    const auto path = find_profile_file(file);
    if (!path)
        return default_value;
    const auto content = read_file(*path);
    if (!content)
        return default_value;
    const auto value = find_value(*content, section.bytes(), key.bytes());
    // A key with nothing after its equals sign counts as found, so the default does not replace
    // it.
    return value ? Text(*value) : default_value;
}

}  // namespace platform
