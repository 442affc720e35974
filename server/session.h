// One client's connection: requests answered one at a time until close_request, the client
// leaving, or a malformed message (which ends only this connection).
#pragma once

#include <string>
#include <string_view>

#include "server/audit_log.h"
#include "server/connection_state.h"
#include "server/outcome_words.h"
#include "server/record_store.h"
#include "server/unique_fd.h"
#include "server/wire.h"

namespace vantord {

struct served_root {
    record_store* store;  // where the documents are; outlives every session
    bool read_only = false;  // stores and deletes are refused, fetches served
};

class session {
public:
    // state: shared with the listener, which may close the connection while it is idle.
    session(int connection, std::string peer, served_root root, audit_log& log, message_limits limits = {},
            connection_state* state = nullptr)
        : fd_(connection), in_(connection, limits), peer_(std::move(peer)), root_(root), log_(log),
          state_(state ? *state : own_state_)
    {
    }
    void run();

private:
    bool serve_put();
    bool serve_get();
    bool serve_delete();
    bool read_name(std::size_t longest, std::string& name);
    bool reply(std::uint16_t answered, wire_status status);
    // Logs a request that did not arrive whole in time; false, to end the session.
    bool request_lost();
    // How a transfer in progress ended when the client's next message did not come, or when
    // an answer could not be sent.
    std::string_view lost() const { return in_.timed_out() && !state_.was_cut() ? outcome::timed_out : broken(); }
    std::string_view broken() const { return state_.was_cut() ? outcome::cut_at_stop : outcome::cut_off; }
    void malformed(const std::string& why);

    int fd_;  // owned by whoever runs the session
    message_reader in_;  // keeps the session's limits
    std::string peer_;
    served_root root_;
    audit_log& log_;
    connection_state own_state_;
    connection_state& state_;
};

}  // namespace vantord
