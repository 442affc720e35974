/*
 * Decides which connections run, wait or are refused, within limits in total and per host.
 * arrive() judges each new connection. finished() has to follow for each one that ran, as it frees
 * the slot and picks a successor from the queue. expired() and take_waiting() hand back
 * connections that got no slot. The per-host counts have to change together with running_ and the
 * queue.
 */
#include "server/slots.h"

#include <algorithm>

namespace vantord {
namespace {

int count(const std::map<std::string, int>& counts, const std::string& host)
{
    auto it = counts.find(host);
    return it == counts.end() ? 0 : it->second;
}

void decrement(std::map<std::string, int>& counts, const std::string& host)
{
    auto it = counts.find(host);
    if (it != counts.end() && --it->second <= 0)
        counts.erase(it);
}

}  // namespace

// c is moved from only when it is queued; on run or refuse the caller still has it intact.
slots::verdict slots::arrive(connection& c, clock::time_point now, const char*& why)
{
    why = nullptr;
    verdict waits = verdict::wait;
    if (count(running_per_peer_, c.host) < limits_.per_peer) {
        if (running_ < limits_.clients) {
            ++running_;
            ++running_per_peer_[c.host];
            return verdict::run;
        }
        // With 3 slots all held by host A, a connection from B is told to make room. If A, B and C
        // hold one each, a second from A is refused.
        if (busier_than(c.host).empty()) {
            why = "too many clients";
            return verdict::refuse;
        }
        waits = verdict::make_room;
    }
    if (count(waiting_per_peer_, c.host) >= limits_.waiting_per_peer) {
        why = "too many connections from this peer";
        return verdict::refuse;
    }
    if (static_cast<int>(waiting_.size()) >= limits_.waiting) {
        why = "too many connections waiting";
        return verdict::refuse;
    }
    // Counted first, because c.host cannot be relied on once c has been moved.
    ++waiting_per_peer_[c.host];
    waiting_.push_back({std::move(c), now + limits_.longest_wait});
    return waits;
}

std::vector<std::string> slots::busier_than(const std::string& host) const
{
    const int own = count(running_per_peer_, host);
    std::vector<std::pair<int, std::string>> busier;
    for (const auto& [peer, n] : running_per_peer_)
        if (n > own)
            busier.emplace_back(-n, peer);
    // The counts are negated, so the busiest host comes first; equal ones go by name.
    std::sort(busier.begin(), busier.end());
    std::vector<std::string> out;
    for (auto& b : busier)
        out.push_back(std::move(b.second));
    return out;
}

std::optional<slots::connection> slots::finished(const std::string& host)
{
    --running_;
    decrement(running_per_peer_, host);
    auto chosen = waiting_.end();
    // Starting at the limit passes over hosts that already run their full share, and the strict
    // comparison gives a tie to the one queued first.
    int fewest = limits_.per_peer;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        const int held = count(running_per_peer_, it->c.host);
        if (held < fewest) {
            fewest = held;
            chosen = it;
        }
    }
    if (chosen != waiting_.end()) {
        connection next = std::move(chosen->c);
        waiting_.erase(chosen);
        decrement(waiting_per_peer_, next.host);
        // The successor is counted as running before it is returned, so the caller must start it
        // without calling arrive() again.
        ++running_;
        ++running_per_peer_[next.host];
        return next;
    }
    return std::nullopt;
}

std::vector<slots::connection> slots::expired(clock::time_point now)
{
    std::vector<connection> out;
    // All wait equally long, so the oldest come first.
    while (!waiting_.empty() && waiting_.front().deadline <= now) {
        decrement(waiting_per_peer_, waiting_.front().c.host);
        out.push_back(std::move(waiting_.front().c));
        waiting_.pop_front();
    }
    return out;
}

std::optional<slots::clock::time_point> slots::next_deadline() const
{
    if (waiting_.empty())
        return std::nullopt;
    return waiting_.front().deadline;
}

// Empties the queue only; the running counts still need their finished() calls.
std::vector<slots::connection> slots::take_waiting()
{
    std::vector<connection> out;
    for (auto& w : waiting_)
        out.push_back(std::move(w.c));
    waiting_.clear();
    waiting_per_peer_.clear();
    return out;
}

}  // namespace vantord
