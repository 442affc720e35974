// Stores cut off by the end of an earlier vantord (killed, a power cut) leave their temporary
// file beside the document they would have become. Nothing ever reads or finishes them, so at
// start the server walks its root and removes each one whose process is gone, with a line in the
// trail. A file of a server still running on the same root (its process alive) stays.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "server/audit_log.h"

namespace vantord {

// Whether a file name is one of a store's temporary files; the process that wrote it in pid.
bool is_staged_store_name(std::string_view name, long& pid);

// Walks the folder below root (an open descriptor), never through a symbolic link, and removes
// the temporary files of stores whose process is gone, until stopping. Returns how many it removed.
std::size_t remove_stale_stores(int root, audit_log& log, const std::atomic<bool>& stopping);

}  // namespace vantord
