// The GBK byte helpers and conversions, on any bytes and any UTF-16 text:
// - upper and lower change ASCII letters only, and never the second byte of a double-byte
//   character (which may equal a letter);
// - to_gbk loses no character: each code point gives one GBK character, '?' when GBK lacks it;
// - what converts without a replacement converts back to what it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <cstdint>
#include <string>

#include "fuzz/gbk_scan.h"
#include "fuzz/oracle.h"
#include "platform/core/gbk.h"
#include "platform/core/text.h"

namespace {

using fuzz::check;

void check_case_mapping(const std::string& bytes)
{
    const std::string up = platform::upper(platform::Text(bytes)).bytes();
    const std::string low = platform::lower(platform::Text(bytes)).bytes();
    check(up.size() == bytes.size() && low.size() == bytes.size(), "case mapping keeps the length");
    const std::vector<bool> second = fuzz::second_bytes(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (second[i] || (c & 0x80)) {
            check(up[i] == c && low[i] == c, "case mapping leaves non-ASCII bytes alone");
            continue;
        }
        check(up[i] == (c >= 'a' && c <= 'z' ? char(c - 32) : c), "upper maps a-z only");
        check(low[i] == (c >= 'A' && c <= 'Z' ? char(c + 32) : c), "lower maps A-Z only");
    }
}

std::size_t code_points(const QString& s)
{
    std::size_t n = 0;
    for (qsizetype i = 0; i < s.size(); ++i, ++n) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    }
    return n;
}

void check_encoding(const QString& text)
{
    const std::string gbk = platform::to_gbk(text);
    check(fuzz::characters(gbk) == code_points(text), "to_gbk gives one character per code point");
    if (gbk.find('?') == std::string::npos)
        check(platform::from_gbk(gbk) == text, "encoded text decodes to itself");
}

void check_decoding(const std::string& bytes)
{
    const QString text = platform::from_gbk(bytes);
    if (!text.contains(QChar(u'\uFFFD')))
        check(platform::to_gbk(text) == bytes, "decoded bytes encode to themselves");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool as_utf16 = input.ConsumeBool();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    if (as_utf16) {
        QString text;
        for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
            text.append(QChar(char16_t(std::uint8_t(rest[i]) | std::uint8_t(rest[i + 1]) << 8)));
        check_encoding(text);
    } else {
        check_case_mapping(rest);
        check_decoding(rest);
    }
    return 0;
}
