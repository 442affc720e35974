#pragma once
// Names read as pinyin, through ICU's Han-to-Latin transliteration in its names variant, so that
// a surname reads as a surname (单 shan, 曾 zeng, 解 xie) and the rest of the name as usual.
// Making the transliterator takes about a tenth of a second, so it is made on a thread of its
// own when the object is constructed; the first reading waits for it if it is not ready yet.
// Readings are kept, so a name met again (the next fill of a list) costs a look-up. Safe to use
// from several threads; the readings themselves are made one at a time.

#include <QHash>
#include <QString>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class Pinyin {
public:
    Pinyin();
    ~Pinyin();
    Pinyin(const Pinyin&) = delete;
    Pinyin& operator=(const Pinyin&) = delete;

    // The name's syllables in lower-case ASCII, one per Han character, Latin words as they are
    // (lower case): 王建国 → wang, jian, guo. Empty when the transliterator could not be made.
    std::vector<std::string> syllables(const QString& name);

    // false when ICU could not make the transliterator (waits for it).
    bool available();

private:
    struct Transliterator;
    Transliterator& ready();

    std::future<std::unique_ptr<Transliterator>> making_;
    std::unique_ptr<Transliterator> made_;
    std::mutex mutex_;
    QHash<QString, std::vector<std::string>> readings_;
};

}  // namespace platform
