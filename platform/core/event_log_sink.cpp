/*
 * Writes each line to the Windows Event Log as one event, converting it from UTF-8 to UTF-16
 * first. The source is registered once in the constructor and released in the destructor; if
 * registering or reporting fails, write() leaves a notice on standard error instead of throwing.
 */
#include "platform/core/event_log_sink.h"

#include <cstdio>
#include <windows.h>

namespace platform {

namespace {

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // The first call only measures. The length is passed explicitly, so no terminating NUL is
    // counted.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

}  // namespace

EventLogSink::EventLogSink(const std::string& source)
    : source_(RegisterEventSourceW(nullptr, wide(source).c_str())), name_(source)
{
}

EventLogSink::~EventLogSink()
{
    if (source_)
        DeregisterEventSource(static_cast<HANDLE>(source_));
}

void EventLogSink::write(const std::string& line)
{
    // Must stay alive until ReportEventW returns, as the array below only points into it.
    const std::wstring text = wide(line);
    LPCWSTR strings[] = {text.c_str()};
    if (source_ &&
        ReportEventW(static_cast<HANDLE>(source_), EVENTLOG_INFORMATION_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr))
        return;
    // The line itself stays out of standard error: it names patients.
    std::fprintf(stderr, "%s: the event log cannot be reached; a line of the trail is lost\n", name_.c_str());
}

}  // namespace platform
