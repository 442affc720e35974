#pragma once
// A write beyond the process's file-size limit (ulimit -f) ends the process by a signal unless it
// is ignored; ignored, the write fails and the caller reports it. Does nothing where there is no
// such signal.

namespace platform {

void ignore_file_size_signal();

}  // namespace platform
