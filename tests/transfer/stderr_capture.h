// Collects what the library writes to standard error while a capture lives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "transfer/temp_dir.h"

namespace vantor_test {

// Points descriptor 2 at a temporary file, so output that bypasses stdio is caught too; text()
// ends the capture before reading it.
class stderr_capture {
public:
    stderr_capture()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int fd = ::open(dir_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~stderr_capture() { restore(); }
    std::string text()
    {
        restore();
        return read_file(dir_.file("stderr")).value_or("");
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        // Buffered text must reach the file before descriptor 2 changes back.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        // Makes the destructor's restore() do nothing after text().
        saved_ = -1;
    }
    temp_dir dir_;
    int saved_ = -1;
};

}  // namespace vantor_test
