#pragma once
// Scanning GBK bytes: a lead byte (0x81-0xFE) and the byte after it are one character, so the
// second byte of a character is never taken for the ASCII byte it equals ('[', ']', '=', letters).

#include <cstddef>
#include <string_view>

namespace platform {

inline bool is_gbk_lead_byte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// Bytes taken by the character that starts at `at` (1 or 2; 1 for a lead byte at the very end).
inline std::size_t gbk_character_size(std::string_view s, std::size_t at)
{
    return is_gbk_lead_byte(static_cast<unsigned char>(s[at])) && at + 1 < s.size() ? 2 : 1;
}

// Where the first character that is the byte c starts, from `from` on; npos when none does.
inline std::size_t find_gbk_character(std::string_view s, char c, std::size_t from = 0)
{
    for (std::size_t i = from; i < s.size(); i += gbk_character_size(s, i)) {
        if (s[i] == c)
            return i;
    }
    return std::string_view::npos;
}

}  // namespace platform
