/*
 * Turns a client's GBK path into checked UTF-8 parts, then walks the folders from the root one
 * descriptor at a time. Parts that could climb out, such as .., are refused before the disk is
 * touched, and O_NOFOLLOW refuses symbolic links among the folders. The last part is returned as
 * the file's name, not opened here.
 */
#include "server/path_mapping.h"

#include "server/gbk_name.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantord {
namespace {

// A NUL would cut the name short at c_str, so the name checked would not be the one opened.
bool acceptable_part(std::string_view part)
{
    return !part.empty() && part != "." && part != ".." && part.find('\0') == std::string_view::npos &&
           !part.starts_with(staging_prefix);
}

bool is_drive(std::string_view part)
{
    return part.size() == 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

}  // namespace

std::optional<mapped_name> map_remote_name(std::string_view gbk_name)
{
    auto utf8 = gbk_to_utf8(gbk_name);
    if (!utf8)
        return std::nullopt;
    std::string_view name = *utf8;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        // C:\ward\a.txt gives folders C and ward and file a.txt; a leading, doubled or trailing
        // separator gives an empty part and is refused.
        std::size_t end = name.find_first_of("\\/", start);
        std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (parts.empty() && is_drive(part))
            part = part.substr(0, 1);
        if (!acceptable_part(part))
            return std::nullopt;
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    mapped_name mapped;
    mapped.file = std::move(parts.back());
    parts.pop_back();
    mapped.folders = std::move(parts);
    return mapped;
}

unique_fd open_folder(int root_fd, const mapped_name& name, missing_folders missing)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // A descriptor of its own, so closing the result leaves root_fd open.
    unique_fd folder(::openat(root_fd, ".", flags));
    for (const std::string& part : name.folders) {
        if (!folder)
            break;
        int next = ::openat(folder.get(), part.c_str(), flags);
        if (next < 0 && errno == ENOENT && missing != missing_folders::refuse) {
            if (::mkdirat(folder.get(), part.c_str(), 0700) == 0) {
                // A document stored durably in a folder whose own entry a crash loses is lost.
                if (missing == missing_folders::create_durably && ::fsync(folder.get()) != 0)
                    return unique_fd();
            } else if (errno != EEXIST) {
                return unique_fd();
            }
            // Also reached on EEXIST, when another thread or process made the folder first.
            next = ::openat(folder.get(), part.c_str(), flags);
        }
        folder.reset(next);
    }
    return folder;
}

bool is_refusal(int error)
{
    // These errors stem from the name asked for; others, such as EIO, return false.
    return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG || error == EISDIR;
}

}  // namespace vantord
