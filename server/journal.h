// Lines for systemd's journal: when a stream is the journal's (JOURNAL_STREAM names it), each
// line begins with its priority ("<3>" error, "<4>" warning, "<6>" information) and carries no
// time of our own, since the journal stamps every line itself.
#pragma once

#include <cstdio>
#include <string_view>

namespace vantord {

enum class priority { error = 3, warning = 4, info = 6 };

// Whether fd is the stream the journal reads (the device and inode JOURNAL_STREAM gives).
bool is_journal_stream(int fd);

// "<4>" and the like.
const char* prefix(priority p);

// A line about why vantord cannot go on, on standard error: "vantord: what".
void report_fatal(std::string_view what);

}  // namespace vantord
