#pragma once
// Re-flows a text into lines of at most `width` bytes for printing. Lines are cut only at a byte
// of value 32 or less, which is dropped, so a double-byte character is never split; a longer
// run without such a byte stays one line. Existing CR LF breaks stay. Lines are joined by CR LF,
// with none after the last one.

#include <string>
#include <string_view>

std::string f_block_text(std::string_view orig, short width);
