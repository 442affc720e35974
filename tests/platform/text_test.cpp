/*
 * Pins down how text moves between GBK bytes and Unicode, how doubles narrow to integers, and how
 * the byte-counting string helpers behave at their edges. Conversion and slicing cases sit in
 * tables that feed parameterised fixtures, while the other tests loop over local tables or state
 * their cases outright. Two rules run through the expected values: byte strings must match
 * exactly, and a null Text is not equal to an empty one. The tests share only constant data, so
 * they can run in any order.
 */
#include "platform/core/gbk.h"
#include "platform/core/text.h"
#include "platform/core/whole_number.h"

#include <gtest/gtest.h>

#include <QString>
#include <limits>
#include <optional>
#include <string>

namespace {

using platform::Text;

// 病历 in GBK.
const std::string bing_li = "\xB2\xA1\xC0\xFA";
// Characters whose second byte is an ASCII letter.
const std::string trail_a = "\x81\x61";  // 乤
const std::string trail_A = "\xB0\x41";  // 癆
const std::string trail_z = "\x95\x7A";  // 晍
const std::string pair_8181 = "\x81\x81";  // a character whose second byte is itself a lead byte

// One pair that must hold in both directions. The name becomes the test's suffix, so it has to be
// unique within the table and made of letters, digits and underscores.
struct Conversion {
    const char* name;
    std::string gbk;
    QString unicode;
};

class GbkConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(GbkConversion, DecodesAndEncodesBackToTheSameBytes)
{
    const Conversion& c = GetParam();
    // QString's == treats null and empty as equal, so the "empty" row says nothing about which of
    // the two comes back; NullAndEmptyStayApart covers that for Text.
    EXPECT_EQ(platform::from_gbk(c.gbk), c.unicode);
    EXPECT_EQ(platform::to_gbk(c.unicode), c.gbk);
}

// Only input that survives a round trip belongs here; bytes that decode to U+FFFD cannot be
// encoded back and go into GbkUndecodable. The embedded NUL row passes the length 3 explicitly,
// because a std::string built from the bare literal would stop at the NUL and hold just "a".
INSTANTIATE_TEST_SUITE_P(
    Text, GbkConversion,
    ::testing::Values(Conversion{"empty", "", QString()}, Conversion{"ascii", "DEPT 01", QStringLiteral("DEPT 01")},
                      Conversion{"chinese", "\xB2\xA1\xC0\xFA\xD4\xC4\xB6\xC1", QStringLiteral(u"病历阅读")},
                      Conversion{"mixed", "1\xB4\xB2 \xD5\xC5\xC8\xFD;x", QStringLiteral(u"1床 张三;x")},
                      Conversion{"ideographic_space", "\xA1\xA1", QStringLiteral(u"\u3000")},
                      Conversion{"letter_trail_bytes", "\x81\x61\xB0\x41\x95\x7A", QStringLiteral(u"乤癆晍")},
                      Conversion{"euro_single_byte", "\x80", QStringLiteral(u"€")},
                      Conversion{"embedded_nul", std::string("a\0b", 3),
                                 QString(QStringLiteral(u"a")) + QChar(0) + QStringLiteral(u"b")}),
    [](const auto& info) { return std::string(info.param.name); });

struct Undecodable {
    const char* name;
    std::string gbk;
    QString unicode;
};

// Checked in one direction only, since the replacement character no longer tells which bytes it
// stood for.
class GbkUndecodable : public ::testing::TestWithParam<Undecodable> {};

TEST_P(GbkUndecodable, ReplacesTheBadBytesAndKeepsTheRest)
{
    EXPECT_EQ(platform::from_gbk(GetParam().gbk), GetParam().unicode);
}

// A lead byte without a valid second byte costs one U+FFFD and must not swallow what follows. In
// "a\x81 z" the blank cannot be a second byte, so it stays; in B2 7F C0 FA the 7F stays as a
// control character and C0 FA still decodes as 历, which shows that decoding picks up again at the
// right byte.
INSTANTIATE_TEST_SUITE_P(Text, GbkUndecodable,
                         ::testing::Values(Undecodable{"lead_byte_at_end", "\xB2\xA1\xB2", QStringLiteral(u"病\uFFFD")},
                                           Undecodable{"lone_lead_byte", "\xC0", QStringLiteral(u"\uFFFD")},
                                           Undecodable{"lead_before_blank", "a\x81 z", QStringLiteral(u"a\uFFFD z")},
                                           Undecodable{"lead_before_control", "\xB2\x7F\xC0\xFA",
                                                       QStringLiteral(u"\uFFFD\u007F历")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GbkEncoding, ACharacterGbkLacksBecomesAQuestionMarkAndTheRestSurvives)
{
    EXPECT_EQ(platform::to_gbk(QStringLiteral(u"病\u0E01历")), "\xB2\xA1?\xC0\xFA");  // Thai
    EXPECT_EQ(platform::to_gbk(QStringLiteral(u"病\U0001F600历")), "\xB2\xA1?\xC0\xFA");  // one '?' per character
    EXPECT_EQ(platform::to_gbk(QString(QStringLiteral(u"病")) + QChar(0xD83D)),
              "\xB2\xA1?");  // unpaired surrogate at the end
}

// The parameter is a char32_t because some of the code points lie above U+FFFF and do not fit in
// one QChar.
class GbkIgnorable : public ::testing::TestWithParam<char32_t> {};

// Code points the converter would drop unseen (soft hyphen, zero-width and direction marks,
// variation selectors, a tag) are unmappable characters like any other.
TEST_P(GbkIgnorable, BecomesAQuestionMarkInsteadOfVanishing)
{
    const char32_t c = GetParam();
    QString text = QStringLiteral(u"A");
    // Above U+FFFF the code point has to be split into two units, for example U+1D173 into D834
    // DD73.
    if (QChar::requiresSurrogates(c))
        text += QStringView(std::u16string{QChar::highSurrogate(c), QChar::lowSurrogate(c)});
    else
        text += QChar(static_cast<char16_t>(c));  // fromUcs4 would take U+FEFF for a byte-order mark
    text += QStringLiteral(u"病");
    // The neighbours on both sides show that exactly one '?' takes the character's place and that
    // nothing beside it is lost.
    EXPECT_EQ(platform::to_gbk(text), "A?\xB2\xA1");
}

// No name generator is given, so gtest names these cases by index, 0 to 16; a value inserted in
// the middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Text, GbkIgnorable,
                         ::testing::Values(U'\u00AD', U'\u034F', U'\u180E', U'\u200B', U'\u200F', U'\u202A', U'\u202E',
                                           U'\u2060', U'\u206F', U'\u3164', U'\uFE00', U'\uFE0F', U'\uFEFF', U'\uFFF0',
                                           U'\U0001D173', U'\U000E0001', U'\U000E0FFF'));

TEST(GbkEncoding, EachIgnorableCountsOnceAndItsNeighboursStay)
{
    // Three in a row must give three marks: a run is not merged into one.
    EXPECT_EQ(platform::to_gbk(QStringLiteral(u"\u200B\u200C\u200D")), "???");
    // Both characters exist in GBK, so a range check that is too wide would show here as a '?'.
    // The second byte of the first one is 0x5C, the backslash.
    EXPECT_EQ(platform::to_gbk(QStringLiteral(u"\u2010\u2030")), "\xA9\x5C\xA1\xEB");  // next to the range
    EXPECT_EQ(platform::to_gbk(QStringLiteral(u"x\U000E0020y")), "x?y");
}

TEST(GbkEncoding, TheConvertersKeepNoStateBetweenCalls)
{
    // B2 and A1 together are 病. If the decoder kept the lone lead byte, the next call would
    // complete it and return 病 instead of a second U+FFFD.
    EXPECT_EQ(platform::from_gbk("\xB2"), QStringLiteral(u"\uFFFD"));
    EXPECT_EQ(platform::from_gbk("\xA1"), QStringLiteral(u"\uFFFD"));
    EXPECT_EQ(platform::from_gbk(bing_li), QStringLiteral(u"病历"));
    // The same check for encoding: D83D and DE00 form one emoji when joined, so a remembered first
    // half would change the second result.
    EXPECT_EQ(platform::to_gbk(QString(QChar(0xD83D))), "?");
    EXPECT_EQ(platform::to_gbk(QString(QChar(0xDE00))), "?");
}

// A value that selects something converts exactly or not at all.
TEST(GbkEncoding, ExactlyOrNotAtAll)
{
    const struct {
        QString text;
        std::optional<std::string> gbk;
    } cases[] = {
        {QStringLiteral(u"病历"), bing_li},
        {QStringLiteral(u"X?1"), std::string("X?1")},  // a '?' of its own is carried
        {QStringLiteral(u""), std::string()},
        {QStringLiteral(u"X\U000200001"), std::nullopt},  // 𠀀 is not in GBK: X?1 would be another id
        {QStringLiteral(u"X\u0E011"), std::nullopt},
        {QStringLiteral(u"X\u200B1"), std::nullopt},  // an ignorable would vanish or become '?'
        {QStringLiteral(u"X\u202E1"), std::nullopt},
        {QString(QChar(0xD83D)), std::nullopt},  // unpaired surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::to_gbk_exact(c.text), c.gbk) << c.text.toStdString();
}

// Numbers from a row as whole numbers of a width: refused rather than wrapped, rounded or cut.
TEST(WholeNumber, OnlyWhatTheWidthHoldsExactly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each value is tried at two widths, because a number such as 32768 is too large for short and
    // still exact as long long. The literal 9223372036854775807.0 has no exact double and rounds
    // up to 2^63, one past the largest long long, whereas -2^63 is exact and is the smallest one.
    // -0.5 is refused although cutting it would give a harmless-looking 0.
    const struct {
        double value;
        std::optional<short> as_short;
        std::optional<long long> as_long_long;
    } cases[] = {
        {3, 3, 3},
        {-1, -1, -1},
        {0, 0, 0},
        {-0.0, 0, 0},
        {32767, 32767, 32767},
        {-32768, -32768, -32768},
        {32768, std::nullopt, 32768},
        {-32769, std::nullopt, -32769},
        {70000, std::nullopt, 70000},  // would wrap to 4464
        {40000, std::nullopt, 40000},  // would wrap to -25536
        {3.5, std::nullopt, std::nullopt},  // would be cut to 3
        {-0.5, std::nullopt, std::nullopt},
        {9007199254740992.0, std::nullopt, 9007199254740992LL},
        {9223372036854775807.0, std::nullopt, std::nullopt},  // is 2^63
        {-9223372036854775808.0, std::nullopt, std::numeric_limits<long long>::min()},
        {1e300, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt},
        {inf, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::whole_number<short>(c.value), c.as_short) << c.value;
        EXPECT_EQ(platform::whole_number<long long>(c.value), c.as_long_long) << c.value;
    }
    // An absent number stays absent instead of turning into 0.
    EXPECT_EQ(platform::whole_number<short>(std::optional<double>()), std::nullopt);
    // The edges of a 32-bit unsigned: -1 must not wrap to 4294967295, which is itself the largest
    // value accepted, and 2^32 is the first one refused above it.
    EXPECT_EQ(platform::whole_number<unsigned>(-1.0), std::nullopt);
    EXPECT_EQ(platform::whole_number<unsigned>(4294967295.0), 4294967295U);
    EXPECT_EQ(platform::whole_number<unsigned>(4294967296.0), std::nullopt);
}

TEST(GbkText, NullAndEmptyStayApart)
{
    EXPECT_TRUE(platform::to_qstring(Text::null()).isNull());
    // The default constructors differ: Text() is empty but not null, while QString() is null.
    // Converting in either direction has to keep that distinction.
    EXPECT_FALSE(platform::to_qstring(Text()).isNull());
    EXPECT_TRUE(platform::to_qstring(Text()).isEmpty());
    EXPECT_TRUE(platform::to_text(QString()).is_null());
    EXPECT_TRUE(platform::to_text(QStringLiteral("")).is_empty());
    EXPECT_EQ(platform::to_text(QStringLiteral(u"病历")), Text(bing_li));
    EXPECT_EQ(platform::to_qstring(Text(bing_li)), QStringLiteral(u"病历"));
}

// Byte helpers. "x病历y" is 6 bytes: x=1, 病=2-3, 历=4-5, y=6.
const Text sample("x\xB2\xA1\xC0\xFAy");

// The helper call is made while the parameter table is being built, so result already holds its
// answer when the test body runs and the body only compares. A helper that crashes would therefore
// stop the program before these tests start.
struct Slice {
    const char* name;
    Text result;
    Text expected;
};

class ByteHelper : public ::testing::TestWithParam<Slice> {};

TEST_P(ByteHelper, CountsBytesFromOne)
{
    EXPECT_EQ(GetParam().result, GetParam().expected);
}

// Positions and counts are in bytes, so a cut may fall inside a character: left(sample, 2) keeps x
// and the first half of 病. Counts past the end are clipped, and a start of 0 acts as 1 with the
// full count kept. Trimming removes only the ASCII blank, not the tab or the ideographic space A1
// A1. Case mapping has to pair bytes from the left: in 81 81 61 the first two form a character and
// 61 is a plain letter, which looking back one byte would mistake for a second byte.
INSTANTIATE_TEST_SUITE_P(
    Text, ByteHelper,
    ::testing::Values(
        Slice{"left_3", platform::left(sample, 3), Text("x\xB2\xA1")},
        Slice{"left_2_splits_a_character", platform::left(sample, 2), Text("x\xB2")},
        Slice{"left_past_end", platform::left(sample, 99), sample},
        Slice{"left_negative", platform::left(sample, -1), Text()},
        Slice{"right_3", platform::right(sample, 3), Text("\xC0\xFAy")},
        Slice{"right_past_end", platform::right(sample, 99), sample},
        Slice{"right_0", platform::right(sample, 0), Text()},
        Slice{"last_byte", platform::right(Text("C:\\mr\\"), 1), Text("\\")},
        Slice{"mid_2_2", platform::mid(sample, 2, 2), Text(bing_li.substr(0, 2))},
        Slice{"mid_to_end", platform::mid(sample, 4), Text("\xC0\xFAy")},
        Slice{"mid_count_past_end", platform::mid(sample, 6, 10), Text("y")},
        Slice{"mid_start_past_end", platform::mid(sample, 7, 1), Text()},
        Slice{"mid_start_below_one", platform::mid(sample, 0, 2), Text("x\xB2")},
        Slice{"mid_zero_count", platform::mid(sample, 2, 0), Text()},
        Slice{"trim_spaces_only", platform::trim(Text("  \t\xB2\xA1\xA1\xA1 ")), Text("\t\xB2\xA1\xA1\xA1")},
        Slice{"trim_all_blank", platform::trim(Text("   ")), Text()},
        Slice{"ltrim", platform::ltrim(Text("  a b  ")), Text("a b  ")},
        Slice{"rtrim", platform::rtrim(Text("  a b  ")), Text("  a b")},
        Slice{"concatenation", Text("x") + Text(bing_li), Text("x" + bing_li)},
        // Case mapping steps over double-byte characters whole, even when their second byte is a letter.
        Slice{"upper_ascii", platform::upper(Text("o73 Oracle")), Text("O73 ORACLE")},
        Slice{"upper_keeps_trail_a", platform::upper(Text("a" + trail_a + "b")), Text("A" + trail_a + "B")},
        Slice{"upper_keeps_trail_z", platform::upper(Text(trail_z + "z")), Text(trail_z + "Z")},
        Slice{"upper_after_lead_lead", platform::upper(Text(pair_8181 + "a")), Text(pair_8181 + "A")},
        Slice{"lower_keeps_trail_A", platform::lower(Text(trail_A + "X" + trail_A)), Text(trail_A + "x" + trail_A)},
        Slice{"lower_ascii", platform::lower(Text("ODBC")), Text("odbc")},
        Slice{"lower_lone_lead_at_end", platform::lower(Text("A\xB2")), Text("a\xB2")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteHelpers, PositionOfASubstring)
{
    EXPECT_EQ(platform::pos(sample, Text("\xC0\xFA")), 4);
    EXPECT_EQ(platform::pos(sample, Text("y")), 6);
    // The semicolons are at 2 and 4. The start position is itself searched, so 3 and 4 both find
    // the one at 4, and 5 finds nothing.
    EXPECT_EQ(platform::pos(Text("a;b;c"), Text(";"), 3), 4);
    EXPECT_EQ(platform::pos(Text("a;b;c"), Text(";"), 4), 4);
    EXPECT_EQ(platform::pos(Text("a;b;c"), Text(";"), 5), 0);
    // A start below 1 searches from the beginning.
    EXPECT_EQ(platform::pos(Text("a;b;c"), Text(";"), 0), 2);
    EXPECT_EQ(platform::pos(sample, Text("z")), 0);
    // An empty search text counts as not found, unlike std::string::find, which would report a
    // match at the start.
    EXPECT_EQ(platform::pos(sample, Text()), 0);
    EXPECT_EQ(platform::pos(sample, Text("x"), 99), 0);
}

TEST(ByteHelpers, NullStaysNull)
{
    const Text null = Text::null();
    EXPECT_TRUE((null + Text("a")).is_null());
    EXPECT_TRUE((Text("a") + null).is_null());
    Text grown("a");
    // Appending null wipes out what was there, just as + does, so one null part makes the whole
    // text null.
    grown += null;
    EXPECT_TRUE(grown.is_null());
    // bytes() of a null text is an empty string, so only is_null() tells the two apart.
    EXPECT_EQ(grown.bytes(), "");
    for (const Text& t :
         {platform::left(null, 1), platform::right(null, 1), platform::mid(null, 1, 1), platform::trim(null),
          platform::ltrim(null), platform::rtrim(null), platform::upper(null), platform::lower(null)})
        EXPECT_TRUE(t.is_null());
    // A position has no null of its own, so a null on either side gives 0, the same as not found.
    EXPECT_EQ(platform::pos(null, Text("a")), 0);
    EXPECT_EQ(platform::pos(Text("a"), null), 0);
    EXPECT_FALSE(platform::left(Text(), 1).is_null());
    EXPECT_NE(Text::null(), Text());
}

}  // namespace
