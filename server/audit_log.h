// The record server's trail of who did what with which document: one line per operation on
// standard output (time, peer, operation, remote name, bytes, status), in UTF-8. Into the
// journal, each line carries its priority in place of the time (server/journal.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "server/journal.h"
#include "transfer/codec.h"

namespace vantord {

class audit_log {
public:
    // journal: lines for the journal (priorities, no time); else each line begins with the time.
    audit_log(std::FILE* out, bool journal) : out_(out), journal_(journal) {}
    explicit audit_log(std::FILE* out) : audit_log(out, false) {}

    // status is the one the client was given, or a word for a connection that ended otherwise
    // (a warning, as is a failure of the server's own).
    void operation(std::string_view peer, std::string_view op, std::string_view name, std::uint64_t bytes,
                   std::string_view status);
    void operation(std::string_view peer, std::string_view op, std::string_view name, std::uint64_t bytes,
                   vantor::wire_status status);
    void event(std::string_view peer, std::string_view what, std::string_view detail, priority level = priority::info);

private:
    void write(priority level, const std::string& rest);

    std::FILE* out_;
    bool journal_;
    std::mutex mutex_;
};

// A remote name (GBK) as it may appear in one line: in UTF-8, quoted, control bytes and quotes
// escaped; the bytes of a name that is not GBK escaped beyond ASCII too.
std::string quoted_for_log(std::string_view name);

}  // namespace vantord
