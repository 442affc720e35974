// The patient's sub-directory and the trailing backslash of a folder: pure byte rules.
#include "recordpath/carried_patient_id.h"
#include "recordpath/gf_gen_mr_path.h"
#include "recordpath/trailing_backslash.h"

#include <gtest/gtest.h>

using platform::Text;

namespace {

std::string shown(const Text& t)
{
    return t.is_null() ? std::string("(NULL)") : "'" + t.bytes() + "'";
}

}  // namespace

TEST(gf_gen_mr_path, bucket_then_stem_padded_to_eight)
{
    const struct {
        Text patient_id;
        Text expected;
    } cases[] = {
        {Text("12345678"), Text("78\\00123456\\")},
        {Text("ABCDEFGHIJ"), Text("IJ\\ABCDEFGH\\")},
        {Text("ABCDEFGHIJKL"), Text("KL\\ABCDEFGHIJ\\")},  // a long stem is never cut
        {Text("123"), Text("23\\00000001\\")},
        {Text("42"), Text("42\\00000000\\")},
        {Text("5"), Text("05\\00000000\\")},  // one byte: bucket padded, stem all zeros
        {Text(""), Text("\\00000000\\")},  // empty: begins with the separator
        {Text("\xD5\xC5"), Text("\xD5\xC5\\00000000\\")},  // one GBK character is two bytes
        {Text("A\xD5\xC5"), Text("\xD5\xC5\\0000000A\\")},
        {Text("1234567\xD5\xC5"), Text("\xD5\xC5\\01234567\\")},
        {Text::null(), Text::null()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gf_gen_mr_path(c.patient_id), c.expected)
            << shown(c.patient_id) << " gave " << shown(gf_gen_mr_path(c.patient_id));
}

TEST(with_trailing_backslash, the_last_byte_decides)
{
    const struct {
        Text folder;
        Text expected;
    } cases[] = {
        {Text("D:\\MRDATA"), Text("D:\\MRDATA\\")},
        {Text("D:\\MRDATA\\"), Text("D:\\MRDATA\\")},
        {Text("D:/MRDATA/"), Text("D:/MRDATA/\\")},  // a slash is no separator here
        {Text(""), Text("\\")},
        {Text("\\"), Text("\\")},
        {Text("D:\\\x81\x5C"), Text("D:\\\x81\x5C")},  // a GBK character whose second byte is 0x5C
        {Text("D:\\\xD5\xC5"), Text("D:\\\xD5\xC5\\")},
        {Text::null(), Text::null()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordpath::with_trailing_backslash(c.folder), c.expected) << shown(c.folder);
}

// An id reaches the database and the record path exactly as the database gave it, or not at all.
TEST(carried_patient_id, exactly_or_not_at_all)
{
    const struct {
        QString id;
        std::optional<Text> carried;
    } cases[] = {
        {QStringLiteral(u"12345678"), Text("12345678")},
        {QStringLiteral(u"X?1"), Text("X?1")},
        {QStringLiteral(u"病历01"), Text("\xB2\xA1\xC0\xFA"
                                         "01")},
        {QStringLiteral(u" 42 "), Text(" 42 ")},  // blanks are the database's own
        {QString(), Text::null()},  // an empty bed's absent id stays absent
        {QStringLiteral(u""), Text("")},
        {QStringLiteral(u"X\U000200001"), std::nullopt},  // GBK lacks 𠀀: X?1 is another patient
        {QStringLiteral(u"X\u202E1"), std::nullopt},
        {QStringLiteral(u"12\\345678"), std::nullopt},  // a separator inside the id
        {QStringLiteral(u"12/345678"), std::nullopt},
        {QString::fromUtf16(u"1234\0"
                            "5678",
                            9),
         std::nullopt},  // a NUL would end the name there
        {QStringLiteral(u"1234\t5678"), std::nullopt},
        {QStringLiteral(u"1234\u007F"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordpath::carried_patient_id(c.id), c.carried) << c.id.toStdString();
}
