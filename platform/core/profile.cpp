/*
 * Looks up one value in an INI-style profile, whose bytes are handled as GBK. profile_string
 * drives it: search_profile_file picks the first candidate that passes the ownership and
 * permission tests, read_trusted_file tests again what it opened, profile_text brings the bytes to
 * GBK, and find_value scans the lines. Nothing is kept between calls, so each lookup searches and
 * reads anew. Candidates that were turned down are collected in the search result, for callers
 * that want to tell why a file was not used.
 */
#include "platform/core/profile.h"

#include "platform/core/gbk.h"
#include "platform/core/gbk_bytes.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char path_list_separator = ';';
#else
constexpr char path_list_separator = ':';
#endif

// The second byte of a GBK character is 0x40 or higher, so a space (0x20) or tab (0x09) is never
// half of one, and trimming byte by byte cannot split a character.
bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool same_name(std::string_view a, std::string_view b)
{
    // Names match without regard to case. Lengths are compared first, so names of different length
    // cost no conversion.
    return a.size() == b.size() && upper(Text(a)) == upper(Text(b));
}

bool is_file(const fs::path& p)
{
    // With an error code the test does not throw: a path that is missing or cannot be looked at is
    // simply no file. Links are followed.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

fs::path to_path(const Text& name)
{
    return fs::path(from_gbk(name.bytes()).toStdU16String());
}

// The names come from Windows profiles, so a backslash names a folder here too.
bool names_a_folder(const Text& name, const fs::path& path)
{
    return name.bytes().find('\\') != std::string::npos || path.has_parent_path() || path.has_root_path();
}

#ifdef _WIN32
std::optional<std::string> read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    // An empty file sets the fail bit on `content`, not on `in`, so it yields an empty string and
    // not nullopt.
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(content).str();
}
#endif

// One line at a time, LF or CR LF.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    // For "a\r\nb" the first call cuts at index 2 and drops the CR, giving "a"; the second finds
    // no LF, gives "b" and sets done_. Text ending in LF gives one more, empty line.
    bool next(std::string_view& line)
    {
        if (done_)
            return false;
        const auto end = rest_.find('\n');
        line = rest_.substr(0, end);
        if (end == std::string_view::npos)
            done_ = true;
        else
            rest_.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }

private:
    // A view: the text must outlive this object and the lines it gave out.
    std::string_view rest_;
    bool done_ = false;
};

// As the Windows profile reader: the first section of that name is searched, and within it
// the first line with that key wins.
std::optional<std::string_view> find_value(std::string_view content, std::string_view section, std::string_view key)
{
    // The result is a view into `content` and holds only as long as that does.
    Lines lines(content);
    std::string_view raw;
    bool in_section = false;
    bool section_seen = false;
    while (lines.next(raw)) {
        const std::string_view line = trim_blanks(raw);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // Any further header ends the search, so a second section of the same name is never
            // read.
            if (section_seen)
                return std::nullopt;
            // The byte of ']' (0x5D) can also be the second half of a GBK character, so a plain
            // byte search could cut a name in the middle.
            const auto close = find_gbk_character(line, ']');
            // For "[ab]" the bracket is at 3, so 2 bytes are taken from index 1: "ab". Without a
            // closing bracket the rest of the line is the name.
            const std::string_view name =
                trim_blanks(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            in_section = same_name(name, section);
            section_seen = in_section;
            continue;
        }
        if (!in_section)
            continue;
        const auto equals = find_gbk_character(line, '=');
        if (equals == std::string_view::npos)
            continue;
        // "key=" gives an empty value, not nullopt: the key is there, and the default is not used.
        if (same_name(trim_blanks(line.substr(0, equals)), key))
            return trim_blanks(line.substr(equals + 1));
    }
    return std::nullopt;
}

using Reason = ProfileRefusal::Reason;

