/*
 * Packs a list of keyed pictures into one run of bytes and unpacks it again. The bytes hold the
 * mark, the run key, the number of pictures, then for each its key, width, height, pixel ratio and
 * rows, and last a checksum of all before it. Writer and reader go through these fields in the
 * same order, so a change to one needs the same change to the other and a new last digit in the
 * mark. The reader gives back the whole list or nothing.
 */
#include "platform/widgets/kept_pictures.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// "QRLKEEP" and the layout's number: a file of another layout is not ours.
constexpr char mark[8] = {'Q', 'R', 'L', 'K', 'E', 'E', 'P', '1'};
// Bounds for the reader: a picture of 8192 by 8192 takes 268435456 bytes, so its row length and
// its size still fit an int.
constexpr std::uint32_t largest_side = 8192;
constexpr std::uint32_t largest_key = 1 << 16;

// FNV-1a over 8-byte words: the file is only ever damaged by accident (a cut write, a bad
// disk), never by an adversary (it lies in the user's own folder), and the check runs at every
// start, so it is made cheap rather than strong.
std::uint64_t checksum(const char* data, qsizetype size)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    qsizetype at = 0;
    for (; at + 8 <= size; at += 8) {
        // Copied rather than cast, since the data need not be aligned for a 64-bit read.
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        hash = (hash ^ word) * 0x100000001b3u;
    }
    // The up to 7 bytes left over go in singly: 20 bytes are two words and then four single steps.
    for (; at < size; ++at)
        hash = (hash ^ static_cast<unsigned char>(data[at])) * 0x100000001b3u;
    return hash;
}

void put_u32(QByteArray& out, std::uint32_t value)
{
    const std::uint32_t little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), 4);
}

// A text, padded so that what follows starts on four bytes (the pixels are read in place).
void put_text(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    put_u32(out, static_cast<std::uint32_t>(utf8.size()));
    out.append(utf8);
    // The outer remainder turns a padding of 4 into 0: 5 bytes get 3 zeros, 8 bytes get none.
    out.append((4 - utf8.size() % 4) % 4, '\0');
}

// A cursor from just after the mark to `end`, where the checksum begins. Each read first compares
// what is left with what it needs; after a failure the position may have moved, so the caller must
// give up. It refers to the bytes without holding them.
class Reader {
public:
    explicit Reader(const QByteArray& bytes, qsizetype end) : bytes_(bytes), end_(end) {}

    bool u32(std::uint32_t& value)
    {
        if (end_ - at_ < 4)
            return false;
        value = qFromLittleEndian<std::uint32_t>(bytes_.constData() + at_);
        at_ += 4;
        return true;
    }
    bool text(QString& value)
    {
        std::uint32_t size = 0;
        if (!u32(size) || size > largest_key)
            return false;
        const qsizetype padded = qsizetype(size) + (4 - size % 4) % 4;
        if (end_ - at_ < padded)
            return false;
        value = QString::fromUtf8(bytes_.constData() + at_, size);
        at_ += padded;
        return true;
    }
    const uchar* take(qsizetype size)
    {
        if (end_ - at_ < size)
            return nullptr;
        const auto* data = reinterpret_cast<const uchar*>(bytes_.constData() + at_);
        at_ += size;
        return data;
    }
    bool at_end() const { return at_ == end_; }

private:
    const QByteArray& bytes_;
    qsizetype end_;
    qsizetype at_ = sizeof mark;
};

}  // namespace

// Each picture needs sides from 1 to largest_side, or the reader will refuse the whole file.
QByteArray kept_pictures_bytes(const QString& run_key, const std::vector<KeptPicture>& pictures)
{
    QByteArray out(mark, sizeof mark);
    put_text(out, run_key);
    put_u32(out, static_cast<std::uint32_t>(pictures.size()));
    for (const KeptPicture& picture : pictures) {
        const QImage image = picture.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        put_text(out, picture.key);
        put_u32(out, static_cast<std::uint32_t>(image.width()));
        put_u32(out, static_cast<std::uint32_t>(image.height()));
        // The ratio travels as whole thousandths: 1.25 is written as 1250 and divided back on
        // reading.
        put_u32(out, static_cast<std::uint32_t>(qRound(image.devicePixelRatio() * 1000)));
        for (int y = 0; y < image.height(); ++y)
            out.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    }
    const std::uint64_t sum = qToLittleEndian(checksum(out.constData(), out.size()));
    out.append(reinterpret_cast<const char*>(&sum), 8);
    return out;
}

std::optional<std::vector<KeptPicture>> read_kept_pictures(const QByteArray& bytes, const QString& run_key)
{
    // With fewer than 16 bytes `end` falls below the mark's length, and the first test fails
    // before anything is read.
    const qsizetype end = bytes.size() - 8;
    if (end < qsizetype(sizeof mark) || std::memcmp(bytes.constData(), mark, sizeof mark) != 0 ||
        qFromLittleEndian<std::uint64_t>(bytes.constData() + end) != checksum(bytes.constData(), end))
        return std::nullopt;
    Reader in(bytes, end);
    QString written_for;
    std::uint32_t count = 0;
    if (!in.text(written_for) || written_for != run_key || !in.u32(count))
        return std::nullopt;
    std::vector<KeptPicture> pictures;
    for (std::uint32_t i = 0; i < count; ++i) {
        KeptPicture picture;
        std::uint32_t width = 0, height = 0, ratio = 0;
        if (!in.text(picture.key) || !in.u32(width) || !in.u32(height) || !in.u32(ratio) || width == 0 || height == 0 ||
            width > largest_side || height > largest_side || ratio == 0 || ratio > 16000)
            return std::nullopt;
        // Widened before multiplying. All fields before the pixels fill multiples of four bytes,
        // which gives QImage the alignment it needs.
        const uchar* pixels = in.take(qsizetype(width) * height * 4);
        if (!pixels)
            return std::nullopt;
        // Made from const data, so Qt copies before the image's pixels are changed and the file's
        // bytes stay as read.
        picture.image = QImage(pixels, int(width), int(height), int(width) * 4, QImage::Format_ARGB32_Premultiplied);
        picture.image.setDevicePixelRatio(ratio / 1000.0);
        pictures.push_back(std::move(picture));
    }
    if (!in.at_end())
        return std::nullopt;
    return pictures;
}

}  // namespace platform
