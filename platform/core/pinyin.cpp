/*
 * Splits a name into lower-case syllables in one walk over its UTF-16 units. A character found in
 * the table ends the Latin word gathered so far and adds its own syllable; letters and digits
 * gather into a word, and anything else ends it. So 王A1 b gives wang, a1, b.
 */
#include "platform/core/pinyin.h"

#include "platform/core/pinyin_table.h"

#include <algorithm>

namespace platform {

namespace pinyin_table {

const Entry* find(char16_t han)
{
    // The binary search relies on the table's ascending order; an empty table gives end, hence
    // nullptr.
    const Entry* end = entries + entry_count;
    const Entry* at = std::lower_bound(entries, end, han, [](const Entry& e, char16_t c) { return e.han < c; });
    return at != end && at->han == han ? at : nullptr;
}

}  // namespace pinyin_table

bool Pinyin::available() const
{
    return pinyin_table::entry_count > 0;
}

std::vector<std::string> Pinyin::syllables(const QString& name) const
{
    std::vector<std::string> out;
    std::string word;
    auto end_word = [&] {
        if (!word.empty())
            out.push_back(std::move(word));
        word.clear();
    };
    // Latin letters with marks read as their base letters; other characters part words.
    auto add_latin = [&](QChar c) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            word += static_cast<char>(c.unicode() - 'A' + 'a');
        else if ((c.unicode() >= 'a' && c.unicode() <= 'z') || (c.unicode() >= '0' && c.unicode() <= '9'))
            word += static_cast<char>(c.unicode());
        else
            return false;
        return true;
    };
    bool at_start = true;  // the name's first character is its surname
    for (const QChar c : name) {
        // Leading spaces do not use up the start; any other first character does, even one that
        // yields nothing.
        if (at_start && c == u' ')
            continue;
        if (const pinyin_table::Entry* e = pinyin_table::find(c.unicode())) {
            end_word();
            out.emplace_back(pinyin_table::syllables[at_start ? e->first : e->later]);
        } else if (!add_latin(c)) {
            // é splits into e and an accent: the e joins the word, and the refused accent leaves
            // this true, so the word goes on.
            bool any = false;
            if (c.isLetter())
                for (const QChar base : QString(c).normalized(QString::NormalizationForm_KD))
                    any = add_latin(base) || any;
            if (!any)
                end_word();
        }
        at_start = false;
    }
    end_word();
    return out;
}

}  // namespace platform
