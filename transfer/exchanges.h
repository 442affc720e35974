// The three exchanges with the record file server, each ending with the closing exchange
// unless a transport failure calls for dropping the connection at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transfer/local_file.h"
#include "transfer/sockets.h"

namespace vantor {

struct remote_name {
    const char* bytes;
    std::size_t length;
};

int run_store(socket_handle s, remote_name name, std::int32_t option, local_file& source);
int run_fetch(socket_handle s, remote_name name, local_file& target);
int run_delete(socket_handle s, remote_name name);

// close_request and its reply: can only turn result into VANTOR_ERR_TRANSFER.
int closing_exchange(socket_handle s, int result);

}  // namespace vantor
