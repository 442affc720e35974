// Delimited word extraction, and the decisions on database interface identifiers.
#include "login/db_profile.h"
#include "login/f_destr.h"
#include "platform/core/gbk_literal.h"

#include <gtest/gtest.h>

TEST(f_destr, finds_the_next_word)
{
    const std::string gbk = platform::gbk_text(u"数据库 系统").bytes();  // 6 bytes, blank, 4 bytes
    // Positions count bytes from 1, not characters. In the GBK text the blank is byte 7, so a
    // search from 7 skips it and finds the second word at 8, 4 bytes long. Without a word the
    // length is 0, but the position differs: 0 when the start lies past the end, and 6, one past
    // the last byte, when "ab   " has only blanks left from 3.
    const struct {
        std::string str;
        short start;
        char delimiter;
        std::string word;
        short atpos, wordlen;
    } cases[] = {
        {"ab cd", 1, ' ', "ab", 1, 2},
        {"ab cd", 3, ' ', "cd", 4, 2},
        {"  abc def", 1, ' ', "abc", 3, 3},
        {"abcdef", 3, ' ', "cdef", 3, 4},
        {"", 1, ' ', "", 0, 0},
        {"ab", 3, ' ', "", 0, 0},
        {"ab   ", 3, ' ', "", 6, 0},
        {"odbc PostgreSQL test", 1, ' ', "odbc", 1, 4},
        {gbk, 1, ' ', platform::gbk_text(u"数据库").bytes(), 1, 6},
        {gbk, 7, ' ', platform::gbk_text(u"系统").bytes(), 8, 4},
        {"a,b", 1, ',', "a", 1, 1},
    };
    for (const auto& c : cases) {
        // No case expects -7, so an output that f_destr failed to set would show.
        short atpos = -7;
        short wordlen = -7;
        EXPECT_EQ(f_destr(c.str, c.start, c.delimiter, atpos, wordlen), c.word) << c.str << " from " << c.start;
        EXPECT_EQ(atpos, c.atpos) << c.str << " from " << c.start;
        EXPECT_EQ(wordlen, c.wordlen) << c.str << " from " << c.start;
    }
}

TEST(dbms_identifiers, groups)
{
    for (const char* a : {"sybase", "mdidb2", "oracle", "or7", "o71", "o72", "o73", "xdb"})
        EXPECT_EQ(dbms_group_of(a), dbms_group::shows_log_id) << a;
    for (const char* b : {"gupta", "odbc", "hpallbase", "informix"})
        EXPECT_EQ(dbms_group_of(b), dbms_group::shows_user_id) << b;
    // The match is exact: no lowering, trimming or prefix match happens here, so load_db_profile
    // has to prepare the identifier first.
    for (const char* none : {"", "ODBC", "o74", "oracle8", "odbc "})
        EXPECT_EQ(dbms_group_of(none), dbms_group::none) << none;
}

TEST(dbms_identifiers, wrong_password_message_only_for_oracle_code_1017)
{
    // Sharing a group with oracle is not enough: sybase and xdb also show the log id, yet their
    // code 1017 means nothing special.
    const struct {
        const char* dbms;
        long code;
        bool wrong_password;
    } cases[] = {
        {"oracle", 1017, true},  {"or7", 1017, true},     {"o71", 1017, true},       {"o72", 1017, true},
        {"o73", 1017, true},     {"oracle", 1018, false}, {"oracle", -1, false},     {"odbc", 1017, false},
        {"sybase", 1017, false}, {"xdb", 1017, false},    {"informix", 1017, false}, {"", 1017, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_wrong_password(c.dbms, c.code), c.wrong_password) << c.dbms << " " << c.code;
}
