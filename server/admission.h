// Who may hold a connection to vantord, and how many may hold or wait for one.
#pragma once

#include <vector>

#include "server/address_range.h"

namespace vantord {

struct admission {
    int max_clients;
    int max_per_peer;  // so one workstation (or one attacker) cannot take every slot
    int max_waiting_per_peer;
    int max_waiting;
    std::vector<address_range> allowed;  // empty: every peer
};

}  // namespace vantord
