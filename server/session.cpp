/*
 * Serves one client connection. run() reads a message type, hands the request to its serve
 * function and repeats until one returns false. Those functions read the name, map it, ask the
 * record store and answer with a status; puts and gets then stay in a message loop of their own
 * until the transfer ends. True means the stream stands at the start of the next request, false
 * that the session is over. begin_operation() and end_operation() mark the request in the state
 * shared with the listener.
 */
#include "server/session.h"

#include <algorithm>
#include <vector>

#include "server/path_mapping.h"
#include "server/read_ahead.h"
#include "server/wire.h"
#include "transfer/codec.h"

namespace vantord {
namespace {

using namespace vantor;

constexpr std::size_t block_size = TRANSFER_BLOCK_SIZE;
// The longest names a client's message buffer can carry.
constexpr std::size_t longest_put_name = longest_name(MESSAGE_BUFFER_SIZE, put_request);
constexpr std::size_t longest_other_name = longest_name(MESSAGE_BUFFER_SIZE, get_request);

}  // namespace

void session::run()
{
    apply_limits(fd_, in_.limits());
    if (in_.limits().first.count() > 0) {
        // Checked each second until the first request is in, so a silent one goes in time.
        in_.expect_first_request();
        // A first limit of 30 seconds becomes 1 second here, while one of 400 ms stays as it is.
        apply_limits(fd_, {std::min(in_.limits().first, std::chrono::milliseconds(1000)), {}, {}});
    }
    for (;;) {
        std::uint16_t type;
        if (!in_.begin_message(type)) {
            request_lost();
            return;  // the client left or stayed silent
        }
        if (!state_.begin_operation())
            return;  // closed by the listener while it waited
        bool go_on;
        switch (type) {
        case put_request:
            go_on = serve_put();
            break;
        case get_request:
            go_on = serve_get();
            break;
        case delete_request:
            go_on = serve_delete();
            break;
        case close_request:
            reply(close_request, wire_status::ok);
            return;
        default:
            // The length of an unknown message is not known either, so the stream could not be
            // picked up again after it.
            malformed("unexpected message type " + std::to_string(type));
            return;
        }
        if (!go_on)
            return;
        state_.end_operation();
    }
}

void session::malformed(const std::string& why)
{
    log_.event(peer_, "malformed", why, priority::warning);
}

// The first status sent also ends the short waits set in run() and puts the session's own limits
// back. Callers end the session when this returns false.
bool session::reply(std::uint16_t answered, wire_status status)
{
    if (in_.awaiting_first_request()) {
        in_.first_request_done();
        apply_limits(fd_, in_.limits());
    }
    return send_status(fd_, answered, status, after(in_.limits().whole));
}

// A client that simply leaves is not logged here, nor is a timeout on a connection already closed.
// The constant false lets callers return the result directly or put it behind a failed read.
bool session::request_lost()
{
    if (in_.timed_out() && state_.now() != connection_state::phase::closed)
        log_.event(peer_, outcome::timed_out, "no complete message in time", priority::warning);
    return false;
}

bool session::read_name(std::size_t longest, std::string& name)
{
    std::uint16_t length;
    if (!in_.read_u16(length))
        return request_lost();
    // Checked before the name is read, so a length beyond the limit ends the session with its
    // bytes still unread.
    if (length > longest) {
        malformed("name of " + std::to_string(length) + " bytes");
        return false;
    }
    name.resize(length);
    return in_.read_exact(name.data(), length) || request_lost();
}

// Takes a store from its request to the commit: name and option, a status, then data blocks until
// end_of_data. Any early return destroys the pending store, which then leaves nothing behind.
bool session::serve_put()
{
    std::string name;
    std::uint32_t option;
    if (!read_name(longest_put_name, name))
        return false;
    if (!in_.read_u32(option))
        return request_lost();

    // The option has been read by now, so after this refusal the stream stands at the next
    // request.
    if (root_.read_only) {
        log_.operation(peer_, "put", name, 0, outcome::refused_read_only);
        return reply(put_request, wire_status::refused);
    }
    std::unique_ptr<pending_store> store;
    // Stays refused when the name cannot be mapped; the store is then not asked at all.
    wire_status status = wire_status::refused;
    if (auto mapped = map_remote_name(name))
        status = root_.store->begin_store(*mapped, option != 0, store);
    if (!reply(put_request, status))
        return false;
    if (status != wire_status::ok) {
        log_.operation(peer_, "put", name, 0, status);
        return true;
    }

    std::vector<unsigned char> block(block_size);
    bool write_failed = false;
    for (;;) {
        std::uint16_t type;
        if (!in_.begin_message(type)) {
            log_.operation(peer_, "put", name, store->bytes(), lost());
            return false;
        }
        if (type == data_block) {
            std::uint32_t length;
            if (!in_.read_u32(length)) {
                log_.operation(peer_, "put", name, store->bytes(), lost());
                return false;
            }
            // An empty block is malformed too, as the end of the data has its own message. The
            // upper bound keeps the read below inside the buffer.
            if (length == 0 || length > block_size) {
                malformed("data block of " + std::to_string(length) + " bytes");
                return false;
            }
            if (!in_.read_exact(block.data(), length)) {
                log_.operation(peer_, "put", name, store->bytes(), lost());
                return false;
            }
            // Answered first and written while the client sends the next block; a failed write
            // is answered at the next message, and such a store never gets its name.
            if (!reply(data_block, write_failed ? wire_status::failed : wire_status::ok))
                return false;
            // After a failure further blocks are still read and answered but no longer written. If
            // block 3 cannot be written, it has already been answered ok, and block 4 is answered
            // failed.
            if (!write_failed && !store->write(block.data(), length)) {
                write_failed = true;
                log_.event(peer_, "store-failed", quoted_for_log(name) + " " + store->failure(), priority::error);
            }
        } else if (type == end_of_data) {
            const wire_status committed = write_failed ? wire_status::failed : store->commit();
            // commit() can fail although every write succeeded, so its reason is logged here; that
            // of a failed write was logged when it happened.
            if (!write_failed && !store->failure().empty())
                log_.event(peer_, "store-failed", quoted_for_log(name) + " " + store->failure(), priority::error);
            log_.operation(peer_, "put", name, store->bytes(), committed);
            // The byte count has to be logged before this, since the store is gone afterwards.
            store.reset();
            return reply(end_of_data, committed);
        } else if (type == close_request) {
            // Gone before the client hears back, so a store it saw fail leaves nothing behind.
            const std::size_t stored = store->bytes();
            store.reset();
            log_.operation(peer_, "put", name, stored, outcome::abandoned);
            reply(close_request, wire_status::ok);
            return false;
        } else {
            malformed("unexpected message type " + std::to_string(type) + " in a store");
            return false;
        }
    }
}

// Answers each data_request with one data_reply until an empty one ends the fetch. A document of
// exactly one block takes two full-sized requests: the first gets the block, the second the end of
// file.
bool session::serve_get()
{
    std::string name;
    if (!read_name(longest_other_name, name))
        return false;

    std::unique_ptr<document_source> document;
    wire_status status = wire_status::refused;
    if (auto mapped = map_remote_name(name))
        status = root_.store->open_document(*mapped, document);
    if (!reply(get_request, status))
        return false;
    if (status != wire_status::ok) {
        log_.operation(peer_, "get", name, 0, status);
        return true;
    }

    // Each block is read as soon as the one before has gone out, while the next request travels.
    read_ahead next(*document);
    bool readable = next.fill();
    std::uint64_t sent = 0;
    for (;;) {
        std::uint16_t type;
        if (!in_.begin_message(type)) {
            log_.operation(peer_, "get", name, sent, lost());
            return false;
        }
        if (type == close_request) {
            log_.operation(peer_, "get", name, sent, outcome::abandoned);
            reply(close_request, wire_status::ok);
            return false;
        }
        std::uint32_t wanted;
        if (type != data_request) {
            malformed("unexpected message type " + std::to_string(type) + " in a fetch");
            return false;
        }
        if (!in_.read_u32(wanted)) {
            log_.operation(peer_, "get", name, sent, lost());
            return false;
        }
        // A failed read-ahead is acted on only when the client asks again. Calling fill() once
        // more reads nothing if the block is full or the file has ended.
        if (!readable || !next.fill()) {
            // A data_reply cannot say "failed" without the client asking on forever.
            log_.operation(peer_, "get", name, sent, outcome::read_error);
            return false;
        }
        // A request for 0 bytes or for more than a block gets up to a whole block. The limit is
        // thus never 0, and an empty reply can only mean the end of the document.
        auto answer = next.reply(wanted == 0 || wanted > block_size ? block_size : wanted);
        if (!write_all(fd_, answer.data(), answer.size(), after(in_.limits().whole))) {
            log_.operation(peer_, "get", name, sent, broken());
            return false;
        }
        std::size_t got = next.sent();
        sent += got;
        // The fetch counts as ok only once the empty reply is out. A client that has every byte
        // but sends close_request instead of asking again is logged as abandoned.
        if (got == 0) {
            log_.operation(peer_, "get", name, sent, wire_status::ok);
            return true;
        }
        readable = next.fill();
    }
}

bool session::serve_delete()
{
    std::string name;
    if (!read_name(longest_other_name, name))
        return false;

    if (root_.read_only) {
        log_.operation(peer_, "delete", name, 0, outcome::refused_read_only);
        return reply(delete_request, wire_status::refused);
    }
    wire_status status = wire_status::refused;
    if (auto mapped = map_remote_name(name))
        status = root_.store->remove(*mapped);
    // Logged before the answer, so a removal is on record even if the client can no longer be
    // reached.
    log_.operation(peer_, "delete", name, 0, status);
    return reply(delete_request, status);
}

}  // namespace vantord
