#include "server/options.h"

#include <charconv>
#include <string_view>

namespace vantord {
namespace {

bool parse_positive(std::string_view text, int& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0;
}

bool parse_storage(std::string_view value, options& o, std::string& error)
{
    constexpr std::string_view rados = "rados:";
    const std::size_t last = value.rfind(':');
    if (!value.starts_with(rados) || last < rados.size() + 1 || last + 1 == value.size()) {
        error = "--storage: expected rados:CONF:POOL, not " + std::string(value);
        return false;
    }
#ifndef VANTORD_WITH_RADOS
    error = "--storage: this vantord was built without RADOS";
    return false;
#endif
    o.rados =
        rados_pool{std::string(value.substr(rados.size(), last - rados.size())), std::string(value.substr(last + 1))};
    return true;
}

}  // namespace

const char* const usage_text =
    "usage: vantord --root DIR [--listen ADDR] [--allow CIDR[,CIDR...]] [--read-only]\n"
    "               [--max-clients N] [--max-per-peer N] [--max-waiting-per-peer N]\n"
    "               [--max-waiting N] [--idle-timeout SECONDS] [--message-timeout SECONDS]\n"
    "               [--no-sync]\n"
    "       vantord --storage rados:CONF:POOL [the same options but --no-sync]\n"
    "       vantord --help | --version\n"
    "Serves the documents below DIR, or in a Ceph RADOS pool, on ADDR (default 127.0.0.1), TCP\n"
    "port 6234, until SIGINT or SIGTERM, with one audit line per operation on standard output\n"
    "(names in UTF-8).\n"
    "  --storage rados:CONF:POOL\n"
    "                           keep the documents in the RADOS pool POOL of the Ceph cluster that\n"
    "                           CONF (e.g. /etc/ceph/ceph.conf) describes, in place of --root;\n"
    "                           several vantord may serve one pool\n"
    "  --listen ADDR            an IPv4 or IPv6 address (0.0.0.0 or :: for every interface) or a\n"
    "                           host name, whose every address is listened on\n"
    "  --allow CIDR,...         serve only peers in these IPv4 ranges (e.g. 10.20.0.0/16,10.30.4.7);\n"
    "                           others, and IPv6 peers, are closed at once and logged;\n"
    "                           default: every peer\n"
    "  --read-only              refuse stores and deletes (answered -1 and logged), serve fetches\n"
    "  --max-clients N          connections served at once (default 64)\n"
    "  --max-per-peer N         connections one peer address may hold at once (default 8); more\n"
    "                           wait for one of its slots, up to the message timeout\n"
    "  --max-waiting-per-peer N connections of one peer address that may wait (default 32); more\n"
    "                           are closed and logged\n"
    "  --max-waiting N          connections that may wait, of all peers (default 256)\n"
    "  --idle-timeout SECONDS   how long a client may stay silent between messages (default 300)\n"
    "  --message-timeout SECONDS\n"
    "                           how long one message may take to arrive whole once begun, and a\n"
    "                           reply to be taken (default 30)\n"
    "  --no-sync                do not wait for stored documents to reach the disk\n"
    "  --help                   show this text\n"
    "  --version                show the version\n";

std::optional<options> parse_options(int argc, char** argv, std::string& error)
{
    options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--no-sync") {
            o.sync_stores = false;
            continue;
        }
        if (arg == "--read-only") {
            o.read_only = true;
            continue;
        }
        if (arg == "--help") {
            o.help = true;
            return o;
        }
        if (arg == "--version") {
            o.version = true;
            return o;
        }
        if (i + 1 >= argc) {
            error = "missing value after " + std::string(arg);
            return std::nullopt;
        }
        std::string_view value = argv[++i];
        int* number = nullptr;
        if (arg == "--root") {
            o.root = value;
        } else if (arg == "--storage") {
            if (!parse_storage(value, o, error))
                return std::nullopt;
        } else if (arg == "--listen") {
            o.listen = value;
        } else if (arg == "--allow") {
            auto ranges = parse_ranges(value, error);
            if (!ranges) {
                error = "--allow: " + error;
                return std::nullopt;
            }
            o.allowed = std::move(*ranges);
            o.allowed_text = value;
        } else if (arg == "--max-clients") {
            number = &o.max_clients;
        } else if (arg == "--max-per-peer") {
            number = &o.max_per_peer;
        } else if (arg == "--max-waiting-per-peer") {
            number = &o.max_waiting_per_peer;
        } else if (arg == "--max-waiting") {
            number = &o.max_waiting;
        } else if (arg == "--idle-timeout") {
            number = &o.idle_timeout;
        } else if (arg == "--message-timeout") {
            number = &o.message_timeout;
        } else {
            error = "unknown argument " + std::string(arg);
            return std::nullopt;
        }
        if (number && !parse_positive(value, *number)) {
            error = std::string(arg) + " needs a positive number";
            return std::nullopt;
        }
    }
    if (o.root.empty() == !o.rados) {
        error = "give either --root DIR or --storage rados:CONF:POOL";
        return std::nullopt;
    }
    return o;
}

}  // namespace vantord
