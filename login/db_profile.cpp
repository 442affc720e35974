/*
 * Takes the database settings from the profile into a Transaction, opens the connection with the
 * user's name and password, and tells the user in a message box when either step fails. The steps
 * share that Transaction: load_db_profile has to run before connect_db, which adds only the
 * credentials to what the profile gave. SQLCode carries the state between them, set to 1 on
 * loading and read as "connected" once it is 0. The DBMS identifier stored on loading also decides
 * later how a failed connection is worded.
 */
#include "login/db_profile.h"

#include "dberror/f_db_error.h"
#include "login/f_destr.h"
#include "platform/core/gbk.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/profile.h"
#include "platform/widgets/busy_pointer.h"
#include "platform/widgets/message_box.h"

#include <QString>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

using platform::Text;

namespace {

// The identifiers of each family of database interface, by the field the login shows.
constexpr std::array<std::string_view, 8> log_id_dbms = {"sybase", "mdidb2", "oracle", "or7",
                                                         "o71",    "o72",    "o73",    "xdb"};
constexpr std::array<std::string_view, 4> user_id_dbms = {"gupta", "odbc", "hpallbase", "informix"};

// Compares bytes exactly, so an identifier in capitals matches nothing; load_db_profile lowers the
// profile's value for this reason. A null value belongs to no family.
template <std::size_t N>
bool is_one_of(const Text& value, const std::array<std::string_view, N>& names)
{
    if (value.is_null())
        return false;
    for (std::string_view name : names) {
        if (value.bytes() == name)
            return true;
    }
    return false;
}

// The servername read when the file or its key is missing; a file that gives it is taken as none.
constexpr const char* no_server_name = "12345678";

Text login_title()
{
    return platform::gbk_text(u"用户登录");
}

// Whole seconds; 0 waits without end. Anything else (empty, not a number) keeps the default.
int query_timeout_of(const Text& value)
{
    // " 30 " gives 30, while "-5" and "1.5" hold a character that is no digit and give the
    // default. Six digits at most keep std::stoi within int's range, so it cannot throw here.
    const std::string digits = platform::trim(value).bytes();
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return platform::default_query_timeout;
    return std::stoi(digits);
}

// Why a file found was passed over, for the stop message.
std::u16string_view refusal_words(platform::ProfileRefusal::Reason reason)
{
    using Reason = platform::ProfileRefusal::Reason;
    switch (reason) {
    case Reason::file_owner:
        return u"文件属于其他用户";
    case Reason::file_writable_by_group:
        return u"同组用户可以修改该文件";
    case Reason::file_writable_by_others:
        return u"所有用户都可以修改该文件";
    case Reason::folder_owner:
        return u"所在目录属于其他用户";
    case Reason::folder_writable_by_group:
        return u"同组用户可以修改所在目录";
    case Reason::folder_writable_by_others:
        return u"所有用户都可以修改所在目录";
    }
    // Reached only for a reason the switch does not list; it gives the message a general wording.
    return u"不可信";
}

// The files passed over, each said on standard error (for the site's staff) as it is met.
Text refusals_told(const Text& ini_file)
{
    Text told;
    for (const platform::ProfileRefusal& r : platform::search_profile_file(ini_file).refused) {
        std::fprintf(stderr, "quorlin: %s\n", r.describe().c_str());
        // Each entry begins with its own line feed, so the list can be put straight behind the
        // heading in the stop message.
        told = told + platform::gbk_text(u"\n") + platform::to_text(QString::fromStdU16String(r.file.u16string())) +
               platform::gbk_text(u"（") + platform::gbk_text(refusal_words(r.reason)) + platform::gbk_text(u"）");
    }
    std::fflush(stderr);
    return told;
}

}  // namespace

dbms_group dbms_group_of(const Text& dbms)
{
    if (is_one_of(dbms, log_id_dbms))
        return dbms_group::shows_log_id;
    if (is_one_of(dbms, user_id_dbms))
        return dbms_group::shows_user_id;
    return dbms_group::none;
}

bool is_wrong_password(const Text& dbms, long sqldbcode)
{
    // The code counts only together with an Oracle identifier, because other databases number
    // their errors in their own way.
    return sqldbcode == 1017 && is_one_of(dbms, platform::oracle_identifiers);
}

// Returns nullopt when no server name is found, and then only SQLCode has been changed in trans.
// An identifier of neither family is a different result: the settings are filled in, a message is
// shown and dbms_group::none is returned.
std::optional<dbms_group> load_db_profile(platform::Transaction& trans, const Text& ini_file)
{
    static const Text section("DataBase");
    // Set before the first early return, so not_yet_connected holds whether or not the profile
    // could be read.
    trans.SQLCode = 1;

    // A file that anyone else may change is never read; the staff learn which was passed over.
    const Text refused = refusals_told(ini_file);
    const Text server = platform::profile_string(ini_file, section, "servername", no_server_name);
    if (server.is_null() || server.bytes() == no_server_name) {
        Text text = platform::gbk_text(u"无法打开程序的初始化文件(") + ini_file +
                    platform::gbk_text(u")。请检查该文件是否存在并位于程序所运行的目录或在PATH包含的目录下。");
        // Files passed over are named to the user only when no server name was found; otherwise
        // standard error alone has them.
        if (!refused.is_empty())
            text = text + platform::gbk_text(u"\n\n以下文件其他用户可以更改，未被采用：") + refused;
        platform::message_box(login_title(), text, platform::MessageIcon::stop);
        return std::nullopt;
    }
    trans.DBMS = platform::lower(platform::profile_string(ini_file, section, "dbms", "oracle"));
    trans.ServerName = server;
    trans.Database = platform::profile_string(ini_file, section, "database", "");
    trans.UserID = platform::profile_string(ini_file, section, "userid", "");
    trans.DBParm = platform::profile_string(ini_file, section, "dbparm", "");
    trans.LogID = platform::profile_string(ini_file, section, "logid", "");
    trans.QueryTimeout = query_timeout_of(platform::profile_string(ini_file, section, "querytimeout", ""));

    short atpos = 0;
    short wordlen = 0;
    // Stored back before the grouping, so dbms_group_of here and is_wrong_password later judge the
    // same identifier.
    trans.DBMS = Text(f_destr(trans.DBMS.bytes(), 1, ' ', atpos, wordlen));

    const dbms_group group = dbms_group_of(trans.DBMS);
    if (group == dbms_group::none)
        platform::message_box(login_title(), platform::gbk_text(u"不能识别的数据库系统"));
    return group;
}

bool connect_db(platform::Transaction& trans, const Text& user, const Text& password, bool connect)
{
    // Replaces the LogID that load_db_profile read from the profile. With connect false the
    // credentials are only stored: the result is true although SQLCode is unchanged and nothing
    // was opened.
    trans.LogID = user;
    trans.LogPass = password;
    if (!connect)
        return true;
    {
        // The inner block ends the busy pointer's life before a failure opens its message box.
        platform::BusyPointer busy;
        trans.connect();
    }
    if (trans.SQLCode == 0)
        return true;
    report_connect_failure(trans);
    return false;
}

bool not_yet_connected(const platform::Transaction& trans)
{
    return trans.SQLCode != 0;
}

void report_connect_failure(const platform::Transaction& trans)
{
    if (is_wrong_password(trans.DBMS, trans.SQLDBCode))
        platform::message_box(login_title(), platform::gbk_text(u"口令错误"));
    else
        f_db_error(trans, login_title());
}
