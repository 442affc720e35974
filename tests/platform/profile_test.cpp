/*
 * Checks how a value is read from an INI-style profile file and how that file is located. The
 * fixture builds folders under a temporary root and saves the working directory and environment
 * variables, which belong to the whole process, so tests sharing a process must run one after
 * another. A parameter table covers parsing through profile_string with a full path. The remaining
 * tests cover defaults and nulls, the search order for a bare name, the refusal of files that
 * others could have changed, and decoding. Expected values are GBK bytes, whichever encoding the
 * file has.
 */
#include "platform/core/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using platform::Text;

// A private folder for the profile files; the working directory and PATH are restored afterwards.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "profile_test.XXXXXX").string();
        // mkdtemp replaces the six X characters inside the buffer itself, so pattern holds the
        // real folder name only after this call; copying it to root_ earlier would keep the
        // template.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        saved_cwd_ = fs::current_path();
        // getenv returns null for an unset variable. The optional then stays empty, which lets
        // TearDown tell an unset PATH from one set to an empty string.
        if (const char* path = std::getenv("PATH"))
            saved_path_ = path;
        if (const char* config = std::getenv("XDG_CONFIG_HOME"))
            saved_config_ = config;
        // The user's own configuration folder is one of the places looked in: an empty one here.
        setenv("XDG_CONFIG_HOME", (root_ / "no-config").c_str(), 1);
    }

    void TearDown() override
    {
        // Must come before remove_all: a test may have moved into a folder under root_, and
        // deleting that would leave the process in a folder that no longer exists, where a later
        // fs::current_path() fails.
        fs::current_path(saved_cwd_);
        if (saved_path_)
            setenv("PATH", saved_path_->c_str(), 1);
        else
            unsetenv("PATH");
        if (saved_config_)
            setenv("XDG_CONFIG_HOME", saved_config_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
    }

    // Creates missing parent folders and replaces an earlier file of the same name, so a test can
    // call it repeatedly. The result is the full path; callers take parent_path() of it when they
    // need the folder.
    fs::path write(const fs::path& relative, const std::string& content)
    {
        const fs::path file = root_ / relative;
        fs::create_directories(file.parent_path());
        // Binary mode keeps the line ends exactly as the test spells them. The stream is a
        // temporary, so the file is flushed and closed at the end of this statement, before a
        // reader opens it.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // An existing folder is accepted. An absolute argument replaces root_ in the join, so a path
    // that an earlier call returned can be extended and passed in again.
    fs::path folder(const fs::path& relative)
    {
        fs::create_directories(root_ / relative);
        return root_ / relative;
    }

    fs::path root_;
    fs::path saved_cwd_;
    std::optional<std::string> saved_path_;
    std::optional<std::string> saved_config_;
};

// One row of the parsing table. The name becomes the suffix of the test's name, so it must be
// unique and made of letters, digits and underscores. An expected value of "<default>" means that
// the lookup must find nothing.
struct Lookup {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
};

// ProfileFiles already derives from ::testing::Test, so only the parameter interface is added
// here; TestWithParam would bring in a second Test base.
class ProfileReader : public ProfileFiles, public ::testing::WithParamInterface<Lookup> {};

TEST_P(ProfileReader, FindsTheValue)
{
    const Lookup& c = GetParam();
    const fs::path file = write("quorlin.ini", c.content);
    // The default is a marker that no row uses as a file value, so a key that is present but empty
    // (expected "") cannot be confused with a key that was not found.
    const Text value = platform::profile_string(Text(file.string()), Text(c.section), Text(c.key), Text("<default>"));
    // Null and empty text are different results: a row such as blank_value_is_empty must give a
    // text of no bytes, not null.
    EXPECT_FALSE(value.is_null());
    EXPECT_EQ(value.bytes(), c.expected);
}

// Rows differ in one parsing rule each, and the GBK rows show why bytes cannot be scanned one at a
// time. In gbk_key_ends_where_its_equals_is the line is 81 3D 'k' '=' 'v'. The 3D belongs to the
// character begun by 81, so the key is 81 3D 'k' and asking for 81 gives the default; a plain
// search for '=' would have found key 81 with value "k=v". Blanks are trimmed around names and
// values, but quotes, semicolons and later equals signs inside a value stay.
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
    // The default comes back unchanged even when it is null, so a caller can pass null to detect
    // that nothing was found.
    EXPECT_TRUE(platform::profile_string(Text((root_ / "none.ini").string()), Text("DataBase"), Text("servername"),
                                         Text::null())
                    .is_null());
    EXPECT_EQ(platform::profile_string(Text(""), Text("DataBase"), Text("servername"), Text("d")), Text("d"));
}

