// Who runs, waits or is refused, and who gets a slot when one ends: scripts of arrivals and
// endings against small limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/slots.h"

using vantord::slots;
using namespace std::chrono_literals;

namespace {

// One event of a script together with the answer it must get. A peer is written as host and
// arrival number, so "A:2" is the connection that arrived third.
struct step {
    char what;  // 'a' arrives, 'f' a session of host ends, 'x' seconds pass
    std::string host;  // for 'a' and 'f'
    // 'a': "run", "wait" or the refusal; 'f': the peer now run, or ""; 'x': the peers whose
    // wait ran out
    std::string expected;
    // Used by 'x' alone; the clock stands still during arrivals and endings.
    int seconds = 0;
};

struct script {
    const char* what;
    std::vector<step> steps;
};

// Arrivals are numbered from 0 and refused ones use up a number too. In the first script A:0 and
// A:1 run, A:2 and A:4 wait, and A:5 is refused. An ending of A lets A:2 run, but an ending of B
// gives nothing, since A already holds its two slots: a freed slot may stay empty while someone
// waits.
TEST(slots, arrivals_and_endings)
{
    // Small enough to fill in a few steps: four sessions at once, two of them per peer, two
    // waiting per peer, three waiting in all, and 30 s of waiting at most.
    slots::limits limits{4, 2, 2, 3, std::chrono::seconds(30)};
    for (const script& s :
         std::vector<script>{{"beyond its share a peer waits; the slot it frees goes to its oldest waiting",
                              {{'a', "A", "run"},
                               {'a', "A", "run"},
                               {'a', "A", "wait"},
                               {'a', "B", "run"},
                               {'a', "A", "wait"},
                               {'a', "A", "too many connections from this peer"},
                               {'f', "A", "A:2"},
                               {'f', "B", ""},
                               {'f', "A", "A:4"},
                               {'f', "A", ""}}},
                             {"the room of all peers is full",
                              {{'a', "A", "run"},
                               {'a', "A", "run"},
                               {'a', "B", "run"},
                               {'a', "B", "run"},
                               {'a', "A", "wait"},
                               {'a', "A", "wait"},
                               {'a', "B", "wait"},
                               {'a', "B", "too many connections waiting"},
                               {'f', "B", "B:6"}}},
                             {"all slots taken: a peer holding fewer waits to take a slot of the busiest, and "
                              "a freed slot goes to the waiting peer holding the fewest",
                              {{'a', "A", "run"},
                               {'a', "A", "run"},
                               {'a', "B", "run"},
                               {'a', "B", "run"},
                               {'a', "C", "make room"},
                               {'a', "A", "wait"},
                               {'f', "B", "C:4"},
                               {'f', "A", "A:5"},
                               {'a', "A", "wait"},
                               {'a', "D", "make room"},
                               {'f', "B", "D:7"},
                               {'f', "C", ""}}},
                             {"all slots taken: refused when no other peer holds more, a peer new to them waits",
                              {{'a', "A", "run"},
                               {'a', "B", "run"},
                               {'a', "C", "run"},
                               {'a', "D", "run"},
                               {'a', "A", "too many clients"},
                               {'a', "E", "make room"},
                               {'f', "C", "E:5"}}},
                             {"a waiting connection's time runs out",
                              {{'a', "A", "run"},
                               {'a', "A", "run"},
                               {'a', "A", "wait"},
                               {'x', "", "", 29},
                               {'a', "A", "wait"},
                               {'x', "", "A:2", 1},
                               {'x', "", "A:3", 29},
                               {'f', "A", ""}}}}) {
        SCOPED_TRACE(s.what);
        // Every script starts with empty slots, a clock at zero and arrivals counted from 0, so
        // the numbers in one do not depend on another.
        slots room(limits);
        auto now = slots::clock::time_point{};
        int arrived = 0;
        for (const step& st : s.steps) {
            if (st.what == 'a') {
                // The peer text numbers the arrivals, so the test can tell who comes next.
                slots::connection c{vantord::unique_fd(), st.host, st.host + ":" + std::to_string(arrived++)};
                // Only a refusal reads this text, in the last branch below. arrive must have set
                // it by then, because a std::string cannot be built from a null pointer.
                const char* why = nullptr;
                slots::verdict v = room.arrive(c, now, why);
                std::string got = v == slots::verdict::run         ? "run"
                                  : v == slots::verdict::wait      ? "wait"
                                  : v == slots::verdict::make_room ? "make room"
                                                                   : why;
                // The counter has already moved on, so one less is the number of this arrival.
                EXPECT_EQ(got, st.expected) << "arrival " << arrived - 1;
            } else if (st.what == 'f') {
                // An empty result means that nobody waits or that those waiting are at their
                // share, as when C ends in the third script while A, holding two, still waits.
                auto next = room.finished(st.host);
                EXPECT_EQ(next ? next->peer : "", st.expected) << "end of a session of " << st.host;
            } else {
                // The time limit includes its last second: A:2 waits from 0 and is given up at 30,
                // while A:3, waiting from 29, lasts until 59.
                now += std::chrono::seconds(st.seconds);
                std::string gone;
                // Peers whose time ran out are joined without a separator, in the order expired
                // returns them; an empty string means none did.
                for (const auto& c : room.expired(now))
                    gone += c.peer;
                EXPECT_EQ(gone, st.expected) << "after " << st.seconds << " s more";
            }
        }
    }
}

}  // namespace
