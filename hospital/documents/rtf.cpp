#include "rtf.h"

#include <cstdint>

namespace documents {

std::string rtf_text(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) * 4);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            out += "\\par\n";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else {
            // RTF's \u takes a signed 16-bit number; surrogate pairs pass as two escapes.
            out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(u))) + "?";
        }
    }
    return out;
}

}  // namespace documents