TEST_F(ProfileFiles, NullArgumentGivesNull)
{
    const Text file(write("quorlin.ini", "[DataBase]\nservername=ORCL\n").string());
    // The control case: the same file, section and key do give a value, so the nulls below can
    // only come from the argument that was replaced.
    EXPECT_EQ(platform::profile_string(file, Text("DataBase"), Text("servername"), Text("d")), Text("ORCL"));
    EXPECT_TRUE(platform::profile_string(Text::null(), Text("DataBase"), Text("servername"), Text("d")).is_null());
    // A null argument outranks the default: the result is null, not "d", although a default was
    // supplied.
    EXPECT_TRUE(platform::profile_string(file, Text::null(), Text("servername"), Text("d")).is_null());
    EXPECT_TRUE(platform::profile_string(file, Text("DataBase"), Text::null(), Text("d")).is_null());
}

TEST_F(ProfileFiles, NameWithoutFolderIsLookedForInTheWorkingDirectoryThenOnPath)
{
    const fs::path cwd = folder("cwd");
    const fs::path first = folder("first");
    // Written first so that PATH is the only place holding the file; the working directory stays
    // empty until the second half of the test.
    const fs::path second = write("second/quorlin.ini", "[DataBase]\nservername=FROM_PATH\n").parent_path();
    folder("first/quorlin.ini");  // a folder of that name is not the file
    fs::current_path(cwd);
    // The search has to pass two empty entries, a folder that does not exist, and first, where
    // quorlin.ini is a directory, before it reaches second. Stopping at an unusable entry would
    // lose the file.
    setenv("PATH", ("::/nonexistent:" + first.string() + ":" + second.string()).c_str(), 1);

    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini")), second / "quorlin.ini");
    EXPECT_EQ(platform::profile_string(Text("quorlin.ini"), Text("DataBase"), Text("servername"), Text("d")),
              Text("FROM_PATH"));

    // PATH still leads to the other copy, so finding this one proves that the working directory is
    // asked first and not merely that it is searched.
    write("cwd/quorlin.ini", "[DataBase]\nservername=FROM_CWD\n");
    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini")), cwd / "quorlin.ini");
    EXPECT_EQ(platform::profile_string(Text("quorlin.ini"), Text("DataBase"), Text("servername"), Text("d")),
              Text("FROM_CWD"));

    EXPECT_EQ(platform::find_profile_file(Text("other.ini")), std::nullopt);
    // An unset PATH is a case of its own, as getenv then gives a null pointer; the search must end
    // with no result. TearDown puts the variable back.
    unsetenv("PATH");
    EXPECT_EQ(platform::find_profile_file(Text("other.ini")), std::nullopt);
}

