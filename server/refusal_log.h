// Refused connections come in floods (a client retrying in a loop, a scan). Each burst of
// refusals of one peer host for one reason is logged once as it starts, with the peer's address,
// and once more with a count when it is over (quiet for a while) or, while it lasts, every so
// often: the trail stays readable and still says who was turned away and how often.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "server/audit_log.h"

namespace vantord {

class refusal_log {
public:
    using clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds quiet{5};  // a burst ends after this long
    static constexpr std::chrono::seconds report_every{60};  // a long burst's interim count
    static constexpr std::size_t most_bursts = 1024;  // beyond, hosts are counted together

    explicit refusal_log(audit_log& log) : log_(log) {}

    // peer: "host:port" of the refused connection; host: its address alone.
    void refused(clock::time_point now, std::string_view peer, std::string_view host, std::string_view reason);
    // Reports bursts that are over, or that have run long; true while any is still open (the
    // caller then calls again within a second or so).
    bool flush(clock::time_point now);
    // Reports every burst as over (at shutdown).
    void flush_all() { flush(clock::time_point::max()); }

private:
    struct burst {
        clock::time_point last;  // the latest refusal
        clock::time_point reported;  // the latest line about this burst
        unsigned long more = 0;  // refusals since that line
    };
    void report(const std::pair<std::string, std::string>& key, const burst& b);

    audit_log& log_;
    std::map<std::pair<std::string, std::string>, burst> bursts_;  // by host and reason
};

}  // namespace vantord
