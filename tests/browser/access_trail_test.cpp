// The access trail's lines, read back from a sink of the test's own.
#include "browser/access_trail.h"
#include "tests/support/lines_sink.h"
#include "tests/support/test_database.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <vector>

using platform::Text;

namespace {

using browser_test::lines_sink;

// A fixed offset of 8 × 3600 seconds gives +08:00 in the expected lines whatever time zone the
// machine is set to.
const QDateTime morning(QDate(2026, 12, 23), QTime(8, 15, 2), QTimeZone(8 * 3600));

// Values are percent-encoded where they could break the line's form: a space becomes %20, a line
// feed %0A and a quote %22. The percent sign itself becomes %25, so an encoded value cannot be
// confused with a literal one. Backslashes and Chinese characters stay readable.
TEST(access_trail_line, names_the_read_field_by_field)
{
    struct Case {
        const char* what;
        access_trail_read read;
        const char* line;
    } const cases[] = {
        {"a read that worked",
         {morning, "WARD12-PC", Text("DOCTOR1"), Text("12345678"), 3, 2, Text("D:\\MRDATA\\78\\12345678\\2.doc"), 0},
         "read time=2026-12-23T08:15:02+08:00 workstation=WARD12-PC user=DOCTOR1 patient=12345678 visit=3 file=2 "
         "remote=D:\\MRDATA\\78\\12345678\\2.doc result=0"},
        {"a refused read",
         {morning, "ws", Text("NURSE1"), Text("42"), 1, 7, Text("D:\\MRDATA\\\\42\\7.doc"), -2},
         "read time=2026-12-23T08:15:02+08:00 workstation=ws user=NURSE1 patient=42 visit=1 file=7 "
         "remote=D:\\MRDATA\\\\42\\7.doc result=-2"},
        {"nothing current yet: absent and empty values stay empty",
         {morning, "ws", Text("DOCTOR1"), Text::null(), 0, 0, Text(), -3},
         "read time=2026-12-23T08:15:02+08:00 workstation=ws user=DOCTOR1 patient= visit=0 file=0 remote= result=-3"},
        {"GBK names arrive as UTF-8",
         {morning, "ws", Text("DOCTOR1"), Text("1"), 1, 1, test_db::gbk("D:\\病历\\1.doc"), 0},
         "read time=2026-12-23T08:15:02+08:00 workstation=ws user=DOCTOR1 patient=1 visit=1 file=1 "
         "remote=D:\\病历\\1.doc result=0"},
        {"spaces, quotes, percent signs and line ends cannot forge fields or lines",
         {morning, "ward 12", Text("A B"), Text("1\nread user=X"), 1, 1, Text("\"100%\"\r\t"), 0},
         "read time=2026-12-23T08:15:02+08:00 workstation=ward%2012 user=A%20B patient=1%0Aread%20user=X visit=1 "
         "file=1 remote=%22100%25%22%0D%09 result=0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(access_trail_line(c.read), c.line) << c.what;
}

// document() sets the patient, visit and file that later read() calls report, until the next
// document() replaces them. Two reads after one document() therefore name the same file.
TEST(access_trail, each_read_names_the_document_its_row_change_worked_out)
{
    // Declared before the trail, so it outlives the sink that fills it.
    std::vector<std::string> lines;
    access_trail trail(std::make_unique<lines_sink>(lines));
    // The read before any document was current.
    trail.read(Text("DOCTOR1"), Text(), -3);
    trail.document(Text("12345678"), 3, 2);
    trail.read(Text("DOCTOR1"), Text("D:\\MRDATA\\78\\12345678\\2.doc"), 0);
    trail.read(Text("DOCTOR1"), Text("D:\\MRDATA\\78\\12345678\\2.doc"), -2);
    trail.document(Text("42"), 1, 1);
    trail.read(Text("DOCTOR1"), Text("D:\\MRDATA\\42\\1.doc"), 0);

    // Has to stop the test on a mismatch: the loop below runs over lines.size() and would index
    // past the four tails if there were more lines.
    ASSERT_EQ(lines.size(), 4u);
    const char* const tails[] = {
        " user=DOCTOR1 patient= visit=0 file=0 remote= result=-3",
        " user=DOCTOR1 patient=12345678 visit=3 file=2 remote=D:\\MRDATA\\78\\12345678\\2.doc result=0",
        " user=DOCTOR1 patient=12345678 visit=3 file=2 remote=D:\\MRDATA\\78\\12345678\\2.doc result=-2",
        " user=DOCTOR1 patient=42 visit=1 file=1 remote=D:\\MRDATA\\42\\1.doc result=0",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The time and the workstation come from the running machine here, so only the start of
        // the line and the part from the user onwards are compared.
        EXPECT_TRUE(lines[i].starts_with("read time=")) << lines[i];
        EXPECT_TRUE(lines[i].ends_with(tails[i])) << lines[i];
    }
}

}  // namespace
