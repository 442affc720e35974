#include "login/db_profile.h"

#include "dberror/f_db_error.h"
#include "login/f_destr.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/profile.h"
#include "platform/widgets/busy_pointer.h"
#include "platform/widgets/message_box.h"

#include <array>
#include <string>
#include <string_view>

using platform::Text;

namespace {

constexpr std::array<std::string_view, 8> group_a = {"sybase", "mdidb2", "oracle", "or7", "o71", "o72", "o73", "xdb"};
constexpr std::array<std::string_view, 4> group_b = {"gupta", "odbc", "hpallbase", "informix"};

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

Text login_title()
{
    return platform::gbk_text(u"用户登录");
}

// Whole seconds; 0 waits without end. Anything else (empty, not a number) keeps the default.
int query_timeout_of(const Text& value)
{
    constexpr int default_seconds = 30;
    const std::string digits = platform::trim(value).bytes();
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return default_seconds;
    return std::stoi(digits);
}

}  // namespace

dbms_group dbms_group_of(const Text& dbms)
{
    if (is_one_of(dbms, group_a))
        return dbms_group::a;
    if (is_one_of(dbms, group_b))
        return dbms_group::b;
    return dbms_group::none;
}

bool is_wrong_password(const Text& dbms, long sqldbcode)
{
    return sqldbcode == 1017 && is_one_of(dbms, platform::oracle_identifiers);
}

std::optional<dbms_group> load_db_profile(platform::Transaction& trans, const Text& ini_file)
{
    static const Text section("DataBase");
    trans.SQLCode = 1;

    const Text server = platform::profile_string(ini_file, section, "servername", "12345678");
    if (server.is_null() || server.bytes() == "12345678") {
        platform::message_box(
            login_title(),
            platform::gbk_text(u"无法打开程序的初始化文件(") + ini_file +
                platform::gbk_text(u")。请检查该文件是否存在并位于程序所运行的目录或在PATH包含的目录下。"),
            platform::MessageIcon::stop);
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
    trans.DBMS = Text(f_destr(trans.DBMS.bytes(), 1, ' ', atpos, wordlen));

    const dbms_group group = dbms_group_of(trans.DBMS);
    if (group == dbms_group::none)
        platform::message_box(login_title(), platform::gbk_text(u"不能识别的数据库系统"));
    return group;
}

bool connect_db(platform::Transaction& trans, const Text& user, const Text& password)
{
    trans.LogID = user;
    trans.LogPass = password;
    if (trans.SQLCode != 0) {
        platform::BusyPointer busy;
        trans.connect();
    }
    if (trans.SQLCode == 0)
        return true;
    report_connect_failure(trans);
    return false;
}

void report_connect_failure(const platform::Transaction& trans)
{
    if (is_wrong_password(trans.DBMS, trans.SQLDBCode))
        platform::message_box(login_title(), platform::gbk_text(u"口令错误"));
    else
        f_db_error(trans, login_title());
}
