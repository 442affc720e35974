// Loading the database profile from the initialisation file.
#include "login/db_profile.h"
#include "platform/core/gbk_literal.h"
#include "tests/support/modal.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/text_print.h"
#include "tests/support/work_dir.h"

#include <QFile>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <optional>

using platform::Text;

namespace {

// The text shared by every stop message expected below: the test of the passed-over file adds its
// own paragraph after it, so an edit here moves both expectations.
const QString unreadable_file = QStringLiteral(
    "无法打开程序的初始化文件(quorlin.ini)。请检查该文件是否存在并位于程序所运行的目录或在PATH包含的目录下。");
const QString unrecognised = QStringLiteral("不能识别的数据库系统");

}  // namespace

// All four cases end alike: one critical message, no profile and an untouched transaction. A
// servername of 12345678 counts as a missing one even though the key is there, so no server can go
// by that name.
TEST(load_db_profile, unreadable_initialisation_file_stops_before_any_connection)
{
    const struct {
        const char* what;
        std::optional<std::string> file;  // nullopt: no file at all
    } cases[] = {
        {"no file", std::nullopt},
        {"no DataBase section", "[dept]\nwardcode=0101\n"},
        {"every key but servername", "[DataBase]\ndbms=odbc\ndatabase=h\nuserid=u\ndbparm=x\nlogid=l\n"},
        {"servername 12345678", "[DataBase]\nservername=12345678\ndbms=odbc\n"},
    };
    for (const auto& c : cases) {
        test_support::WorkDir dir;
        if (c.file)
            dir.write(QStringLiteral("quorlin.ini"), *c.file);
        // The script has to stand before the call, because the message is modal and
        // load_db_profile comes back only once it is closed.
        test_support::ModalScript script;
        script.message(QStringLiteral("用户登录"), unreadable_file, QMessageBox::Critical);
        platform::Transaction t;
        // An empty optional means that no profile could be read. A profile that was read but names
        // an unknown dbms gives dbms_group::none instead, and callers must keep the two apart.
        EXPECT_EQ(load_db_profile(t, "quorlin.ini"), std::nullopt) << c.what;
        EXPECT_TRUE(script.done()) << c.what;
        EXPECT_FALSE(t.is_connected()) << c.what;
        // 1 is neither the 0 of a connection made nor the -1 of one refused, so it shows that the
        // loader left the server alone.
        EXPECT_EQ(t.SQLCode, 1) << c.what << ": no connection was tried";
    }
}

TEST(load_db_profile, fills_the_profile_key_by_key)
{
    // Only the first word of dbms is kept, in lower case: "ODBC PostgreSQL test" becomes "odbc". A
    // missing dbms key gives "oracle". An empty servername is accepted, unlike a missing one, and
    // section and key names match in either case.
    const struct {
        const char* what;
        std::string file;
        dbms_group group;
        const char* dbms;
        const char* server;
    } cases[] = {
        {"no dbms key", "[DataBase]\nservername=db1\n", dbms_group::shows_log_id, "oracle", "db1"},
        {"upper case", "[DataBase]\nservername=db1\ndbms=O73\n", dbms_group::shows_log_id, "o73", "db1"},
        {"two words", "[DataBase]\nservername=db1\ndbms=ODBC PostgreSQL test\n", dbms_group::shows_user_id, "odbc",
         "db1"},
        {"leading blanks", "[DataBase]\nservername=db1\ndbms=  informix\n", dbms_group::shows_user_id, "informix",
         "db1"},
        {"empty servername", "[database]\nSERVERNAME=\ndbms=odbc\n", dbms_group::shows_user_id, "odbc", ""},
    };
    for (const auto& c : cases) {
        test_support::WorkDir dir;
        dir.write(QStringLiteral("quorlin.ini"), c.file);
        platform::Transaction t;
        // The group must come from the identifier after it is cut and lowered: dbms_group_of knows
        // "o73" and "odbc" but has no group for "ODBC".
        EXPECT_EQ(load_db_profile(t, "quorlin.ini"), c.group) << c.what;
        EXPECT_EQ(t.DBMS, Text(c.dbms)) << c.what;
        EXPECT_EQ(t.ServerName, Text(c.server)) << c.what;
        EXPECT_EQ(t.SQLCode, 1) << c.what;
    }
}

