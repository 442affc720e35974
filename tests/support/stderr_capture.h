#pragma once
// Standard error of the test process redirected into a temporary file while the object lives,
// so that a test can read what the code under test wrote there. Needs nothing but the C library,
// so the tests of vantor, which link no Qt, use it too.

#include <cstdio>
#include <string>
#if defined(_WIN32)
#include <io.h>  // dup and dup2; tmpfile's file is binary, so no CR appears before each LF
#else
#include <unistd.h>
#endif

namespace test_support {

class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile())
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        if (file_ != nullptr)
            ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture()
    {
        restore();
        if (file_ != nullptr)
            std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far; standard error goes back to where it was.
    std::string text()
    {
        restore();
        std::string out;
        if (file_ == nullptr)
            return out;
        std::rewind(file_);
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;)
            out.append(chunk, n);
        return out;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_ = -1;
};

}  // namespace test_support