// Files are added from the last place to the first and none is removed, so each new file must win
// over all those already there. The resulting order is working directory, PATH, the user's
// configuration folder, then the system folder passed as the second argument.
TEST_F(ProfileFiles, TheSystemFolderComesLast)
{
    const fs::path site = write("etc/quorlin/quorlin.ini", "[DataBase]\nservername=SITE\n").parent_path();
    const fs::path on_path = folder("bin");
    fs::current_path(folder("cwd"));
    setenv("PATH", on_path.string().c_str(), 1);

    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini"), site), site / "quorlin.ini");
    // Without PATH the search must still go on to the later places instead of giving up.
    unsetenv("PATH");
    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini"), site), site / "quorlin.ini");
    setenv("PATH", on_path.string().c_str(), 1);
#ifndef _WIN32
    // The user's own (XDG_CONFIG_HOME/quorlin) comes before the site's.
    const fs::path own = write("no-config/quorlin/quorlin.ini", "").parent_path();
    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini"), site), own / "quorlin.ini");
#endif
    // The files that only test the order are empty: find_profile_file picks by place and
    // permission, not by whether the content holds a wanted section or key.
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
    // The first parent_path() gives bin/etc and the second gives bin, the folder to put on PATH.
    const fs::path on_path = write("bin/etc/quorlin.ini", "[DataBase]\nservername=ORCL\n").parent_path().parent_path();
    fs::current_path(folder("cwd"));
    setenv("PATH", on_path.string().c_str(), 1);

    // PATH leads to a folder in which etc/quorlin.ini exists, yet nothing is found: a name with a
    // folder part is resolved against the working directory alone.
    EXPECT_EQ(platform::find_profile_file(Text("etc/quorlin.ini")), std::nullopt);
    EXPECT_EQ(platform::find_profile_file(Text((on_path / "etc/quorlin.ini").string())), on_path / "etc/quorlin.ini");
    write("cwd/etc/quorlin.ini", "");
    // The path comes back as it was given, still relative, so it holds only while the working
    // directory stays the same. A bare name found in the working directory gives a path that
    // includes that folder.
    EXPECT_EQ(platform::find_profile_file(Text("etc/quorlin.ini")), fs::path("etc/quorlin.ini"));
}

