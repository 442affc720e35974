// The library's one kind of output: a line on standard error naming the failed step and the
// system's text for why it failed.
#pragma once

namespace vantor {

// Writes "<what>: <the system's message for the last socket error>\n". On POSIX that error is
// errno; Windows Sockets keep theirs apart (WSAGetLastError) and leave errno alone.
void report_socket_failure(const char* what);

}  // namespace vantor
