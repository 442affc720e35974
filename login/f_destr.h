#pragma once
// The next word of a text whose words are separated by a one-byte delimiter. Positions and
// lengths count bytes from 1. With a delimiter below 0x40 a double-byte character is never split.

#include <string>
#include <string_view>

// The word found at or after `startpos`, or "" when there is none. `atpos` and `wordlen` receive
// its position and length; both are 0 when `startpos` lies beyond the end, and when only
// delimiters remain `atpos` is the length + 1 and `wordlen` 0.
std::string f_destr(std::string_view str, short startpos, char delimiter, short& atpos, short& wordlen);
