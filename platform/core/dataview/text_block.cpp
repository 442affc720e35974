/*
 * Stores texts one after another in chunks that are never resized, which is what keeps earlier
 * CellText references valid. Both add functions ask room() for space, write there and then advance
 * used_ themselves.
 */
#include "platform/core/dataview/text_block.h"

#include <algorithm>
#include <cstring>

#include <QStringDecoder>

namespace platform::dataview {

namespace {

// 64 KiB a chunk: a 5,000-bed list's texts fill about ten.
constexpr qsizetype chunk_chars = 32 * 1024;

}  // namespace

// Reserves nothing by itself. When the last chunk is too full its tail is left unused; a text of
// 40,000 characters gets a chunk of exactly that size.
char16_t* TextBlock::room(qsizetype n)
{
    if (chunks_.empty() || capacity_ - used_ < n) {
        capacity_ = std::max(chunk_chars, n);
        chunks_.push_back(std::make_unique_for_overwrite<char16_t[]>(static_cast<std::size_t>(capacity_)));
        used_ = 0;
    }
    return chunks_.back().get() + used_;
}

CellText TextBlock::add(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return CellText{};
    char16_t* at = room(n);
    std::memcpy(at, text.data(), static_cast<std::size_t>(n) * sizeof(char16_t));
    used_ += n;
    return CellText{at, n};
}

CellText TextBlock::add_utf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return CellText{};
    // Never more UTF-16 units than UTF-8 bytes.
    char16_t* at = room(bytes.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(at), bytes);
    const qsizetype n = end - reinterpret_cast<const QChar*>(at);
    // Only the units written count: a three-byte Chinese character asks for three and uses one.
    used_ += n;
    return CellText{at, n};
}

// Every non-empty CellText handed out so far dangles after this.
void TextBlock::clear()
{
    chunks_.clear();
    used_ = 0;
    capacity_ = 0;
}

}  // namespace platform::dataview
