// Checks of the callers' arguments made before anything is opened or sent.
#pragma once

#include <cstring>

#include "transfer/codec.h"
#include "transfer/exchanges.h"
#include "transfer/protocol.h"

namespace vantor {

// False for a missing name or one too long for its request in the message buffer.
inline bool take_remote_name(const char* remote_file, message_type request, remote_name& name)
{
    if (remote_file == nullptr)
        return false;
    name = {remote_file, std::strlen(remote_file)};
    return name.length <= longest_name(MESSAGE_BUFFER_SIZE, request);
}

}  // namespace vantor
