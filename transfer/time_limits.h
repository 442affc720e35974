// How long a call waits for the server (the figures of vantor.h), in milliseconds. A build of
// the library for tests shortens them with -DVANTOR_CONNECT_LIMIT_MS=… -DVANTOR_STALL_LIMIT_MS=…;
// nothing at run time can change them.
#pragma once

#include "transfer/vantor.h"

#ifndef VANTOR_CONNECT_LIMIT_MS
#define VANTOR_CONNECT_LIMIT_MS (VANTOR_CONNECT_TIMEOUT_SECONDS * 1000)
#endif
#ifndef VANTOR_STALL_LIMIT_MS
#define VANTOR_STALL_LIMIT_MS (VANTOR_STALL_TIMEOUT_SECONDS * 1000)
#endif

namespace vantor {

inline constexpr int connect_limit_ms = VANTOR_CONNECT_LIMIT_MS;
inline constexpr int stall_limit_ms = VANTOR_STALL_LIMIT_MS;

}  // namespace vantor
