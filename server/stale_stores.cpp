#include "server/stale_stores.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "server/path_mapping.h"
#include "server/unique_fd.h"

namespace vantord {
namespace {

bool digits(std::string_view s)
{
    // Eighteen digits stay below the largest 64-bit long, so std::stol cannot overflow on them.
    if (s.empty() || s.size() > 18)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Removes the file when no store holds its lock; the lock is kept until the name is gone, so a
// store that begins with the same file meanwhile finds it taken and picks another name.
bool remove_if_unheld(int folder, const char* name)
{
    const unique_fd file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return file && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::unlinkat(folder, name, 0) == 0;
}

void sweep(int folder, const std::string& path, audit_log& log, const std::atomic<bool>& stopping, std::size_t& removed)
{
    if (stopping)
        return;
    std::vector<std::string> folders;
    {
        // Read whole and closed before going down, so one descriptor at a time stays open a level.
        unique_fd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!listing)
            return;
        // The listing owns its descriptor once it is made.
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing.get()), ::closedir);
        if (!dir)
            return;
        listing.release();
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat st;
            if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                folders.emplace_back(name);
            } else if (S_ISREG(st.st_mode) && is_staged_store_name(name) && remove_if_unheld(folder, entry->d_name)) {
                ++removed;
                log.event("-", "removed", "stale store " + path + std::string(name));
            }
        }
    }
    for (const std::string& name : folders) {
        const unique_fd sub(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sub)
            sweep(sub.get(), path + name + "/", log, stopping, removed);
    }
}

}  // namespace

bool is_staged_store_name(std::string_view name)
{
    // The form staged_store gives them: prefix, writer's pid, '-', counter, ".part".
    static constexpr std::string_view suffix = ".part";
    if (name.substr(0, staging_prefix.size()) != staging_prefix ||
        name.size() < staging_prefix.size() + suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
        return false;
    const std::string_view middle =
        name.substr(staging_prefix.size(), name.size() - staging_prefix.size() - suffix.size());
    const auto dash = middle.find('-');
    return dash != std::string_view::npos && digits(middle.substr(0, dash)) && digits(middle.substr(dash + 1));
}

std::size_t remove_stale_stores(int root, audit_log& log, const std::atomic<bool>& stopping)
{
    std::size_t removed = 0;
    sweep(root, "", log, stopping, removed);
    return removed;
}

}  // namespace vantord
