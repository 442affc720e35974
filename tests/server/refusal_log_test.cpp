// Refusals are logged once per burst: a table of refusal sequences and the trail they leave.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "server/refusal_log.h"

using vantord::refusal_log;

namespace {

struct action {
    double at;  // seconds since the start of the case
    const char* host;  // refused from this host (port 1000), or nullptr: only a flush
    // Rows that give only a time and a host get this reason.
    const char* reason = "too many clients";
};

struct burst_case {
    const char* what;
    std::vector<action> actions;  // each refusal is followed by a flush at the same moment
    double end;  // a last flush; negative: flush_all instead
    std::vector<std::string> lines;  // the trail without its time stamps
};

// Both ends are included. Adding 0.1 repeatedly drifts a little, and the 1e-9 keeps the last step
// from being lost to it: every(0, 2.9, 0.1, host) gives 30 refusals, one logged at once and 29
// counted.
std::vector<action> every(double from, double to, double step, const char* host)
{
    std::vector<action> a;
    for (double t = from; t <= to + 1e-9; t += step)
        a.push_back({t, host});
    return a;
}

std::vector<action> joined(std::vector<action> a, const std::vector<action>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Plays a case against a refusal_log writing to a temporary file and returns what was written.
// Time is passed in, so a case of two minutes takes no real waiting.
std::vector<std::string> trail_of(const burst_case& c)
{
    std::FILE* out = std::tmpfile();
    {
        vantord::audit_log log(out);
        refusal_log refusals(log);
        // Adding 0.5 rounds to the nearest millisecond. A sum of tenths can fall just below 0.8
        // and would otherwise be cut to 799 ms, which matters where a case ends exactly on a
        // bound.
        auto at = [](double seconds) {
            return refusal_log::clock::time_point{} + std::chrono::hours(1) +
                   std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
        };
        for (const action& a : c.actions) {
            if (a.host)
                refusals.refused(at(a.at), std::string(a.host) + ":1000", a.host, a.reason);
            refusals.flush(at(a.at));
        }
        // A negative end stands for the server stopping: open bursts are reported at once, without
        // waiting for their pause.
        if (c.end < 0)
            refusals.flush_all();
        else
            refusals.flush(at(c.end));
    }
    // Both logs have gone out of scope by now, and the file is read from its start before fclose
    // deletes it.
    std::rewind(out);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) {
        std::string line(buffer);
        // The stamp is taken to be everything up to the first space. pop_back then removes the
        // newline that fgets keeps.
        line = line.substr(line.find(' ') + 1);  // drop the time stamp
        line.pop_back();
        lines.push_back(line);
    }
    std::fclose(out);
    return lines;
}

class refusal_bursts : public testing::TestWithParam<burst_case> {};

TEST_P(refusal_bursts, leave_one_line_as_they_start_and_a_count_when_over)
{
    EXPECT_EQ(trail_of(GetParam()), GetParam().lines);
}

// A burst is over 5 s after its last refusal: with the last at 2.9, a flush at 7.8 leaves it open
// and one at 7.9 writes the count. Host and reason together make a burst. In the long flood 131
// refusals come at 0 to 130: the first is logged, 1 to 60 and 61 to 120 give 60 each, and the last
// 10 are counted at 136. A burst of one refusal gets no count line. Cases are named by index
// because test names cannot hold the spaces of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    table, refusal_bursts,
    testing::Values(
        burst_case{"one refusal", {{0, "10.0.0.9"}}, 10, {"10.0.0.9:1000 refused too many clients"}},
        burst_case{
            "a flood, still going", every(0, 2.9, 0.1, "10.0.0.9"), 7.8, {"10.0.0.9:1000 refused too many clients"}},
        burst_case{
            "a flood, over",
            every(0, 2.9, 0.1, "10.0.0.9"),
            7.9,
            {"10.0.0.9:1000 refused too many clients", "10.0.0.9 refused too many clients: 29 more in this burst"}},
        burst_case{"two hosts and two reasons apart",
                   {{0, "10.0.0.1"},
                    {0.1, "10.0.0.2"},
                    {0.2, "10.0.0.1"},
                    {0.3, "10.0.0.2"},
                    {0.4, "10.0.0.1", "peer not allowed"},
                    {0.5, "10.0.0.1"}},
                   10,
                   {"10.0.0.1:1000 refused too many clients", "10.0.0.2:1000 refused too many clients",
                    "10.0.0.1:1000 refused peer not allowed", "10.0.0.1 refused too many clients: 2 more in this burst",
                    "10.0.0.2 refused too many clients: 1 more in this burst"}},
        burst_case{"a pause ends a burst, the next one is logged anew",
                   {{0, "10.0.0.9"}, {1, "10.0.0.9"}, {7, "10.0.0.9"}},
                   20,
                   {"10.0.0.9:1000 refused too many clients", "10.0.0.9 refused too many clients: 1 more in this burst",
                    "10.0.0.9:1000 refused too many clients"}},
        burst_case{
            "a long flood is counted every minute",
            joined(every(0, 130, 1, "10.0.0.9"), {{131, nullptr}}),
            136,
            {"10.0.0.9:1000 refused too many clients", "10.0.0.9 refused too many clients: 60 more in this burst",
             "10.0.0.9 refused too many clients: 60 more in this burst",
             "10.0.0.9 refused too many clients: 10 more in this burst"}},
        burst_case{
            "stopping reports what is open",
            {{0, "10.0.0.9"}, {0.5, "10.0.0.9"}},
            -1,
            {"10.0.0.9:1000 refused too many clients", "10.0.0.9 refused too many clients: 1 more in this burst"}}),
    [](const testing::TestParamInfo<burst_case>& info) { return "case" + std::to_string(info.index); });

TEST(refusal_bursts, many_hosts_at_once_are_counted_together_beyond_a_bound)
{
    std::FILE* out = std::tmpfile();
    {
        vantord::audit_log log(out);
        refusal_log refusals(log);
        auto now = refusal_log::clock::time_point{} + std::chrono::hours(1);
        // Three hosts go past the bound: the first of them opens the shared entry, the other two
        // make up its "2 more". The time stays the same throughout, so no burst can end and free
        // its place.
        for (std::size_t i = 0; i < refusal_log::most_bursts + 3; ++i) {
            // Splitting i over the last two parts keeps the hosts distinct: 300 becomes 10.1.1.44.
            std::string host = "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
            refusals.refused(now, host + ":1000", host, "peer not allowed");
        }
        refusals.flush_all();
    }
    std::rewind(out);
    std::size_t lines = 0;
    std::string last;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) {
        ++lines;
        // Overwritten on each round, so it ends up holding the final line, where the shared count
        // is expected.
        last = buffer;
    }
    std::fclose(out);
    // One line for each host within the bound, one for the first beyond, its count at the end.
    EXPECT_EQ(lines, refusal_log::most_bursts + 2);
    EXPECT_NE(last.find(" many-peers refused peer not allowed: 2 more in this burst\n"), std::string::npos) << last;
}

}  // namespace
