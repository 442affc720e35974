// The record server's trail of who did what with which document: one line per operation on
// standard output (time, peer, operation, remote name, bytes, status), in UTF-8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace vantord {

class audit_log {
public:
    explicit audit_log(std::FILE* out) : out_(out) {}

    // status is the one the client was given, or a word for a connection that ended otherwise.
    void operation(std::string_view peer, std::string_view op, std::string_view name, std::uint64_t bytes,
                   std::string_view status);
    void operation(std::string_view peer, std::string_view op, std::string_view name, std::uint64_t bytes, int status);
    void event(std::string_view peer, std::string_view what, std::string_view detail);

private:
    std::FILE* out_;
    std::mutex mutex_;
};

// A remote name (GBK) as it may appear in one line: in UTF-8, quoted, control bytes and quotes
// escaped; the bytes of a name that is not GBK escaped beyond ASCII too.
std::string quoted_for_log(std::string_view name);

}  // namespace vantord