#ifndef _WIN32
// Why a file or folder whose status is `st` may not be trusted, or nothing.
std::optional<ProfileRefusal> distrust(const struct stat& st, bool folder)
{
    // The first test that applies gives the reason: mode 0666 is reported as writable by others,
    // 0664 as writable by the group. Files of root pass the owner test. The caller fills in
    // `file`.
    ProfileRefusal refusal;
    refusal.owner = static_cast<unsigned>(st.st_uid);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        refusal.reason = folder ? Reason::folder_owner : Reason::file_owner;
    else if (st.st_mode & S_IWOTH)
        refusal.reason = folder ? Reason::folder_writable_by_others : Reason::file_writable_by_others;
    else if (st.st_mode & S_IWGRP)
        refusal.reason = folder ? Reason::folder_writable_by_group : Reason::file_writable_by_group;
    else
        return std::nullopt;
    return refusal;
}
#endif

// A file or a folder; a link counts by its own owner and by what it names.
std::optional<ProfileRefusal> distrust_path(const fs::path& p, bool folder)
{
#ifdef _WIN32
    (void)p;
    (void)folder;
    return std::nullopt;
#else
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0)
        return std::nullopt;  // gone meanwhile: reading it fails and gives the default
    if (S_ISLNK(st.st_mode)) {
        // Whoever owns a link can point it elsewhere, so its owner is tested before its target.
        // Its mode bits are not, as they say nothing about who may change it.
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return distrust(st, folder);
        if (::stat(p.c_str(), &st) != 0)
            return std::nullopt;
    }
    return distrust(st, folder);
#endif
}

}  // namespace

fs::path system_profile_folder()
{
#ifdef _WIN32
    // applicationDirPath needs the application object. Without one the path is empty, which
    // search_profile_file leaves out as a last folder.
    if (QCoreApplication::instance())
        return fs::path(QCoreApplication::applicationDirPath().toStdU16String());
    return {};
#else
    return "/etc/quorlin";
#endif
}

ProfileSearch search_profile_file(const Text& file, const fs::path& last_folder)
{
    // The order is the current folder, those of PATH, the user's configuration folder (not on
    // Windows), then `last_folder`. Refusals noted on the way stay in the result even when a later
    // candidate is taken.
    ProfileSearch search;
    if (file.is_null() || file.is_empty())
        return search;
    // The first candidate that is a file and may be trusted; the untrusted ones are noted.
    auto take = [&search](const fs::path& candidate, const fs::path& folder_to_trust = {}) {
        // A candidate that is not there is passed over without a note; only existing files are
        // reported as refused.
        if (!is_file(candidate))
            return false;
        // Only the PATH entries pass a folder to test. Its refusal comes first, and the file
        // itself is then not tested.
        auto refusal = folder_to_trust.empty() ? std::nullopt : distrust_path(folder_to_trust, true);
        if (!refusal)
            refusal = distrust_path(candidate, false);
        if (refusal) {
            refusal->file = candidate;
            search.refused.push_back(std::move(*refusal));
            return false;
        }
        search.file = candidate;
        return true;
    };
    const fs::path name = to_path(file);
    // A name with a folder in it means that one file: missing or refused, no other place is tried.
    if (names_a_folder(file, name)) {
        take(name);
        return search;
    }

    std::error_code ec;
    // Fails when, say, the current folder was deleted; that step is then skipped.
    const fs::path here = fs::current_path(ec);
    if (!ec && take(here / name))
        return search;

    const char* path_variable = std::getenv("PATH");
    std::string_view folders(path_variable == nullptr ? "" : path_variable);
    // An unset PATH skips the loop; otherwise the break ends it after the last entry. "/a::/b"
    // gives "/a", an empty entry that is skipped, and "/b".
    while (path_variable != nullptr) {
        const auto end = folders.find(path_list_separator);
        const std::string_view folder = folders.substr(0, end);
        if (!folder.empty()) {
            const fs::path on_path(std::string{folder});
            if (take(on_path / name, on_path))
                return search;
        }
        if (end == std::string_view::npos)
            break;
        folders.remove_prefix(end + 1);
    }
#ifndef _WIN32
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty() && take(fs::path(config.toStdU16String()) / "quorlin" / name))
        return search;
