// The database error report, its re-flow for printing and the masking of passwords in DBParm.
#include "dberror/dbparm_mask.h"
#include "dberror/f_block_text.h"
#include "dberror/f_boolean_to_string.h"
#include "dberror/f_db_error.h"
#include "platform/core/gbk_literal.h"
#include "tests/support/text_print.h"

#include <gtest/gtest.h>

using platform::Text;

namespace {

// Joins the parts with CRLF between them and none after the last, so an empty part becomes an
// empty line: {"first", "", "second"} gives "first\r\n\r\nsecond".
std::string lines(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string& part : parts) {
        // Compares addresses, not text: a part equal to the first one, such as a second empty
        // string, still gets its separator.
        if (&part != parts.begin())
            out += "\r\n";
        out += part;
    }
    return out;
}

// Each test gets a fresh transaction, so a test may overwrite fields without affecting the others.
// Database and user ID are left unset because the expected reports show those labels with nothing
// after them.
struct failed_login : ::testing::Test {
    platform::Transaction t;
    void SetUp() override
    {
        t.SQLCode = -1;
        t.SQLDBCode = 1017;
        t.DBMS = "odbc";
        t.ServerName = "srv";
        // One password sits inside this string and another in LogPass. The report must mask the
        // first in place and leave the second out altogether.
        t.DBParm = "ConnectString='DSN=x;PWD=secret'";
        t.LogID = "scott";
        t.LogPass = "tiger";
        // The lengths matter to the re-flow test: the 25-byte label, 30 A's, a blank and BBBB make
        // exactly 60 bytes, so the next blank is byte 61 and the C's move to a new line.
        t.SQLErrText = Text(std::string(30, 'A') + " BBBB " + std::string(10, 'C'));
    }
};

}  // namespace

TEST_F(failed_login, report_is_byte_for_byte_and_never_holds_a_password)
{
    // Compared as GBK bytes, so label padding, CRLFs and the final line break all count.
    const std::string expected = platform::gbk_text(u"用户登录").bytes() +
                                 "\r\n\r\n"
                                 "Transaction Error Code : -1\r\n"
                                 "Database Error Code    : 1017\r\n"
                                 "-----------------------------------------\r\n\r\n"
                                 "DBMS                   : odbc\r\n"
                                 "Database               : \r\n"
                                 "User ID                : \r\n"
                                 "DBParm                 : ConnectString='DSN=x;PWD=******'\r\n"
                                 "Login ID               : scott\r\n"
                                 "ServerName             : srv\r\n"
                                 "AutoCommit             : False\r\n"
                                 "Database Error Message : " +
                                 std::string(30, 'A') + " BBBB " + std::string(10, 'C') + "\r\n";
    const std::string report = f_db_error_report(t, platform::gbk_text(u"用户登录"));
    EXPECT_EQ(report, expected);
    // Separate from the full comparison, so a leaked password is still reported if the expected
    // text is ever changed to contain it.
    EXPECT_EQ(report.find("secret"), std::string::npos);
    EXPECT_EQ(report.find("tiger"), std::string::npos);
}

TEST_F(failed_login, report_renders_codes_and_flags)
{
    t.SQLCode = 100;
    t.SQLDBCode = -12541;
    t.AutoCommit = true;
    const std::string report = f_db_error_report(t, Text());
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // report is free to differ.
    EXPECT_EQ(report.rfind("\r\n\r\nTransaction Error Code : 100\r\nDatabase Error Code    : -12541\r\n", 0), 0u)
        << "an empty message makes the report begin with two empty lines";
    EXPECT_NE(report.find("AutoCommit             : True\r\n"), std::string::npos);
}

TEST(f_boolean_to_string, renders_true_false_and_absent)
{
    EXPECT_EQ(f_boolean_to_string(true), Text("True"));
    EXPECT_EQ(f_boolean_to_string(false), Text("False"));
    // An absent flag reads the same as false, so the text alone cannot tell the two apart.
    EXPECT_EQ(f_boolean_to_string(std::nullopt), Text("False"));
}

