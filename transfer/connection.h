// Resolving the server and opening the one TCP connection of an operation.
#pragma once

#include "transfer/sockets.h"
#include "transfer/vantor.h"

namespace vantor {

enum class lookup_report { silent, diagnose };

// The one connection of a call, with the socket library it needs: the socket is closed before
// the library is let go.
class server_connection {
public:
    // Connects to port 6234 of host_addr (a dotted IPv4 address, else a host name). Returns
    // VANTOR_OK; VANTOR_ERR_TRANSFER when the socket library cannot start; VANTOR_ERR_CONNECT after
    // a failed lookup or connection, with the diagnostic line on standard error ("Connect: ..."
    // always, "gethostbyname: ..." only when asked to).
    int open(const char* host_addr, lookup_report report);
    socket_handle get() const { return sock_.get(); }

private:
    socket_library library_;
    socket_guard sock_;
};

}  // namespace vantor
