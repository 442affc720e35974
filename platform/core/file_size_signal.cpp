/*
 * Ignores SIGXFSZ for the whole process; on Windows the function body is empty.
 */
#include "platform/core/file_size_signal.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace platform {

void ignore_file_size_signal()
{
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
#endif
}

}  // namespace platform
