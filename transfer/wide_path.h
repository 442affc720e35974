// A local path given as GBK bytes, converted to UTF-16 for the wide file calls, so a Chinese
// path works whatever the system's code page is. Lives on the stack: no allocation per call.
#pragma once

#if defined(_WIN32)

namespace vantor {

class wide_path {
public:
    explicit wide_path(const char* gbk);
    wide_path(const wide_path&) = delete;
    wide_path& operator=(const wide_path&) = delete;
    // Null when the bytes are not GBK or the path is too long for the system.
    const wchar_t* get() const { return ok_ ? text_ : nullptr; }

private:
    static constexpr int capacity = 32768;  // the longest path the wide calls take, with its zero
    wchar_t text_[capacity];
    bool ok_ = false;
};

}  // namespace vantor

#endif
