#include "platform/core/find_index.h"

#include <algorithm>

namespace platform {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool all_of(std::string_view typed, bool (*is)(char))
{
    return !typed.empty() && std::all_of(typed.begin(), typed.end(), is);
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    c = lower(c);
    return c >= 'a' && c <= 'z';
}

// The rest of the typed letters spelled from syllable `s` on: each syllable used takes one or
// more of its first letters. Tries the longest take first; names are short, so the
// backtracking stays small.
bool spells(const std::vector<std::string>& syllables, std::size_t s, std::string_view typed)
{
    if (typed.empty())
        return true;
    if (s == syllables.size())
        return false;
    const std::string& syllable = syllables[s];
    std::size_t common = 0;
    while (common < syllable.size() && common < typed.size() && syllable[common] == lower(typed[common]))
        ++common;
    for (std::size_t take = common; take >= 1; --take) {
        if (spells(syllables, s + 1, typed.substr(take)))
            return true;
    }
    return false;
}

}  // namespace

bool finds(const FindEntry& entry, std::string_view typed)
{
    if (all_of(typed, is_digit))
        return entry.number.starts_with(typed);
    if (all_of(typed, is_letter))
        return spells(entry.syllables, 0, typed);
    return false;
}

long FindIndex::find(std::string_view typed, long after) const
{
    const long n = size();
    if (n == 0)
        return 0;
    if (after < 0 || after > n)
        after = 0;
    for (long step = 1; step <= n; ++step) {
        const long row = (after + step - 1) % n + 1;
        if (finds(entries_[static_cast<std::size_t>(row - 1)], typed))
            return row;
    }
    return 0;
}

}  // namespace platform
