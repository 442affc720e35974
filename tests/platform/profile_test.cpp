/*
 * Checks how a single value is read from an ini-style profile file and how that file is found.
 * Each test writes its own files below a temporary folder, then asks profile_string for a value or
 * find_profile_file for a path. A table of small files covers the parsing rules; the tests after
 * it cover missing files, null arguments and the order of the search. That search depends on the
 * working directory and PATH, which belong to the whole process, so the fixture saves them before
 * a test and puts them back afterwards.
 */
#include "platform/core/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::Text;

// A private folder for the profile files; the working directory and PATH are restored afterwards.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and root_ can be
        // taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "profile_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        saved_cwd_ = fs::current_path();
        // An unset PATH leaves the optional empty, so that TearDown can tell it from a PATH that
        // is set but empty.
        if (const char* path = std::getenv("PATH"))
            saved_path_ = path;
    }

    void TearDown() override
    {
        // Leaves the temporary folder before it is removed; tests make a folder inside it the
        // working directory.
        fs::current_path(saved_cwd_);
        if (saved_path_)
            setenv("PATH", saved_path_->c_str(), 1);
        else
            unsetenv("PATH");
        fs::remove_all(root_);
    }

    // Writes a file below root_, creating its parent folders, and returns its full path. An
    // existing file is overwritten.
    fs::path write(const fs::path& relative, const std::string& content)
    {
        const fs::path file = root_ / relative;
        fs::create_directories(file.parent_path());
        // Binary mode keeps line ends and GBK bytes exactly as the test gives them. The stream is
        // a temporary, so the file is flushed and closed by the end of this statement, before
        // anything reads it.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    fs::path folder(const fs::path& relative)
    {
        fs::create_directories(root_ / relative);
        return root_ / relative;
    }

    fs::path root_;
    fs::path saved_cwd_;
    std::optional<std::string> saved_path_;
};

// One row of the table: a file's content, the section and key to ask for, and the bytes expected
// back. An expected "<default>" means that the key must not be found.
struct Lookup {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
};

// WithParamInterface rather than TestWithParam, because ProfileFiles already brings the
// ::testing::Test base and a second one would be ambiguous.
class ProfileReader : public ProfileFiles, public ::testing::WithParamInterface<Lookup> {};

