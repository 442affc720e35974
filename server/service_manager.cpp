/*
 * Tells systemd the service's state as newline-separated assignments; the 0 passed to sd_notify
 * leaves NOTIFY_SOCKET in the environment, so later calls still get through.
 */
#include "server/service_manager.h"

#if defined(VANTORD_WITH_SYSTEMD)
#include <systemd/sd-daemon.h>
#endif

namespace vantord {
namespace {

void notify([[maybe_unused]] const std::string& state)
{
#if defined(VANTORD_WITH_SYSTEMD)
    ::sd_notify(0, state.c_str());
#endif
}

}  // namespace

void notify_ready(const std::string& status)
{
    notify("READY=1\nSTATUS=" + status);
}

void notify_reloading()
{
    notify("RELOADING=1");
}

void notify_stopping(const std::string& status)
{
    notify("STOPPING=1\nSTATUS=" + status);
}

}  // namespace vantord