TEST(load_db_profile, keeps_every_other_value_byte_for_byte)
{
    test_support::WorkDir dir;
    // The value holds further equals signs, a semicolon, commas and both kinds of quote. Splitting
    // at a later equals sign or stripping quotes would spoil the connection string.
    const std::string dbparm = "ConnectString='DSN=hospital;UID=a',Timeout=30,Quoting=\"No\"";
    // These GBK bytes go into the file and are expected back unchanged in LogID.
    const std::string logid = platform::gbk_text(u"张医生").bytes();
    dir.write(QStringLiteral("quorlin.ini"),
              "[DataBase]\nservername=srv\ndbms=odbc\ndatabase=hosp\nuserid=u1\ndbparm=" + dbparm + "\nlogid=" + logid +
                  "\n");
    platform::Transaction t;
    ASSERT_EQ(load_db_profile(t, "quorlin.ini"), dbms_group::shows_user_id);
    EXPECT_EQ(t.Database, Text("hosp"));
    EXPECT_EQ(t.UserID, Text("u1"));
    EXPECT_EQ(t.DBParm, Text(dbparm));
    EXPECT_EQ(t.LogID, Text(logid));
}

TEST(load_db_profile, takes_the_statements_time_limit_in_seconds)
{
    // Blanks around the number and the case of the key do not matter, and 0 is kept as 0. An
    // absent, empty, negative or non-numeric value gives 30, and so does 99999999999, which is too
    // large for a 32-bit int.
    const struct {
        const char* line;  // nullptr: no key
        int seconds;
    } cases[] = {
        {nullptr, 30},         {"querytimeout=2", 2},   {"QueryTimeout= 90 ", 90}, {"querytimeout=0", 0},
        {"querytimeout=", 30}, {"querytimeout=-5", 30}, {"querytimeout=ten", 30},  {"querytimeout=99999999999", 30},
    };
    for (const auto& c : cases) {
        test_support::WorkDir dir;
        dir.write(QStringLiteral("quorlin.ini"),
                  std::string("[DataBase]\nservername=db1\ndbms=odbc\n") + (c.line ? c.line : "") + "\n");
        platform::Transaction t;
        // No case expects -1, so a 30 found afterwards was written by the loader and is not left
        // over from the constructor.
        t.QueryTimeout = -1;
        ASSERT_EQ(load_db_profile(t, "quorlin.ini"), dbms_group::shows_user_id);
        EXPECT_EQ(t.QueryTimeout, c.seconds) << (c.line ? c.line : "no key");
    }
}

// An empty dbms differs from an absent one: the absent key becomes "oracle", while the empty value
// stays empty and is reported like "mssql".
TEST(load_db_profile, unrecognised_identifier_is_reported_and_kept)
{
    for (const char* dbms : {"", "mssql"}) {
        test_support::WorkDir dir;
        dir.write(QStringLiteral("quorlin.ini"), std::string("[DataBase]\nservername=srv\ndbms=") + dbms + "\n");
        test_support::ModalScript script;
        script.message(QStringLiteral("用户登录"), unrecognised);
        platform::Transaction t;
        EXPECT_EQ(load_db_profile(t, "quorlin.ini"), dbms_group::none) << dbms;
        EXPECT_TRUE(script.done()) << dbms;
        EXPECT_EQ(t.DBMS, Text(dbms));
    }
}

// A file that another user may have written is not read: with no other file the stop message
// names it and says why, and so does standard error, for the site's staff.
TEST(load_db_profile, a_file_anyone_may_change_is_passed_over_and_named)
{
    test_support::WorkDir dir;
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // With this folder and PATH both pointing at places that do not exist, an initialisation file
    // of the machine running the test cannot be found in place of the rejected one.
    qputenv("XDG_CONFIG_HOME", dir.file(QStringLiteral("no-config")).toLocal8Bit());
    dir.write(QStringLiteral("quorlin.ini"), "[DataBase]\nservername=planted\ndbms=odbc\n");
    const QString file = dir.file(QStringLiteral("quorlin.ini"));
    // Write permission for others is what disqualifies the file. The group may only read, so the
    // reason expected is the one about every user.
    ASSERT_TRUE(QFile::setPermissions(
        file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.file(QStringLiteral("no-bin")).toLocal8Bit());

    test_support::ModalScript script;
    script.message(QStringLiteral("用户登录"),
                   unreadable_file + QStringLiteral("\n\n以下文件其他用户可以更改，未被采用：\n") + file +
                       QStringLiteral("（所有用户都可以修改该文件）"),
                   QMessageBox::Critical);
    platform::Transaction t;
    test_support::StderrCapture error;
    EXPECT_EQ(load_db_profile(t, "quorlin.ini"), std::nullopt);
    const std::string said = error.text();
    qputenv("PATH", path);
    // qgetenv gives a null array for a variable that was not set, and an empty one for a variable
    // set to nothing; each is put back as it was.
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(t.ServerName, Text()) << "nothing of the file was taken";
    EXPECT_TRUE(said.starts_with("quorlin: " + file.toStdString() + " not used: every user may change it\n")) << said;
}
