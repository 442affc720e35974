// Resolving the server and opening the one TCP connection of an operation.
#pragma once

#include "transfer/sockets.h"
#include "transfer/vantor.h"

namespace vantor {

enum class lookup_report { silent, diagnose };

// Connects sock to port 6234 of host_addr (a dotted IPv4 address, else a host name). Returns
// VANTOR_OK, or VANTOR_ERR_CONNECT after a failed lookup or connection, with the diagnostic line
// on standard error ("Connect: ..." always, "gethostbyname: ..." only when asked to).
int connect_to_server(const char* host_addr, lookup_report report, socket_guard& sock);

}  // namespace vantor