#ifndef _WIN32
// Who may have written a profile file decides whether it is used: the place it lies in, its owner
// and its mode (and those of its folder on PATH). Each case leaves one candidate file (servername
// HERE) and a trusted site file (SITE) in the system folder, which is what a refused candidate
// falls through to. As root (the CI) "another user" is a uid nobody has; as another user the
// cases that need chown are left out.
TEST_F(ProfileFiles, OnlyFilesNobodyElseMayChangeAreUsed)
{
    using Reason = platform::ProfileRefusal::Reason;
    // Where the candidate file is put. The folder's owner and mode are judged for path, but not
    // for start, as the rows below show.
    enum class Place { start, path, user_config, system };
    enum Owner : unsigned { self, root, other };
    // The owner and mode describe the candidate; folder_owner and folder_mode describe the folder
    // holding it. Their defaults, self and 0755, are acceptable, so a row names them only when the
    // folder matters.
    struct Case {
        const char* name;
        Place place;
        Owner owner;
        fs::perms mode;
        std::optional<Reason> refused;  // nullopt: used
        Owner folder_owner = self;
        fs::perms folder_mode = fs::perms(0755);
    };
    const fs::perms rw_r_r = fs::perms(0644);
    // One reason is reported per file, and writing by others outranks writing by the group: 0666
    // sets both bits and expects file_writable_by_others, 0664 sets only the group's, 0646 only
    // the others'. For a PATH folder the sticky bit is no excuse: 01777 is refused like any folder
    // others may write to.
    const Case cases[] = {
        {"start_folder_own_file", Place::start, self, rw_r_r, {}},
        {"start_folder_owner_only", Place::start, self, fs::perms(0600), {}},
        {"start_folder_root_file", Place::start, root, rw_r_r, {}},
        {"start_folder_group_may_write", Place::start, self, fs::perms(0664), Reason::file_writable_by_group},
        {"start_folder_anyone_may_write", Place::start, self, fs::perms(0666), Reason::file_writable_by_others},
        {"start_folder_anyone_may_write_only", Place::start, self, fs::perms(0646), Reason::file_writable_by_others},
        {"start_folder_another_users_file", Place::start, other, rw_r_r, Reason::file_owner},
        // The start folder's own mode does not matter: another user cannot put a file of ours there.
        {"start_folder_shared_folder", Place::start, self, rw_r_r, {}, self, fs::perms(01777)},
        {"path_own_file_own_folder", Place::path, self, rw_r_r, {}},
        {"path_root_file_root_folder", Place::path, root, rw_r_r, {}, root},
        {"path_another_users_file", Place::path, other, rw_r_r, Reason::file_owner},
        {"path_file_anyone_may_write", Place::path, self, fs::perms(0606), Reason::file_writable_by_others},
        {"path_folder_of_another_user", Place::path, self, rw_r_r, Reason::folder_owner, other},
        {"path_folder_group_may_write", Place::path, self, rw_r_r, Reason::folder_writable_by_group, self,
         fs::perms(0775)},
        {"path_folder_shared_like_tmp", Place::path, self, rw_r_r, Reason::folder_writable_by_others, self,
         fs::perms(01777)},
        {"user_config_own_file", Place::user_config, self, fs::perms(0600), {}},
        {"user_config_group_may_write", Place::user_config, self, fs::perms(0620), Reason::file_writable_by_group},
        {"user_config_another_users_file", Place::user_config, other, rw_r_r, Reason::file_owner},
        {"system_root_file", Place::system, root, rw_r_r, {}, root},
        {"system_group_may_write", Place::system, root, fs::perms(0664), Reason::file_writable_by_group, root},
    };
    const bool as_root = ::geteuid() == 0;
    const uid_t nobody_has = 4242424;
    // When the tests run as root, self and root are both uid 0, so their rows differ only for an
    // ordinary user.
    auto uid_of = [&](Owner o) { return o == self ? ::geteuid() : o == root ? uid_t{0} : nobody_has; };
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root may give a file to another user. An ordinary user therefore skips each row in
        // which the file or its folder belongs to anyone but self.
        const bool needs_chown = (c.owner != self || c.folder_owner != self) && !(c.owner == root && as_root);
        if (needs_chown && !as_root)
            continue;
        const fs::path root_of_case = folder(c.name);
        const fs::path start = folder(fs::path(c.name) / "start");
        const fs::path on_path = folder(fs::path(c.name) / "bin");
        const fs::path config = folder(fs::path(c.name) / "config");
        const fs::path site = folder(fs::path(c.name) / "etc");
        fs::path place;
        switch (c.place) {
        case Place::start:
            place = start;
            break;
        case Place::path:
            place = on_path;
            break;
        case Place::user_config:
            // config is already absolute, so folder uses it as it stands instead of joining it to
            // root_ again. The quorlin subfolder is where the search looks below XDG_CONFIG_HOME.
            place = folder(config / "quorlin");
            break;
        case Place::system:
            place = site;
            break;
        }
        const fs::path candidate = place / "quorlin.ini";
        std::ofstream(candidate, std::ios::binary) << "[DataBase]\nservername=HERE\n";
        // Set explicitly after writing, because the mode of a newly created file depends on the
        // umask of whoever runs the tests.
        fs::permissions(candidate, c.mode);
        fs::permissions(place, c.folder_mode);
        // For Place::system the candidate is this very file; writing it again would replace HERE
        // with SITE.
        if (c.place != Place::system)
            std::ofstream(site / "quorlin.ini", std::ios::binary) << "[DataBase]\nservername=SITE\n";
        if (as_root) {
            // A group of -1 leaves the group unchanged, so the row's owner is the only thing that
            // varies.
            ASSERT_EQ(::chown(candidate.c_str(), uid_of(c.owner), static_cast<gid_t>(-1)), 0);
            ASSERT_EQ(::chown(place.c_str(), uid_of(c.folder_owner), static_cast<gid_t>(-1)), 0);
        }
        // All places are set for each row, even those it leaves empty, so the search passes the
        // same sequence and cannot pick up a file from the user's real folders ahead of the site.
        fs::current_path(start);
        setenv("PATH", on_path.string().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.string().c_str(), 1);

        const platform::ProfileSearch search = platform::search_profile_file(Text("quorlin.ini"), site);
        if (!c.refused) {
            EXPECT_EQ(search.file, candidate);
            // The streamed text is evaluated only when the expectation fails, and then the list
            // has a front element to describe.
            EXPECT_TRUE(search.refused.empty()) << search.refused.front().describe();
        } else {
            // A refusal does not end the search: it goes on to the site's file. A refused system
            // file has no place after it, so the result is empty.
            EXPECT_EQ(search.file, c.place == Place::system ? std::nullopt : std::optional(site / "quorlin.ini"));
            // Stops the test here if the list is empty, because the lines below index its first
            // element.
            ASSERT_EQ(search.refused.size(), 1u);
            EXPECT_EQ(search.refused[0].file, candidate);
            EXPECT_EQ(search.refused[0].reason, *c.refused) << search.refused[0].describe();
            EXPECT_NE(search.refused[0].describe().find(candidate.string()), std::string::npos)
                << search.refused[0].describe();
        }
        fs::current_path(saved_cwd_);
        fs::permissions(place, fs::perms(0700));
        fs::remove_all(root_of_case);
        ++checked;
    }
    // Of the 20 rows an ordinary user can run 12 and root all of them; the lower bound catches a
    // skip condition that leaves out too much.
    EXPECT_GE(checked, 9) << "the cases that need no other owner ran";
}

