#pragma once
// The system's strings: GBK bytes. Lengths and positions count bytes from 1, never characters.
// A string starts as the empty string; the absent value (NULL) is a state of its own, and every
// operation on an absent text yields an absent text.

#include <string>
#include <string_view>

namespace platform {

class Text {
public:
    Text() = default;  // empty, not NULL
    Text(std::string bytes) : bytes_(std::move(bytes)) {}
    Text(std::string_view bytes) : bytes_(bytes) {}
    Text(const char* bytes) : bytes_(bytes) {}  // must not be nullptr; use Text::null()

    static Text null()
    {
        Text t;
        t.null_ = true;
        return t;
    }

    bool is_null() const noexcept { return null_; }
    bool is_empty() const noexcept { return !null_ && bytes_.empty(); }
    const std::string& bytes() const noexcept { return bytes_; }  // "" for NULL
    const char* c_str() const noexcept { return bytes_.c_str(); }
    long length() const noexcept { return static_cast<long>(bytes_.size()); }

    Text& operator+=(const Text& other);
    friend Text operator+(Text a, const Text& b)
    {
        a += b;
        return a;
    }
    friend bool operator==(const Text&, const Text&) = default;

private:
    std::string bytes_;
    bool null_ = false;
};

// Byte helpers, positions from 1. Out-of-range arguments clamp instead of failing.
Text left(const Text& s, long n);
Text right(const Text& s, long n);
Text mid(const Text& s, long start, long n = -1);  // n < 0: to the end
long pos(const Text& s, const Text& sub, long start = 1);  // 0 when not found (or either is NULL)
Text trim(const Text& s);  // removes the space (32) only
Text ltrim(const Text& s);
Text rtrim(const Text& s);
// ASCII letters only: the second byte of a double-byte character is never changed.
Text upper(const Text& s);
Text lower(const Text& s);

}  // namespace platform
