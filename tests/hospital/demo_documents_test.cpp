// The demo hospital's record documents: RTF that any word processor reads whatever its code page
// (Chinese as Unicode escapes), naming the hospital, the patient and the topic.
#include "hospital/documents/record_document.h"
#include "hospital/documents/rtf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DemoDocuments, TextIsEscapedForRtf)
{
    struct Case {
        const char* utf8;
        const char* rtf;
    };
    for (const Case c : {Case{"plain text 123", "plain text 123"}, Case{"a\\b{c}", "a\\\\b\\{c\\}"},
                         Case{"张伟", "\\u24352?\\u20255?"},
                         // Above 0x7fff RTF wants the code as a negative 16-bit number.
                         Case{"姓名：", "\\u22995?\\u21517?\\u-230?"}, Case{"一\n二", "\\u19968?\\par\n\\u20108?"},
                         Case{"tab\there", "tab\\tab here"}, Case{"", ""}}) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(documents::rtf_text(QString::fromUtf8(c.utf8)), c.rtf);
    }
}

documents::RecordFacts zhang_wei()
{
    documents::RecordFacts f;
    f.hospital = QStringLiteral("市第一人民医院");
    f.department = QStringLiteral("心血管内科");
    f.patient_id = QStringLiteral("12345678");
    f.visit_id = 3;
    f.file_no = 1;
    f.topic = QStringLiteral("入院记录");
    f.name = QStringLiteral("张伟");
    f.sex = QStringLiteral("男");
    f.diagnosis = QStringLiteral("冠状动脉粥样硬化性心脏病");
    f.doctor = QStringLiteral("王建国");
    f.written = QStringLiteral("2026-12-13 12:00:00");
    return f;
}

TEST(DemoDocuments, ADocumentNamesItsPatientAndTopic)
{
    const std::string rtf = documents::record_document_rtf(zhang_wei());
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg936", 0), 0u) << rtf.substr(0, 40);
    EXPECT_EQ(rtf.substr(rtf.size() - 2), "}\n");
    for (const char* part :
         {"\\u24352?\\u20255?",  // 张伟
          "\\u20837?\\u-27038?\\u-29776?\\u24405?",  // 入院记录
          "12345678", "\\u24066?\\u31532?\\u19968?\\u20154?\\u27665?\\u21307?\\u-27038?"})  // 市第一人民医院
        EXPECT_NE(rtf.find(part), std::string::npos) << part;
    // Plain ASCII: nothing depends on the reader's code page.
    for (unsigned char c : rtf)
        ASSERT_LT(c, 0x80);
    // The same facts, the same bytes.
    EXPECT_EQ(documents::record_document_rtf(zhang_wei()), rtf);
}

TEST(DemoDocuments, TheBodyFollowsTheTopic)
{
    documents::RecordFacts f = zhang_wei();
    f.topic = QStringLiteral("手术记录");
    const std::string surgery = documents::record_document_rtf(f);
    f.topic = QStringLiteral("病程记录");
    const std::string progress = documents::record_document_rtf(f);
    // 手术经过 only in the operation's record, 今日查房 only in the progress note.
    EXPECT_NE(surgery.find("\\u25163?\\u26415?\\u32463?\\u-28729?"), std::string::npos);
    EXPECT_EQ(progress.find("\\u25163?\\u26415?\\u32463?\\u-28729?"), std::string::npos);
    EXPECT_NE(progress.find("\\u20170?\\u26085?\\u26597?\\u25151?"), std::string::npos);
}

TEST(DemoDocuments, MissingFactsShowADash)
{
    documents::RecordFacts f;
    f.patient_id = QStringLiteral("P0000004");
    f.topic = QStringLiteral("入院记录");
    const std::string rtf = documents::record_document_rtf(f);
    EXPECT_NE(rtf.find("\\u22995?\\u21517?\\u-230?\\u8212?"), std::string::npos);  // 姓名：—
}

}  // namespace
