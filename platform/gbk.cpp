#include "platform/gbk.h"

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
    QString input = text.toString();
    input.append(QChar(u'\0'));
    QByteArray out = encoder.encode(input);
    out.chop(1);
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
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
