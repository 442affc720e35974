/*
 * Builds the table of command line options, each row carrying the function that stores its value
 * in an options object, and makes both the parsing and the help text from it. option_table binds
 * the rows to one options object by reference, so that object must outlive the table.
 * parse_options runs the table over the command line and then checks what no single row can, while
 * usage_text builds it over a fresh object to show the defaults. The remaining functions pass the
 * parsed values on to the listener and the storage.
 */
#include "server/options.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace vantord {
namespace {

using command_line::option;
using command_line::positive_number;

// The default shown is what target holds when the row is made, so the table has to be built before
// anything is parsed into the same object.
option number(const char* name, const char* value, const char* help, int& target)
{
    return {name, 0, value, help, std::to_string(target), [name, &target](std::string_view v) {
                return positive_number(name, v, target);
            }};
}

// An option whose value is taken as it stands; its default is what target holds.
option text(const char* name, const char* value, const char* help, std::string& target)
{
    return {name, 0, value, help, target, [&target](std::string_view v) {
                target = v;
                return std::optional<std::string>();
            }};
}

// The null value marks a row that takes no argument, which synopsis relies on too. set_to lets an
// option switch a member off: --no-sync writes false into sync_stores.
option flag(const char* name, char letter, const char* help, bool& target, bool set_to)
{
    return {name, letter, nullptr, help, {}, [&target, set_to](std::string_view) {
                target = set_to;
                return std::optional<std::string>();
            }};
}

// The last colon parts CONF from POOL, so CONF may hold colons and POOL cannot. In
// rados:/etc/ceph/ceph.conf:docs it stands at 25: CONF is the 19 characters from 6, and POOL
// starts at 26. An empty CONF (rados::docs, last colon at 6, below 7) or an empty POOL is refused,
// as is rados:docs, whose only colon is the prefix's own.
std::optional<std::string> parse_storage(std::string_view value, options& o)
{
    constexpr std::string_view rados = "rados:";
    const std::size_t last = value.rfind(':');
    if (!value.starts_with(rados) || last < rados.size() + 1 || last + 1 == value.size())
        return "--storage: expected rados:CONF:POOL, not " + std::string(value);
#ifndef VANTORD_WITH_RADOS
    // Refusing here keeps o.rados unset; the pool branch of open_documents is empty in such a
    // build.
    return "--storage: this vantord was built without RADOS";
#endif
    o.rados =
        rados_pool{std::string(value.substr(rados.size(), last - rados.size())), std::string(value.substr(last + 1))};
    return std::nullopt;
}

// The first form of the usage line: --root and the options that go with it, each as
// [--name VALUE], a list value X,... as X[,X...], in lines of at most 85 columns.
std::string synopsis(const std::vector<option>& table)
{
    constexpr std::size_t width = 85;
    // As wide as "usage: vantord" and one space, so that continued lines start under the first
    // option.
    const std::string indent(15, ' ');
    std::string out, line = "usage: vantord";
    for (const option& o : table) {
        const std::string_view name = o.name;
        if (name == "storage" || name == "help" || name == "version")
            continue;  // the forms of their own below
        std::string word = "--" + std::string(name);
        if (o.value) {
            std::string_view value = o.value;
            // CIDR,... is shown as CIDR[,CIDR...]: the last four characters go and the rest is
            // used twice.
            if (value.ends_with(",...")) {
                value.remove_suffix(4);
                word += " " + std::string(value) + "[," + std::string(value) + "...]";
            } else {
                word += " " + std::string(value);
            }
        }
        if (name != "root")
            word = "[" + word + "]";
        // The 1 is the space before the word. A word moves whole to the next line; the line still
        // open at the end is added by the return.
        if (line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line = indent + word;
        } else {
            line += " " + word;
        }
    }
    return out + line + "\n";
}

}  // namespace

// An empty variable counts as unset. open_documents asks for this folder only when the documents
// are in a pool.
std::string staging_folder(const options& o)
{
    if (!o.root.empty())
        return o.root;
    const char* variable = std::getenv(staging_variable);
    return variable && *variable ? variable : staging_fallback;
}

