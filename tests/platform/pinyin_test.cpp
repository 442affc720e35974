// Pinyin readings of names and finding rows by what is typed.
#include "hospital/seed/hospital_seed.h"
#include "platform/core/find_index.h"
#include "platform/core/pinyin.h"

#include <QSet>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#if QUORLIN_HAVE_ICU
#include <unicode/uclean.h>
#include <unicode/uscript.h>
#include <unicode/utrans.h>
#endif

namespace {

using Syllables = std::vector<std::string>;

// One reader serves all the tests here, made at the first call, so a reading must not depend on
// the names read before it.
platform::Pinyin& pinyin()
{
    static platform::Pinyin reader;
    return reader;
}

// A Han character gives one lower-case syllable and a Latin word counts as one; the dot between
// the parts of a name gives none, and an empty name gives an empty list.
struct Reading {
    const char16_t* name;
    Syllables syllables;
};

// The test hospital's patients and users, and surnames that read otherwise as words.
const Reading readings[] = {
    {u"王建国", {"wang", "jian", "guo"}},
    {u"张伟", {"zhang", "wei"}},
    {u"李娜", {"li", "na"}},
    {u"王芳", {"wang", "fang"}},
    {u"钱七", {"qian", "qi"}},
    {u"孙强", {"sun", "qiang"}},
    {u"周杰", {"zhou", "jie"}},
    {u"刘洋洋", {"liu", "yang", "yang"}},
    {u"陈宝宝", {"chen", "bao", "bao"}},
    {u"吴一一", {"wu", "yi", "yi"}},
    {u"郑小宝", {"zheng", "xiao", "bao"}},
    {u"赵六", {"zhao", "liu"}},
    {u"单田芳", {"shan", "tian", "fang"}},  // not dan
    {u"曾国藩", {"zeng", "guo", "fan"}},  // not ceng
    {u"解晓东", {"xie", "xiao", "dong"}},  // not jie
    {u"王解放", {"wang", "jie", "fang"}},  // 解 after the surname reads as a word
    {u"Smith John", {"smith", "john"}},
    {u"阿依·买买提", {"a", "yi", "mai", "mai", "ti"}},
    {u"", {}},
};

TEST(Pinyin, ReadsNamesWithSurnamesAsSurnames)
{
    ASSERT_TRUE(pinyin().available());
    for (const Reading& r : readings) {
        const QString name = QString::fromUtf16(r.name);
        EXPECT_EQ(pinyin().syllables(name), r.syllables) << name.toStdString();
        // The same reader is asked twice, so an answer that changes on the second reading fails
        // here.
        EXPECT_EQ(pinyin().syllables(name), r.syllables) << name.toStdString() << " read again";
    }
}

#if QUORLIN_HAVE_ICU
// ICU's names transliteration, as the readings were made before the table: the first syllable's
// first letter of the text.
char icu_first_letter(UTransliterator* t, const std::u16string& text, std::size_t syllable)
{
    std::u16string buffer = text;
    // Both are taken before the buffer grows, or the padding would be transliterated as text. ICU
    // works in place and needs the room: a single character gets 1 * 8 + 16 = 24 units.
    int32_t length = static_cast<int32_t>(buffer.size()), limit = length;
    buffer.resize(buffer.size() * 8 + 16);
    UErrorCode status = U_ZERO_ERROR;
    utrans_transUChars(t, reinterpret_cast<UChar*>(buffer.data()), &length, static_cast<int32_t>(buffer.size()), 0,
                       &limit, &status);
    std::size_t word = 0;
    bool in_word = false;
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = buffer[static_cast<std::size_t>(i)];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        // The count goes up only where a run of letters starts, since && stops before word++
        // otherwise. For "yi fang" and syllable 1, the y moves word from 0 to 1 and the f is
        // returned.
        if (letter && !in_word && word++ == syllable)
            return static_cast<char>(c | 0x20);
        in_word = letter;
    }
    // Too few words: no reading starts with this character, so the comparison fails.
    return '?';
}

