/*
 * These functions turn byte positions counted from 1 into offsets from 0 and clamp them before
 * cutting. Null is tested first, because a null Text holds empty bytes and would otherwise come
 * back as a plain empty one. Only the case mapping walks whole characters; left, right and mid can
 * split a double-byte one.
 */
#include "platform/core/text.h"

#include "platform/core/gbk_bytes.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char space = ' ';

// Maps ASCII letters through `map`, stepping over every double-byte character whole: its second
// byte may lie in 0x40-0x7E, where the ASCII letters are.
template <typename Map>
Text map_letters(const Text& s, Map map)
{
    if (s.is_null())
        return Text::null();
    std::string out = s.bytes();
    for (std::size_t i = 0; i < out.size(); i += gbk_character_size(out, i)) {
        if (!is_gbk_lead_byte(static_cast<unsigned char>(out[i])))
            out[i] = map(out[i]);
    }
    return Text(std::move(out));
}

}  // namespace

Text& Text::operator+=(const Text& other)
{
    // Assigning a fresh null also drops the old bytes, which equality compares along with the null
    // flag.
    if (null_ || other.null_) {
        *this = Text::null();
        return *this;
    }
    bytes_ += other.bytes_;
    return *this;
}

Text left(const Text& s, long n)
{
    if (s.is_null())
        return Text::null();
    const long count = std::clamp(n, 0L, s.length());
    return Text(s.bytes().substr(0, static_cast<std::size_t>(count)));
}

Text right(const Text& s, long n)
{
    if (s.is_null())
        return Text::null();
    const long count = std::clamp(n, 0L, s.length());
    return Text(s.bytes().substr(static_cast<std::size_t>(s.length() - count)));
}

Text mid(const Text& s, long start, long n)
{
    if (s.is_null())
        return Text::null();
    // A start below 1 becomes 1 without shortening n: mid("abcde", 0, 2) gives "ab". With start 4,
    // available is 2, so n = 10 gives "de".
    const long first = std::max(start, 1L);
    if (first > s.length())
        return Text();
    const long available = s.length() - first + 1;
    const long count = n < 0 ? available : std::min(n, available);
    return Text(s.bytes().substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count)));
}

long pos(const Text& s, const Text& sub, long start)
{
    // An empty sub counts as not found, whereas find would report a match at the starting offset.
    if (s.is_null() || sub.is_null() || sub.bytes().empty())
        return 0;
    const long first = std::max(start, 1L);
    if (first > s.length())
        return 0;
    // The search goes byte by byte, so a match can begin on the second byte of a double-byte
    // character.
    const auto found = s.bytes().find(sub.bytes(), static_cast<std::size_t>(first - 1));
    return found == std::string::npos ? 0 : static_cast<long>(found) + 1;
}

Text ltrim(const Text& s)
{
    if (s.is_null())
        return Text::null();
    const auto first = s.bytes().find_first_not_of(space);
    return first == std::string::npos ? Text() : Text(s.bytes().substr(first));
}

Text rtrim(const Text& s)
{
    if (s.is_null())
        return Text::null();
    const auto last = s.bytes().find_last_not_of(space);
    // Here last is an offset, so last + 1 is the length kept: "ab  " has last = 1 and keeps 2
    // bytes.
    return last == std::string::npos ? Text() : Text(s.bytes().substr(0, last + 1));
}

Text trim(const Text& s)
{
    return ltrim(rtrim(s));
}

Text upper(const Text& s)
{
    return map_letters(s, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

Text lower(const Text& s)
{
    return map_letters(s, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

}  // namespace platform
