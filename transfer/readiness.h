// Bounded waits on a socket whose calls never block, so no call of the library can hang on a
// server that has gone silent.
#pragma once

#include <cstdint>

#include "transfer/sockets.h"

namespace vantor {

// A limit counted from its creation on a clock that never jumps: setting the system's time
// neither shortens nor stretches it.
class deadline {
public:
    explicit deadline(int limit_ms);
    int remaining_ms() const;  // 0 once the limit has passed

private:
    std::uint32_t start_ms_;
    int limit_ms_;
};

enum class readiness { readable, writable };

// Waits until s can be read or written without blocking; for a connect in progress, until the
// connect has ended, either way. False when the deadline passed first (errno is then ETIMEDOUT)
// or the wait itself failed. Interrupted waits go on until the same deadline.
bool wait_until_ready(socket_handle s, readiness r, const deadline& until);

// Every later call on s returns at once instead of blocking; the waits above bound them.
bool make_non_blocking(socket_handle s);

}  // namespace vantor