// Every Han character of the tests' and the demo's hospitals (a generated one included) reads
// with the first letter ICU gave it, at the start of a name and after its first character.
TEST(Pinyin, TableGivesTheFirstLettersIcuGave)
{
    // Lets the unique_ptr close the transliterator also when an ASSERT leaves the test early.
    struct Close {
        void operator()(UTransliterator* t) const { utrans_close(t); }
    };
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse_error{};
    // Latin-ASCII takes off the tone marks. With them, the á in "wáng" would be no letter to
    // icu_first_letter, and "ng" would count as a second word.
    static const char16_t id[] = u"Han-Latin/Names; Latin-ASCII";
    std::unique_ptr<UTransliterator, Close> icu(
        utrans_openU(reinterpret_cast<const UChar*>(id), -1, UTRANS_FORWARD, nullptr, -1, &parse_error, &status));
    ASSERT_TRUE(icu) << u_errorName(status);
    QSet<char16_t> seen;
    for (const seed::Options& o :
         {seed::Options{seed::DateTime{2026, 5, 1}, 0, false}, seed::Options{seed::DateTime{2026, 5, 1}, 0, true},
          seed::Options{seed::DateTime{2026, 5, 1}, 400, false}})
        for (const QChar c : QString::fromStdString(seed::hospital_sql(o))) {
            UErrorCode script = U_ZERO_ERROR;
            // The text is taken by UTF-16 unit, and a lone surrogate has no Han script, so
            // characters beyond the 16-bit range are not compared.
            if (uscript_getScript(c.unicode(), &script) == USCRIPT_HAN)
                seen.insert(c.unicode());
        }
    // Keeps the loop below from passing with next to nothing to compare.
    ASSERT_GT(seen.size(), 100);
    for (const char16_t c : seen) {
        const QString alone(QChar{c});
        const auto first = pinyin().syllables(alone);
        // The 一 in front moves the character out of the surname's place, where its reading may
        // differ, as 解 does in the names above.
        const auto later = pinyin().syllables(QStringLiteral("一") + alone);
        ASSERT_EQ(first.size(), 1u) << alone.toStdString();
        ASSERT_EQ(later.size(), 2u) << alone.toStdString();
        EXPECT_EQ(first[0][0], icu_first_letter(icu.get(), std::u16string(1, c), 0)) << alone.toStdString();
        EXPECT_EQ(later[1][0], icu_first_letter(icu.get(), std::u16string{u'一', c}, 1))
            << alone.toStdString() << " after the first character";
    }
}
#endif

TEST(Pinyin, TypedInitialsFindTheName)
{
    // Reader and finder together: the initials must come from the readings, so 单 in the next line
    // has to answer to s as a surname and not to d.
    EXPECT_TRUE(platform::finds(platform::FindEntry{"7", pinyin().syllables(QStringLiteral("刘秀英"))}, "lxy"));
    EXPECT_TRUE(platform::finds(platform::FindEntry{"7", pinyin().syllables(QStringLiteral("单田芳"))}, "stf"));
}

struct Typed {
    const char* typed;
    bool finds;
};

TEST(FindIndex, TypedTextFindsByNumberOrPinyin)
{
    // The number is found by its beginning. In the pinyin, each syllable from the first on gives
    // one or more of its leading letters, and typing may stop early: "wanjg" is wan + j + g, while
    // "jg" skips wang and finds nothing. Number and pinyin do not mix in one text.
    const platform::FindEntry wang_jian_guo{"12", {"wang", "jian", "guo"}};
    const Typed cases[] = {
        {"1", true},     {"12", true},    {"2", false},          {"123", false},     {"wjg", true},
        {"WJG", true},   {"wangj", true}, {"wangjianguo", true}, {"wjianguo", true}, {"wangjg", true},
        {"w", true},     {"wa", true},    {"jg", false},         {"wjgx", false},    {"wangx", false},
        {"wjg1", false}, {"", false},     {"w j", false},        {"wanjg", true},
    };
    for (const Typed& c : cases)
        EXPECT_EQ(platform::finds(wang_jian_guo, c.typed), c.finds) << '"' << c.typed << '"';

    // A take that is too greedy must give way: "xian" over xi an… is x(i) + an.
    const platform::FindEntry xi_an{"", {"xi", "an", "ning"}};
    EXPECT_TRUE(platform::finds(xi_an, "xian"));
    EXPECT_TRUE(platform::finds(xi_an, "xan"));
    // An empty number matches no typed digit.
    EXPECT_FALSE(platform::finds(xi_an, "1"));
    // A bed without a patient is found by its number only.
    const platform::FindEntry empty_bed{"3", {}};
    EXPECT_TRUE(platform::finds(empty_bed, "3"));
    EXPECT_FALSE(platform::finds(empty_bed, "w"));
}

TEST(FindIndex, FindsTheNextRowGoingRound)
{
    // Rows count from 1, and 0 means not found. The search starts after the given row, goes round
    // and tries that row last: "1" after 1 gives row 4, whose number is 11, and "11" after 4 comes
    // back to 4. A starting row outside the list, such as -1 or 99, begins at the top.
    const platform::FindIndex index({
        {"1", {"zhang", "wei"}},
        {"2", {"li", "na"}},
        {"3", {}},
        {"11", {"zhao", "liu"}},
        {"1", {"wang", "fang"}},
    });
    struct Case {
        const char* typed;
        long after;
        long row;
    } const cases[] = {
        {"1", 0, 1}, {"1", 1, 4}, {"1", 4, 5},  {"1", 5, 1},  {"11", 0, 4}, {"11", 4, 4},
        {"z", 0, 1}, {"z", 1, 4}, {"zl", 0, 4}, {"zw", 1, 1}, {"w", 3, 5},  {"lina", 0, 2},
        {"x", 2, 0}, {"9", 0, 0}, {"3", 3, 3},  {"1", -1, 1}, {"1", 99, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.find(c.typed, c.after), c.row) << '"' << c.typed << "\" after " << c.after;
    // An index without rows answers not found rather than going round forever.
    EXPECT_EQ(platform::FindIndex().find("1", 0), 0);
}

}  // namespace
