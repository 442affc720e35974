#pragma once
// The system log of a Unix system: one datagram per line to the local syslog socket, facility
// authpriv (who read what is for the security staff, not for every account), severity info,
// tagged with the ident and the process id. The socket's path is a parameter so that a test can
// send to a private syslog daemon.

#include "platform/core/log_sink.h"

#include <string>

namespace platform {

class SyslogSink : public LogSink {
public:
    explicit SyslogSink(std::string ident, std::string socket_path = "/dev/log");
    void write(const std::string& line) override;

    // The datagram for a line, as sent (the time stamp is the local time now).
    std::string datagram(const std::string& line) const;

private:
    std::string ident_;
    std::string socket_path_;
};

}  // namespace platform