TEST(mask_dbparm_passwords, masks_every_password_value_and_keeps_the_rest)
{
    // The cases fix where a value ends: at a semicolon, at the closing quote (a comma inside
    // belongs to it), or at the end of an unclosed string. In a braced value a semicolon and a
    // doubled }} are still part of the password. Keywords match in either case but only as whole
    // words, so DBPWD and PWDX keep their values. The mask is six asterisks even for the two-byte
    // "s3", which hides the length.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"ConnectString='DSN=x;UID=a;PWD=secret'", "ConnectString='DSN=x;UID=a;PWD=******'"},
        {"ConnectString='DRIVER={PostgreSQL};pwd = s3;port=5432'",
         "ConnectString='DRIVER={PostgreSQL};pwd = ******;port=5432'"},
        {"ConnectString='DSN=x;Password=a,b',Timeout=30", "ConnectString='DSN=x;Password=******',Timeout=30"},
        {"ConnectString=\"PWD={se;c}}ret};DSN=y\"", "ConnectString=\"PWD=******;DSN=y\""},
        {"ConnectString='PWD=secret", "ConnectString='PWD=******"},
        {"Owner='owner',Quoting='No'", "Owner='owner',Quoting='No'"},
        {"ConnectString='DSN=x;DBPWD=keep;PWDX=keep'", "ConnectString='DSN=x;DBPWD=keep;PWDX=keep'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mask_dbparm_passwords(c.in), c.out) << c.in;
}

// The limit counts bytes, and a blank used as the break is dropped. A run without a break byte
// stays whole even when it exceeds the limit.
TEST(f_block_text, reflows_at_break_bytes_only)
{
    const std::string a54(54, 'a');
    const std::string b15(15, 'b');
    const std::string c60(60, 'c');
    const std::string x100(100, 'x');
    // Eleven characters are 22 bytes in GBK. Two copies and a blank take 45 bytes, and a third
    // would reach 68, so the cut falls on the second blank.
    const std::string gbk = platform::gbk_text(u"数据库错误信息很长很长").bytes();
    const struct {
        std::string in;
        std::string out;
        const char* what;
    } cases[] = {
        {"", "", "empty"},
        {std::string(60, 'z'), std::string(60, 'z'), "60 bytes unchanged"},
        {a54 + "a " + std::string(14, 'b'), lines({a54 + "a", std::string(14, 'b')}), "space at 56"},
        {a54 + " " + b15, lines({a54, b15}), "70 bytes, space at 55"},
        {c60 + " tail", lines({c60, "tail"}), "byte 61 a space"},
        {x100, x100, "no break byte: one line"},
        {"\r\n\r\nfirst\r\n\r\nsecond", lines({"first", "", "second"}), "leading empty lines go, later ones stay"},
        {"one\r\ntwo", lines({"one", "two"}), "existing breaks stay"},
        {gbk + " " + gbk + " " + gbk, lines({gbk + " " + gbk, gbk}), "double-byte text is cut only at a blank"},
        {std::string(59, 'q') + "\r\n" + std::string(10, 'r'),
         lines({std::string(59, 'q') + "\r", std::string(10, 'r')}), "scan stopping on the LF keeps the CR"},
        {std::string(60, 'q') + "\r\n" + std::string(10, 'r'),
         lines({std::string(60, 'q'), std::string("\n").append(10, 'r')}),
         "a CR at byte 61 is the break byte; its LF begins the next line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f_block_text(c.in, 60), c.out) << c.what;
}

// Runs the real report through the re-flow, so changing a label's width or a fixture value can
// move the breaks expected here.
TEST_F(failed_login, reflowed_report_keeps_every_line)
{
    const std::string report = f_db_error_report(t, platform::gbk_text(u"用户登录"));
    // Two parts end in their own CR, so the joined text has "\r\r\n" there. The report's final
    // CRLF has no counterpart: the re-flowed text ends with the last C.
    const std::string expected = lines({
        platform::gbk_text(u"用户登录").bytes(),
        "",
        "Transaction Error Code : -1",
        "Database Error Code    : 1017\r",
        "-----------------------------------------",
        "",
        "DBMS                   : odbc",
        "Database               : ",
        "User ID                : ",
        "DBParm                 : ConnectString='DSN=x;PWD=******'\r",  // 58 bytes: the scan stops on its LF
        "Login ID               : scott",
        "ServerName             : srv",
        "AutoCommit             : False",
        "Database Error Message : " + std::string(30, 'A') + " BBBB",
        std::string(10, 'C'),
    });
    EXPECT_EQ(f_block_text(report, 60), expected);
}
