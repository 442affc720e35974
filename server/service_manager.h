// Where the server stands, told to systemd for a service of Type=notify: ready once it listens
// on every address, reloading while SIGHUP is handled, stopping once told to. Nothing is sent
// when systemd did not start it so (no NOTIFY_SOCKET), nor in a build without libsystemd.
#pragma once

#include <string>

namespace vantord {

void notify_ready(const std::string& status);
void notify_reloading();
void notify_stopping(const std::string& status);

}  // namespace vantord
