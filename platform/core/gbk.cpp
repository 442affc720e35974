#include "platform/core/gbk.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

constexpr char16_t replacement_character = u'\uFFFD';
constexpr char unencodable_byte = '?';

// Without a GBK converter (a Qt built without ICU) ASCII still passes; everything else is replaced.
QString decode_ascii_only(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes)
        out.append(static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(replacement_character));
    return out;
}

std::string encode_ascii_only(QStringView text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        out.push_back(c < 0x80 ? static_cast<char>(c) : unencodable_byte);
    }
    return out;
}

// The code points Unicode calls default-ignorable: soft hyphen, zero-width and direction marks,
// fillers, variation selectors, tags. The converter drops them without a trace, so they become
// '?' beforehand, as every other character GBK lacks does.
bool is_ignorable(char32_t c)
{
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range ranges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const Range& r : ranges) {
        if (c >= r.first && c <= r.last)
            return true;
    }
    return false;
}

// The text with each ignorable code point (one or two UTF-16 units) replaced by one '?'.
QString with_ignorables_marked(QStringView text)
{
    QString out;
    out.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair =
            QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode());
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1].unicode()) : char32_t{c};
        if (!is_ignorable(code)) {
            out.append(text[i]);
            continue;
        }
        out.append(QLatin1Char(unencodable_byte));
        if (pair)
            ++i;
    }
    return out;
}

}  // namespace

// The converters are stateful: a lead byte (or high surrogate) at the very end would stay pending
// and vanish. A trailing NUL completes or rejects whatever is pending, and is removed again.
QString from_gbk(std::string_view bytes)
{
    thread_local QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return decode_ascii_only(bytes);
    QByteArray input(bytes.data(), static_cast<qsizetype>(bytes.size()));
    input.append('\0');
    QString out = decoder.decode(input);
    out.chop(1);
    return out;
}

std::string to_gbk(QStringView text)
{
    thread_local QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return encode_ascii_only(text);
    QString input = with_ignorables_marked(text);
    input.append(QChar(u'\0'));
    QByteArray out = encoder.encode(input);
    out.chop(1);
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

std::optional<std::string> to_gbk_exact(QStringView text)
{
    std::string bytes = to_gbk(text);
    if (from_gbk(bytes) != text)
        return std::nullopt;
    return bytes;
}

QString to_qstring(const Text& text)
{
    if (text.is_null())
        return QString();
    QString out = from_gbk(text.bytes());
    // An empty text must stay distinguishable from NULL (a bound parameter, for one).
    if (out.isNull())
        out = QStringLiteral("");
    return out;
}

Text to_text(const QString& text)
{
    if (text.isNull())
        return Text::null();
    return Text(to_gbk(text));
}

}  // namespace platform
