// vantord's command line: every option, its default and its help text, in one table
// (option_table) from which the parsing, the usage text and what the listener is given are made.
// A new option is a member below with its default, a row of the table, and its use.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/address_range.h"
#include "server/admission.h"
#include "server/wire.h"
#include "tools/option_table.h"

namespace vantord {

// Where the documents are kept, when not in a folder of this host.
struct rados_pool {
    std::string conf;  // the cluster's configuration file (monitors, keyring)
    std::string pool;
};

// The defaults below are the only place they are written.
struct options {
    std::string root;
    std::optional<rados_pool> rados;  // --storage rados:CONF:POOL
    std::string listen = "127.0.0.1";
    int max_clients = 64;
    int max_per_peer = 8;
    int max_waiting_per_peer = 32;  // connections of one peer waiting for its slots
    int max_waiting = 256;  // and of all peers together
    std::vector<address_range> allowed;  // empty: every peer is served
    std::string allowed_text;  // as given, for the log
    int idle_timeout = 300;  // seconds a client may stay silent before its next message
    int message_timeout = 30;  // seconds a message may take from its first byte to its last
    int request_timeout = 10;  // seconds a new connection may take to send its whole first request
    bool sync_stores = true;  // a stored document reaches the disk before it gets its name
    bool read_only = false;  // stores and deletes refused
    int drain_seconds = 60;  // how long transfers in progress may go on once told to stop
    std::string settings;  // the file SIGHUP re-reads (--allow and --read-only), if any
};

// Where a pool's stores in progress are staged (--storage): --root, else the folder the
// environment variable staging_variable names, else staging_fallback.
inline constexpr char staging_variable[] = "TMPDIR";
inline constexpr char staging_fallback[] = "/var/tmp";
std::string staging_folder(const options& o);

// The table that parses into o (its defaults shown as o holds them).
std::vector<command_line::option> option_table(options& o);

std::string usage_text();

// What the listener is given, from the options.
admission admission_of(const options& o);
message_limits message_limits_of(const options& o);

// The command line parsed into o; a usage error also when --root is missing.
command_line::parsed parse_options(int argc, char** argv, options& o);

}  // namespace vantord