// A symbolic link is judged by its own owner and by the file it names.
TEST_F(ProfileFiles, ALinkCountsByItsOwnerAndItsTarget)
{
    const fs::path start = folder("start");
    const fs::path target = write("elsewhere/quorlin.ini", "[DataBase]\nservername=LINKED\n");
    fs::create_symlink(target, start / "quorlin.ini");
    fs::current_path(start);
    unsetenv("PATH");
    // The result is the path of the link, not of its target. The system folder given here does not
    // exist, so a refused link has nothing to fall through to.
    EXPECT_EQ(platform::find_profile_file(Text("quorlin.ini"), root_ / "none"), start / "quorlin.ini");
    // Only the target changes; the link itself stays as it was. The refusal below therefore shows
    // that the mode is read through the link.
    fs::permissions(target, fs::perms(0666));
    const platform::ProfileSearch writable = platform::search_profile_file(Text("quorlin.ini"), root_ / "none");
    EXPECT_EQ(writable.file, std::nullopt);
    ASSERT_EQ(writable.refused.size(), 1u);
    EXPECT_EQ(writable.refused[0].reason, platform::ProfileRefusal::Reason::file_writable_by_others);
    if (::geteuid() == 0) {
        // Makes the target acceptable again, so that the link's new owner is the only remaining
        // ground for refusal.
        fs::permissions(target, fs::perms(0644));
        // lchown changes the link itself where chown would follow it to the target. The owner
        // reported below is thus the link's, as the target still belongs to root.
        ASSERT_EQ(::lchown((start / "quorlin.ini").c_str(), 4242424, static_cast<gid_t>(-1)), 0);
        const platform::ProfileSearch planted = platform::search_profile_file(Text("quorlin.ini"), root_ / "none");
        EXPECT_EQ(planted.file, std::nullopt);
        ASSERT_EQ(planted.refused.size(), 1u);
        EXPECT_EQ(planted.refused[0].reason, platform::ProfileRefusal::Reason::file_owner);
        EXPECT_EQ(planted.refused[0].owner, 4242424u);
    }
}
#endif

// A file that is valid UTF-8 is read as UTF-8, any other as GBK: the same Chinese value either way,
// as GBK bytes.
TEST_F(ProfileFiles, UnicodeFilesAndGbkFilesGiveTheSameValues)
{
    const std::string gbk_path = "/srv/\xB2\xA1\xC0\xFA\xBF\xE2/h.sqlite";  // /srv/病历库/h.sqlite
    // Each content must come out as gbk_path: the three characters take nine bytes in UTF-8 (E7 97
    // 85 for the first) and six in GBK (B2 A1 for the first). The byte order mark EF BB BF has to
    // be dropped before parsing, or the first line would not begin with the section's bracket and
    // the lookup would give "d".
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"utf8", "[DataBase]\r\ndatabase=/srv/\xE7\x97\x85\xE5\x8E\x86\xE5\xBA\x93/h.sqlite\r\n"},
        {"utf8_with_byte_order_mark",
         "\xEF\xBB\xBF[DataBase]\ndatabase=/srv/\xE7\x97\x85\xE5\x8E\x86\xE5\xBA\x93/h.sqlite\n"},
        {"gbk", "[DataBase]\r\ndatabase=" + gbk_path + "\r\n"},
        // GBK's 病历库 is no UTF-8: the file is GBK as a whole, its UTF-8-looking comment too.
        {"gbk_with_a_utf8_looking_comment", ";\xE7\x97\x85\n[DataBase]\ndatabase=" + gbk_path + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = write("quorlin.ini", c.content);
        EXPECT_EQ(platform::profile_string(Text(file.string()), Text("DataBase"), Text("database"), Text("d")).bytes(),
                  gbk_path);
    }
}

}  // namespace
