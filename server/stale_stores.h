// Stores cut off by the end of an earlier vantord (killed, a power cut) leave their temporary
// file beside the document they would have become. Nothing ever reads or finishes them, so at
// start the server walks its root and removes each one that no store holds locked (staged_store
// keeps a flock on its file while it writes), with a line in the trail. A file of a store still
// running, of this server or of another on the same root, stays; a process number says nothing
// (in a container, every run is pid 1).
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "server/audit_log.h"

namespace vantord {

// Whether a file name is one of a store's temporary files.
bool is_staged_store_name(std::string_view name);

// Walks the folder below root (an open descriptor), never through a symbolic link, and removes
// the temporary files that no store holds, until stopping. Returns how many it removed.
std::size_t remove_stale_stores(int root, audit_log& log, const std::atomic<bool>& stopping);

}  // namespace vantord
