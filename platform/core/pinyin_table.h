#pragma once
// The pinyin of every Han character that GBK encodes, generated at build time from ICU's
// Han-to-Latin names transliteration (pinyin_table/make_pinyin_table.cpp): a sorted table of
// characters, each with its syllable at the start of a name (a surname's reading) and elsewhere.
// Empty where the build had no ICU to generate it from.

#include <cstddef>
#include <cstdint>

namespace platform::pinyin_table {

struct Entry {
    char16_t han;
    std::uint16_t first;  // index into syllables: at the start of a name
    std::uint16_t later;  // ... anywhere else
};

extern const char* const syllables[];
extern const std::size_t syllable_count;
extern const Entry entries[];  // by han, ascending
extern const std::size_t entry_count;

// The character's entry, or nullptr when it has none.
const Entry* find(char16_t han);

}  // namespace platform::pinyin_table
