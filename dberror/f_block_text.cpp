/*
 * Cuts one line at a time off the front of the text, searching backwards from the byte just past
 * the width for one of value 32 or less; a CR LF before that point ends the line first.
 */
#include "dberror/f_block_text.h"

namespace {

// The byte at a position counted from 1; 0 outside the text.
int byte_at(std::string_view s, long position)
{
    if (position < 1 || position > static_cast<long>(s.size()))
        return 0;
    // Unsigned, because GBK bytes above 127 could otherwise turn negative and pass for a break.
    return static_cast<unsigned char>(s[static_cast<std::size_t>(position - 1)]);
}

// The text from a position counted from 1 to the end; empty beyond it.
std::string_view from(std::string_view s, long position)
{
    // When a line takes all that is left, the caller asks for size + 2, where substr would throw.
    if (position > static_cast<long>(s.size()))
        return {};
    return s.substr(static_cast<std::size_t>(position - 1));
}

}  // namespace

std::string f_block_text(std::string_view orig, short width)
{
    std::string result;
    while (!orig.empty()) {
        long curr_pos = static_cast<long>(width) + 1;
        int ascii_val = byte_at(orig, curr_pos);
        while (ascii_val > 32 && curr_pos >= 1) {
            --curr_pos;
            ascii_val = byte_at(orig, curr_pos);
        }
        if (curr_pos <= 1)
            curr_pos = static_cast<long>(orig.size()) + 1;

        std::string_view token = orig.substr(0, static_cast<std::size_t>(curr_pos - 1));
        const std::size_t crlf = token.find("\r\n");
        if (crlf == std::string_view::npos) {
            orig = from(orig, curr_pos + 1);
        } else {
            token = orig.substr(0, crlf);
            // Skips both CR and LF: in "ab\r\ncd" crlf is 2, so the rest starts at position 5.
            orig = from(orig, static_cast<long>(crlf) + 3);
        }

        if (result.empty()) {
            result = token;
        } else {
            result += "\r\n";
            result += token;
        }
    }
    return result;
}