TEST_P(ProfileReader, FindsTheValue)
{
    const Lookup& c = GetParam();
    const fs::path file = write("quorlin.ini", c.content);
    // No file in the table contains this default, so a value that was found, even an empty one,
    // cannot be mistaken for a missing key.
    const Text value = platform::profile_string(Text(file.string()), Text(c.section), Text(c.key), Text("<default>"));
    EXPECT_FALSE(value.is_null());
    EXPECT_EQ(value.bytes(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileReader,
    ::testing::Values(
        Lookup{"crlf", "[DataBase]\r\nservername=ORCL\r\ndbms=O73\r\n", "DataBase", "dbms", "O73"},
        Lookup{"lf_and_no_final_line_end", "[DataBase]\nservername=ORCL\ndbms=O73", "DataBase", "dbms", "O73"},
        Lookup{"names_ignore_letter_case", "[database]\nServerName=ORCL\n", "DataBase", "SERVERNAME", "ORCL"},
        Lookup{"value_byte_for_byte",
               "[DataBase]\ndbparm=ConnectString='DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=5432',\"x\",y=z\n",
               "DataBase", "dbparm",
               "ConnectString='DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=5432',\"x\",y=z"},
        Lookup{"quoted_value_keeps_quotes", "[DataBase]\nlogid=\"sa\"\n", "DataBase", "logid", "\"sa\""},
        Lookup{"semicolon_inside_value", "[DataBase]\ndatabase=his ; backup\n", "DataBase", "database", "his ; backup"},
        Lookup{"gbk_value", "[dept]\nwardcode=\xB2\xA1\xC0\xFA\xC7\xF8\n", "dept", "wardcode",
               "\xB2\xA1\xC0\xFA\xC7\xF8"},
        Lookup{"gbk_value_with_letter_trail_bytes", "[dept]\nwardcode=\x81\x61\xB0\x41 \n", "dept", "wardcode",
               "\x81\x61\xB0\x41"},
        Lookup{"blanks_around_key_and_value", "[DataBase]\n  servername \t=\t ORCL 1  \r\n", "DataBase", "servername",
               "ORCL 1"},
        Lookup{"blanks_around_section_name", "  [ DataBase ]  \nservername=ORCL\n", "DataBase", "servername", "ORCL"},
        Lookup{"empty_value_is_not_the_default", "[DataBase]\nservername=\n", "DataBase", "servername", ""},
        Lookup{"blank_value_is_empty", "[DataBase]\nservername=   \r\n", "DataBase", "servername", ""},
        Lookup{"comment_lines_skipped", "[DataBase]\n;dbms=sybase\n  ; dbms=xdb\ndbms=odbc\n", "DataBase", "dbms",
               "odbc"},
        Lookup{"commented_key_only", "[DataBase]\n;dbms=sybase\n", "DataBase", "dbms", "<default>"},
        Lookup{"first_duplicate_key_wins", "[DataBase]\ndbms=odbc\nDBMS=oracle\n", "DataBase", "dbms", "odbc"},
        Lookup{"only_the_first_section_of_a_name", "[DataBase]\ndbms=odbc\n[database]\nlogid=sa\n", "DataBase", "logid",
               "<default>"},
        Lookup{"value_holding_equals", "[DataBase]\ndbparm=a=b\n", "DataBase", "dbparm", "a=b"},
        Lookup{"missing_key", "[DataBase]\ndbms=odbc\n", "DataBase", "servername", "<default>"},
        Lookup{"missing_section", "[dept]\nservername=ORCL\n", "DataBase", "servername", "<default>"},
        Lookup{"key_of_the_next_section", "[DataBase]\ndbms=odbc\n[dept]\nservername=ORCL\n", "DataBase", "servername",
               "<default>"},
        Lookup{"key_before_any_section", "servername=ORCL\n[DataBase]\ndbms=odbc\n", "DataBase", "servername",
               "<default>"},
        Lookup{"longer_key_is_another_key", "[DataBase]\nservername2=ORCL\n", "DataBase", "servername", "<default>"},
        Lookup{"line_without_equals", "[DataBase]\nservername\nservername=ORCL\n", "DataBase", "servername", "ORCL"},
        // 乤 (81 61) and 丄 (81 41) differ only in the second byte: not the same letter in two cases.
        Lookup{"gbk_names_not_case_folded", "[\x81\x61]\nk=v\n", "\x81\x41", "k", "<default>"},
        Lookup{"gbk_section_name", "[\xBF\xC6\xCA\xD2]\nK=v\n", "\xBF\xC6\xCA\xD2", "k", "v"},
        // A second byte equal to ']' or '=' belongs to its character, never ends a name.
        Lookup{"gbk_section_with_bracket_second_byte", "[\x81\x5D]\nk=v\n", "\x81\x5D", "k", "v"},
        Lookup{"gbk_section_ending_in_bracket_second_byte", "[\xB2\xA1\x81\x5D] \nk=v\n", "\xB2\xA1\x81\x5D", "k", "v"},
        Lookup{"gbk_key_with_equals_second_byte", "[s]\n\x81\x3D=v\n", "s", "\x81\x3D", "v"},
        Lookup{"gbk_key_ends_where_its_equals_is", "[s]\n\x81\x3Dk=v\n", "s", "\x81", "<default>"},
        Lookup{"empty_file", "", "DataBase", "servername", "<default>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFiles, MissingFileGivesTheDefault)
{
    EXPECT_EQ(platform::profile_string(Text((root_ / "none.ini").string()), Text("DataBase"), Text("servername"),
                                       Text("12345678")),
              Text("12345678"));
    // The default is handed back even when it is null, so a null result does not by itself mean a
    // null argument.
    EXPECT_TRUE(platform::profile_string(Text((root_ / "none.ini").string()), Text("DataBase"), Text("servername"),
                                         Text::null())
                    .is_null());
    // An empty file name counts as a file that is not found, unlike a null one.
    EXPECT_EQ(platform::profile_string(Text(""), Text("DataBase"), Text("servername"), Text("d")), Text("d"));
}

TEST_F(ProfileFiles, NullArgumentGivesNull)
{
    const Text file(write("quorlin.ini", "[DataBase]\nservername=ORCL\n").string());
    // Shows first that file, section and key do give a value, so the nulls below can come only
    // from the null arguments.
    EXPECT_EQ(platform::profile_string(file, Text("DataBase"), Text("servername"), Text("d")), Text("ORCL"));
    EXPECT_TRUE(platform::profile_string(Text::null(), Text("DataBase"), Text("servername"), Text("d")).is_null());
    EXPECT_TRUE(platform::profile_string(file, Text::null(), Text("servername"), Text("d")).is_null());
    EXPECT_TRUE(platform::profile_string(file, Text("DataBase"), Text::null(), Text("d")).is_null());
}

TEST_F(ProfileFiles, NameWithoutFolderIsLookedForInTheWorkingDirectoryThenOnPath)
{
    const fs::path cwd = folder("cwd");
    const fs::path first = folder("first");
    const fs::path second = write("second/quorlin.ini", "[DataBase]\nservername=FROM_PATH\n").parent_path();
    folder("first/quorlin.ini");  // a folder of that name is not the file
    fs::current_path(cwd);
    // The search must pass over empty entries, a folder that does not exist and one where the name
    // is a folder, and still reach the last entry.
    setenv("PATH", ("::/nonexistent:" + first.string() + ":" + second.string()).c_str(), 1);

    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini")), second / "quorlin.ini");
    EXPECT_EQ(platform::profile_string(Text("quorlin.ini"), Text("DataBase"), Text("servername"), Text("d")),
              Text("FROM_PATH"));

    // The same name now gives another file, so the result of the earlier search must not be
    // remembered.
    write("cwd/quorlin.ini", "[DataBase]\nservername=FROM_CWD\n");
    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini")), cwd / "quorlin.ini");
    EXPECT_EQ(platform::profile_string(Text("quorlin.ini"), Text("DataBase"), Text("servername"), Text("d")),
              Text("FROM_CWD"));

    EXPECT_EQ(platform::find_profile_file(Text("other.ini")), std::nullopt);
    // Without PATH the search must end with nothing found; getenv gives a null pointer here, not
    // an empty string.
    unsetenv("PATH");
    EXPECT_EQ(platform::find_profile_file(Text("other.ini")), std::nullopt);
}

TEST_F(ProfileFiles, TheSystemFolderComesLast)
{
    // A folder below root_ stands in for the system folder through the second argument, so the
    // test does not depend on what is installed on the machine. The files are then added from the
    // last place searched to the first, and each new one must win over those before it.
    const fs::path site = write("etc/quorlin/quorlin.ini", "[DataBase]\nservername=SITE\n").parent_path();
    const fs::path on_path = folder("bin");
    fs::current_path(folder("cwd"));
    setenv("PATH", on_path.string().c_str(), 1);

    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini"), site), site / "quorlin.ini");
    unsetenv("PATH");
    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini"), site), site / "quorlin.ini");
    setenv("PATH", on_path.string().c_str(), 1);
    // An empty file is enough, since the search looks for the file and not for what it holds.
    write("bin/quorlin.ini", "");
    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini"), site), on_path / "quorlin.ini");
    write("cwd/quorlin.ini", "");
    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini"), site), fs::current_path() / "quorlin.ini");
#ifndef _WIN32
    EXPECT_EQ(platform::system_profile_folder(), fs::path("/etc/quorlin"));
#endif
}

TEST_F(ProfileFiles, NameWithFolderIsUsedAsIs)
{
    // Going up twice from bin/etc/quorlin.ini gives bin, so PATH names a folder below which
    // etc/quorlin.ini does exist.
    const fs::path on_path = write("bin/etc/quorlin.ini", "[DataBase]\nservername=ORCL\n").parent_path().parent_path();
    fs::current_path(folder("cwd"));
    setenv("PATH", on_path.string().c_str(), 1);

    // A name with a folder part is not looked for along PATH, even though joining it to the entry
    // would find a file.
    EXPECT_EQ(platform::find_profile_file(Text("etc/quorlin.ini")), std::nullopt);
    EXPECT_EQ(platform::find_profile_file(Text((on_path / "etc/quorlin.ini").string())), on_path / "etc/quorlin.ini");
    write("cwd/etc/quorlin.ini", "");
    // The relative path comes back as it was given, not made absolute, so it holds only while the
    // working directory stays the same.
    EXPECT_EQ(platform::find_profile_file(Text("etc/quorlin.ini")), fs::path("etc/quorlin.ini"));
}

}  // namespace
