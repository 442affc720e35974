// vantord's command line (usage_text lists it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/ipv4_range.h"

namespace vantord {

// Where the documents are kept, when not in a folder of this host.
struct rados_pool {
    std::string conf;  // the cluster's configuration file (monitors, keyring)
    std::string pool;
};

struct options {
    std::string root;
    std::optional<rados_pool> rados;  // --storage rados:CONF:POOL
    std::string listen = "127.0.0.1";
    int max_clients = 64;
    int max_per_peer = 8;
    int max_waiting_per_peer = 32;  // connections of one peer waiting for its slots
    int max_waiting = 256;  // and of all peers together
    std::vector<ipv4_range> allowed;  // empty: every peer is served
    std::string allowed_text;  // as given, for the log
    int idle_timeout = 300;  // seconds a client may stay silent before its next message
    int message_timeout = 30;  // seconds a message may take from its first byte to its last
    bool sync_stores = true;  // a stored document reaches the disk before it gets its name
    bool read_only = false;  // stores and deletes refused
    bool help = false;
    bool version = false;
};

extern const char* const usage_text;

// Empty with a message in error when the command line is not usable.
std::optional<options> parse_options(int argc, char** argv, std::string& error);

}  // namespace vantord
