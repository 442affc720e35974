#include "login/f_destr.h"

namespace {

// The byte at a position counted from 1; NUL outside the text.
char byte_at(std::string_view s, long i)
{
    return (i >= 1 && i <= static_cast<long>(s.size())) ? s[static_cast<std::size_t>(i - 1)] : '\0';
}

}  // namespace

std::string f_destr(std::string_view str, short startpos, char delimiter, short& atpos, short& wordlen)
{
    atpos = 0;
    wordlen = 0;
    const long strlen = static_cast<long>(str.size());
    if (startpos > strlen)
        return {};
    // A start before the first byte is taken as the first byte.
    long i = startpos < 1 ? 1 : startpos;
    char cur_char = byte_at(str, i);
    while (i <= strlen && cur_char == delimiter)
        cur_char = byte_at(str, ++i);
    const long at = i;
    while (i <= strlen && cur_char != delimiter)
        cur_char = byte_at(str, ++i);
    atpos = static_cast<short>(at);
    wordlen = static_cast<short>(i - at);
    return std::string(str.substr(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(i - at)));
}