#endif
    if (!last_folder.empty())
        take(last_folder / name);
    return search;
}

std::optional<fs::path> find_profile_file(const Text& file, const fs::path& last_folder)
{
    return search_profile_file(file, last_folder).file;
}

std::string ProfileRefusal::describe() const
{
    const std::string owner_id = std::to_string(owner);
    // For a candidate from PATH this is the folder that was tested.
    const std::string folder = file.parent_path().string();
    switch (reason) {
    case Reason::file_owner:
        return file.string() + " not used: it belongs to user " + owner_id + ", neither this user nor root";
    case Reason::file_writable_by_group:
        return file.string() + " not used: its group may change it";
    case Reason::file_writable_by_others:
        return file.string() + " not used: every user may change it";
    case Reason::folder_owner:
        return file.string() + " not used: its folder " + folder + " belongs to user " + owner_id +
               ", neither this user nor root";
    case Reason::folder_writable_by_group:
        return file.string() + " not used: the group of its folder " + folder + " may change what it holds";
    case Reason::folder_writable_by_others:
        return file.string() + " not used: every user may change what its folder " + folder + " holds";
    }
    // Reached only with a reason outside the cases above.
    return file.string() + " not used";
}

namespace {

// The content of the file found, provided what is opened is still a regular file that may be
// trusted: it may have been replaced since it was looked at.
std::optional<std::string> read_trusted_file(const fs::path& p)
{
#ifdef _WIN32
    return read_file(p);
#else
    // Closes the file on every return. O_NONBLOCK keeps the open from waiting if a pipe has taken
    // the file's place, and O_NOCTTY keeps a terminal from becoming the controlling one.
    struct Descriptor {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } const opened{::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    struct stat st {};
    // Judged by the descriptor, so the file tested is the file read, whatever happens to the name
    // afterwards.
    if (opened.fd < 0 || ::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode) || distrust(st, false))
        return std::nullopt;
    std::string content;
    char block[4096];
    for (;;) {
        const ssize_t n = ::read(opened.fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        // An error midway discards what was read, so half a profile is never searched.
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return content;
        content.append(block, static_cast<std::size_t>(n));
    }
#endif
}

}  // namespace

std::string profile_text(std::string content)
{
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    std::string_view text(content);
    // Left in place, the mark would stand before the first '[' and hide that section.
    const bool marked = text.starts_with(byte_order_mark);
    if (marked)
        text.remove_prefix(byte_order_mark.size());
    // Plain ASCII is the same in UTF-8 and GBK, so nothing needs converting.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    // Stateless: a character cut off at the end counts as an error instead of being held back for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    // Bytes that are not valid UTF-8 are taken to be GBK already. D6 D0 fails, as D0 cannot follow
    // D6 in UTF-8, and is kept; E4 B8 AD decodes and becomes D6 D0.
    if (utf8.hasError())
        return content;
    return to_gbk(decoded);
}

Text profile_string(const Text& file, const Text& section, const Text& key, const Text& default_value)
{
    // A null argument gives null, not the default; the default stands for a file, section or key
    // that was not found or could not be read.
    if (file.is_null() || section.is_null() || key.is_null())
        return Text::null();
    const auto path = find_profile_file(file);
    if (!path)
        return default_value;
    auto content = read_trusted_file(*path);
    if (!content)
        return default_value;
    // Must stay a named local: the value found is a view into it until the Text is made.
    const std::string text = profile_text(std::move(*content));
    const auto value = find_value(text, section.bytes(), key.bytes());
    return value ? Text(*value) : default_value;
}

}  // namespace platform
