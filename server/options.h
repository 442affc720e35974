// vantord's command line:
//   --root DIR [--listen ADDR] [--max-clients N] [--idle-timeout SECONDS] [--no-sync]
#pragma once

#include <optional>
#include <string>

namespace vantord {

struct options {
    std::string root;
    std::string listen = "127.0.0.1";
    int max_clients = 64;
    int idle_timeout = 300;  // seconds a client may stay silent before its connection is dropped
    bool sync_stores = true;  // a stored document reaches the disk before it gets its name
};

// Empty with a message in error when the command line is not usable.
std::optional<options> parse_options(int argc, char** argv, std::string& error);

}  // namespace vantord
