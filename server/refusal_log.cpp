/*
 * Groups refusals into bursts by host and reason, so that a flood gives few log lines. refused()
 * logs the first of a burst and counts the following ones; flush(), called repeatedly, writes
 * those counts and drops the bursts gone quiet.
 */
#include "server/refusal_log.h"

namespace vantord {

void refusal_log::refused(clock::time_point now, std::string_view peer, std::string_view host, std::string_view reason)
{
    std::pair<std::string, std::string> key{std::string(host), std::string(reason)};
    auto open = bursts_.find(key);
    if (open == bursts_.end() && bursts_.size() >= most_bursts) {
        // When the map is full, new hosts share one entry per reason, which bounds its growth.
        key.first = "many-peers";
        open = bursts_.find(key);
    }
    // flush() may not have run since this burst went quiet, so it is closed here and the refusal
    // starts a new one.
    if (open != bursts_.end() && now - open->second.last >= quiet) {
        if (open->second.more > 0)
            report(open->first, open->second);
        bursts_.erase(open);
        open = bursts_.end();
    }
    if (open != bursts_.end()) {
        ++open->second.more;
        open->second.last = now;
        return;
    }
    log_.event(peer, "refused", reason, priority::warning);
    bursts_.emplace(std::move(key), burst{now, now, 0});
}

bool refusal_log::flush(clock::time_point now)
{
    for (auto it = bursts_.begin(); it != bursts_.end();) {
        burst& b = it->second;
        bool over = now - b.last >= quiet;
        if (over || (b.more > 0 && now - b.reported >= report_every)) {
            if (b.more > 0)
                report(it->first, b);
            b.more = 0;
            b.reported = now;
        }
        it = over ? bursts_.erase(it) : std::next(it);
    }
    return !bursts_.empty();
}

void refusal_log::report(const std::pair<std::string, std::string>& key, const burst& b)
{
    log_.event(key.first, "refused", key.second + ": " + std::to_string(b.more) + " more in this burst",
               priority::warning);
}

}  // namespace vantord
