// The harnesses' own reading of GBK bytes, apart from the code under test: a byte of 0x81-0xFE
// starts a double-byte character together with the byte after it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fuzz {

// For each byte, whether it is the second byte of a double-byte character.
inline std::vector<bool> second_bytes(const std::string& s)
{
    std::vector<bool> second(s.size(), false);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < s.size())
            second[++i] = true;
    }
    return second;
}

inline std::size_t characters(const std::string& s)
{
    std::size_t n = 0;
    for (bool second : second_bytes(s))
        n += second ? 0 : 1;
    return n;
}

}  // namespace fuzz
