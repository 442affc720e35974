/*
 * Builds each log line in full before taking the lock, then writes and flushes it in one locked
 * step, so lines from concurrent sessions do not mix. Both operation overloads and event end in
 * write, which puts the journal priority or the UTC time in front. Remote names go through
 * quoted_for_log on the way, so a line break inside a name cannot start a second line.
 */
#include "server/audit_log.h"

#include "server/gbk_name.h"

#include <chrono>
#include <ctime>
#include <string>

namespace vantord {
namespace {

std::string now_utc()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // The calendar fields hold whole seconds only, so the milliseconds are taken apart: a count
    // ending in 5007 leaves 7, printed as ".007Z".
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    ::gmtime_r(&seconds, &tm);
    char text[40];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

}  // namespace

std::string quoted_for_log(std::string_view name)
{
    // A name that is not GBK keeps its bytes beyond ASCII as escapes: the line stays UTF-8.
    const auto utf8 = gbk_to_utf8(name);
    const bool escape_high = !utf8;
    std::string out = "\"";
    // Unsigned, because a byte such as 0xD5 in a signed char would be negative and pass the test
    // for control bytes.
    for (unsigned char c : utf8 ? std::string_view(*utf8) : name) {
        if (c < 0x20 || c == 0x7f || c == '"' || (escape_high && c >= 0x80)) {
            // Room for a backslash, the x, two hex digits and the terminating null: a quote
            // becomes \x22.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

void audit_log::write(priority level, const std::string& rest)
{
    std::string line = journal_ ? std::string(prefix(level)) : now_utc() + " ";
    line.append(rest).append("\n");
    std::lock_guard lock(mutex_);
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

void audit_log::operation(std::string_view peer, std::string_view op, std::string_view name, std::uint64_t bytes,
                          std::string_view status)
{
    std::string line(peer);
    line.append(" ").append(op).append(" ").append(quoted_for_log(name));
    line.append(" ").append(std::to_string(bytes)).append(" ").append(status);
    // A refusal (-1 ...) is the server doing its job; what ended otherwise is worth a look.
    const bool fine = status == "0" || status.substr(0, 2) == "-1";
    write(fine ? priority::info : priority::warning, line);
}

void audit_log::operation(std::string_view peer, std::string_view op, std::string_view name, std::uint64_t bytes,
                          vantor::wire_status status)
{
    operation(peer, op, name, bytes, std::to_string(vantor::wire_value(status)));
}

void audit_log::event(std::string_view peer, std::string_view what, std::string_view detail, priority level)
{
    std::string line(peer);
    line.append(" ").append(what).append(" ").append(detail);
    write(level, line);
}

}  // namespace vantord
