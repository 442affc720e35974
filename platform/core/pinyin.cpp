#include "platform/core/pinyin.h"

#if QUORLIN_HAVE_ICU
#include <unicode/utrans.h>
#endif

namespace platform {

#if QUORLIN_HAVE_ICU

// ICU's C interface: the same on every system that has ICU, and stable across its versions.
struct Pinyin::Transliterator {
    struct Close {
        void operator()(UTransliterator* t) const { utrans_close(t); }
    };
    std::unique_ptr<UTransliterator, Close> icu;

    Transliterator()
    {
        static const char16_t id[] = u"Han-Latin/Names; Latin-ASCII";
        UErrorCode status = U_ZERO_ERROR;
        UParseError parse_error{};
        icu.reset(utrans_openU(id, -1, UTRANS_FORWARD, nullptr, -1, &parse_error, &status));
        if (U_FAILURE(status))
            icu.reset();
    }

    // The ASCII reading of the text, or "" when it fails.
    std::string read(const QString& text) const
    {
        // The Latin form of a Han character takes a syllable and a space: 8 UTF-16 units are ample.
        std::u16string buffer(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
        buffer.resize(buffer.size() * 8 + 16);
        int32_t length = static_cast<int32_t>(text.size());
        int32_t limit = length;
        UErrorCode status = U_ZERO_ERROR;
        utrans_transUChars(icu.get(), reinterpret_cast<UChar*>(buffer.data()), &length,
                           static_cast<int32_t>(buffer.size()), 0, &limit, &status);
        if (U_FAILURE(status))
            return {};
        return QString::fromUtf16(buffer.data(), length).toStdString();
    }
};

#else

// Without ICU nothing reads as pinyin; digits still find.
struct Pinyin::Transliterator {
    struct None {};
    std::unique_ptr<None> icu;
    std::string read(const QString&) const { return {}; }
};

#endif

namespace {

// Splits the transliteration into words of letters and digits, lower case.
std::vector<std::string> words(const std::string& ascii)
{
    std::vector<std::string> out;
    std::string word;
    for (char c : ascii) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c >= 'A' && c <= 'Z') {
            word += static_cast<char>(c - 'A' + 'a');
        } else if (letter) {
            word += c;
        } else if (!word.empty()) {
            out.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        out.push_back(std::move(word));
    return out;
}

}  // namespace

Pinyin::Pinyin() : making_(std::async(std::launch::async, [] { return std::make_unique<Transliterator>(); }))
{
}

Pinyin::~Pinyin()
{
    if (making_.valid())
        making_.wait();
}

Pinyin::Transliterator& Pinyin::ready()
{
    if (!made_)
        made_ = making_.get();
    return *made_;
}

bool Pinyin::available()
{
    std::lock_guard lock(mutex_);
    return ready().icu != nullptr;
}

std::vector<std::string> Pinyin::syllables(const QString& name)
{
    std::lock_guard lock(mutex_);
    if (const auto known = readings_.constFind(name); known != readings_.constEnd())
        return *known;
    Transliterator& t = ready();
    std::vector<std::string> reading;
    if (t.icu)
        reading = words(t.read(name));
    readings_.insert(name, reading);
    return reading;
}

}  // namespace platform