std::vector<option> option_table(options& o)
{
    // Both are static because the returned rows still refer to them: the help and version flags
    // write to ignored, and the root row points into the text of root_help.
    static bool ignored = false;
    static const std::string root_help =
        "the folder served (required); with --storage, where stores in\n"
        "progress are staged (default: $" +
        std::string(staging_variable) + ", else " + staging_fallback + ")";
    return {
        text("root", "DIR", root_help.c_str(), o.root),
        {"storage",
         0,
         "rados:CONF:POOL",
         "keep the documents in the RADOS pool POOL of the Ceph cluster that\n"
         "CONF (e.g. /etc/ceph/ceph.conf) describes, as the Ceph user\n"
         "client.vantord; several vantord may serve one pool",
         {},
         [&o](std::string_view v) { return parse_storage(v, o); }},
        text("listen", "ADDR",
             "an IPv4 or IPv6 address or a host name, whose every address is\n"
             "listened on (default {}): 0.0.0.0 for every IPv4 interface,\n"
             ":: for every interface (IPv4 peers too), an IPv6 address of its\n"
             "own for IPv6 peers alone",
             o.listen),
        {"allow",
         0,
         "CIDR,...",
         "serve only peers in these IPv4 or IPv6 ranges (e.g.\n"
         "10.20.0.0/16,10.30.4.7,fd00:20::/32); others are closed at once and\n"
         "logged; default: every peer",
         {},
         [&o](std::string_view v) -> std::optional<std::string> {
             // A list that does not parse leaves o as it was; one that does replaces the earlier
             // list and is not added to it.
             std::string error;
             auto ranges = parse_ranges(v, error);
             if (!ranges)
                 return "--allow: " + error;
             o.allowed = std::move(*ranges);
             o.allowed_text = v;
             return std::nullopt;
         }},
        flag("read-only", 0, "refuse stores and deletes (answered -1 and logged), serve fetches", o.read_only, true),
        number("max-clients", "N", "connections served at once (default {})", o.max_clients),
        number("max-per-peer", "N",
               "connections one peer address may hold at once (default {}); more\n"
               "wait for one of its slots, up to the message timeout",
               o.max_per_peer),
        number("max-waiting-per-peer", "N",
               "connections of one peer address that may wait (default {}); more\n"
               "are closed and logged",
               o.max_waiting_per_peer),
        number("max-waiting", "N", "connections that may wait, of all peers (default {})", o.max_waiting),
        number("idle-timeout", "SECONDS", "how long a client may stay silent between messages (default {})",
               o.idle_timeout),
        number("message-timeout", "SECONDS",
               "how long one message may take to arrive whole once begun, and a\n"
               "reply to be taken (default {})",
               o.message_timeout),
        number("request-timeout", "SECONDS",
               "how long a new connection may take to send its whole first request\n"
               "before it is closed (default {})",
               o.request_timeout),
        number("drain-seconds", "SECONDS",
               "once told to stop, how long transfers in progress may go on before\n"
               "they are cut (default {})",
               o.drain_seconds),
        text("settings", "FILE",
             "at SIGHUP, take --allow and --read-only anew from the VANTORD_OPTIONS\n"
             "line of FILE (the form of /etc/default/vantord)",
             o.settings),
        flag("no-sync", 0, "do not wait for stored documents to reach the disk", o.sync_stores, false),
        flag("help", 'h', "show this text", ignored, true),
        flag("version", 0, "show the version", ignored, true),
    };
}

// The options object is its own, so the defaults shown are those of options.h whatever has been
// parsed elsewhere.
std::string usage_text()
{
    options defaults;
    const std::vector<option> table = option_table(defaults);
    return synopsis(table) +
           "       vantord --storage rados:CONF:POOL [--root STAGING] [the same options]\n"
           "       vantord --help | --version\n"
           "Serves the documents below DIR, or in a Ceph RADOS pool, on ADDR, TCP port " +
           std::to_string(vantor::TRANSFER_PORT) +
           ", with\n"
           "one audit line per operation on standard output (names in UTF-8). SIGINT or SIGTERM\n"
           "stops it once the transfers in progress are done; SIGHUP re-reads the settings file.\n"
           "Options take their value as --option VALUE or --option=VALUE.\n" +
           command_line::option_lines(table);
}

// The values go by position and the four limits are all int, so the compiler would not notice two
// of them swapped.
admission admission_of(const options& o)
{
    return {o.max_clients, o.max_per_peer, o.max_waiting_per_peer, o.max_waiting, o.allowed};
}

message_limits message_limits_of(const options& o)
{
    using std::chrono::seconds;
    return {seconds(o.idle_timeout), seconds(o.message_timeout), seconds(o.request_timeout)};
}

// Help, version and usage errors go back before the checks below, so vantord --help works without
// a root. reload_settings calls the parser directly instead, so its file may hold --allow alone.
// When both --root and --storage are given, the pool is served and the root is its staging folder.
command_line::parsed parse_options(int argc, char** argv, options& o)
{
    command_line::parsed p = command_line::parse(argc, argv, option_table(o));
    if (p.what != command_line::outcome::run)
        return p;
    if (!p.operands.empty()) {
        p.what = command_line::outcome::usage_error;
        p.error = "unexpected argument " + p.operands.front();
    } else if (o.root.empty() && !o.rados) {
        p.what = command_line::outcome::usage_error;
        p.error = "give --root DIR or --storage rados:CONF:POOL";
    }
    return p;
}

}  // namespace vantord
