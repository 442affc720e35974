// The words the audit trail gives, in place of a status, for an operation that ended otherwise
// than with a status the client was sent; monitoring and the tests look for them as they stand.
#pragma once

#include <string_view>

namespace vantord::outcome {

// The client's connection broke, or an answer could not be sent, in the middle of a transfer.
inline constexpr std::string_view cut_off = "cut-off";
// The server stopped and the transfer was still running when it stopped waiting for it.
inline constexpr std::string_view cut_at_stop = "cut-at-stop";
// The client's next message did not come in time (also the event of a request that never came
// whole).
inline constexpr std::string_view timed_out = "timed-out";
// The client sent close_request in the middle of a transfer.
inline constexpr std::string_view abandoned = "abandoned";
// The document being fetched could not be read on.
inline constexpr std::string_view read_error = "read-error";
// A store or delete refused (-1) because the root is served read-only.
inline constexpr std::string_view refused_read_only = "-1 read-only";

}  // namespace vantord::outcome
