// A minimal protocol peer in a process of its own, the yardstick for a server across a process
// boundary: it writes each stored block to its file before it answers, and reads each fetched
// block from the same file when asked. One connection at a time.
#pragma once

#include <string>

namespace bench {

// The peer's side of one connection: stores go to file; fetches come from document when given
// (from memory), else from file.
void serve_peer(int fd, const std::string& file, const std::string* document);

class peer_process {
public:
    // Listening on address:6234 once constructed; stores to and fetches from file.
    peer_process(const char* address, std::string file);
    ~peer_process();
    peer_process(const peer_process&) = delete;
    peer_process& operator=(const peer_process&) = delete;

private:
    int pid_ = -1;
};

}  // namespace bench
