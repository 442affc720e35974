// Programs a bench starts beside itself (servers, command-line clients): ended with the bench
// if it dies first, their standard output in a file.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Starts argv[0] with argv; its standard output goes to output_file (/dev/null to drop it).
int spawn(const std::vector<std::string>& argv, const std::string& output_file = "/dev/null");
// Waits for it: its exit status, or -1 when a signal ended it.
int wait_exit(int pid);

}  // namespace bench
