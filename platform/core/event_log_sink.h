#pragma once
// The Windows Event Log: one information event per line in the Application log, from the event
// source of the given name. Built only on Windows.

#include "platform/core/log_sink.h"

#include <string>

namespace platform {

class EventLogSink : public LogSink {
public:
    explicit EventLogSink(const std::string& source);
    ~EventLogSink() override;
    EventLogSink(const EventLogSink&) = delete;
    EventLogSink& operator=(const EventLogSink&) = delete;

    void write(const std::string& line) override;

private:
    void* source_;  // the event source handle, or nullptr when it could not be registered
    std::string name_;
};

}  // namespace platform
