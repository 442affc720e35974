// The string QODBC connects with, from the profile and the typed credentials: what the
// connection reaches, and that typed text cannot change it.
#include "platform/core/odbc_connect_string.h"

#include <gtest/gtest.h>

namespace {

using platform::ConnectionProfile;
using platform::Text;

TEST(OdbcConnectString, TakesTheDbparmsConnectStringOrTheDatabaseAsADsn)
{
    const struct {
        const char* dbparm;
        const char* database;
        const char* connects;
    } cases[] = {
        {"ConnectString='DRIVER={PostgreSQL Unicode};SERVER=db1;DATABASE=hospital'", "",
         "DRIVER={PostgreSQL Unicode};SERVER=db1;DATABASE=hospital;UID=doctor1;PWD={secret}"},
        // No ConnectString: the Database names a DSN, and QODBC adds "DSN=" itself.
        {"", "hospital", "hospital;UID=doctor1;PWD={secret}"},
        {"DisableBind=1", "hospital", "hospital;UID=doctor1;PWD={secret}"},
        // A DSN in the ConnectString likewise; its trailing ';' would leave an empty attribute.
        {"ConnectString='DSN=ward;;'", "other", "ward;UID=doctor1;PWD={secret}"},
        // With SERVER= (or DRIVER=, or a .dsn file) QODBC takes the string as it is.
        {"ConnectString='DSN=ward;SERVER=db1'", "", "DSN=ward;SERVER=db1;UID=doctor1;PWD={secret}"},
        {"ConnectString='FILEDSN=/etc/ward.dsn'", "", "FILEDSN=/etc/ward.dsn;UID=doctor1;PWD={secret}"},
        // The name without regard to case, blanks around '=', the other quote and commas inside it.
        {"DisableBind=1, connectstring = \"DRIVER=pg;ApplicationName='a,b'\", StaticBind=0", "",
         "DRIVER=pg;ApplicationName='a,b';UID=doctor1;PWD={secret}"},
        // Unquoted, the value ends at the next comma; an unclosed quote runs to the end.
        {"ConnectString=DRIVER=pg;SERVER=db1,StaticBind=0", "", "DRIVER=pg;SERVER=db1;UID=doctor1;PWD={secret}"},
        {"ConnectString='DRIVER=pg;SERVER=db1", "", "DRIVER=pg;SERVER=db1;UID=doctor1;PWD={secret}"},
        // Only a whole parameter name counts.
        {"MyConnectString='DRIVER=pg;SERVER=elsewhere'", "hospital", "hospital;UID=doctor1;PWD={secret}"},
    };
    for (const auto& c : cases) {
        ConnectionProfile profile;
        profile.DBParm = Text(c.dbparm);
        profile.Database = Text(c.database);
        profile.LogID = Text("doctor1");
        EXPECT_EQ(odbc_connect_string(profile, Text("secret")).toStdString(), c.connects) << c.dbparm;
    }
}

TEST(OdbcConnectString, TypedCredentialsCannotAddAttributes)
{
    const struct {
        Text user;
        Text password;
        const char* connects;
    } cases[] = {
        {Text("doctor1"), Text("pw;DATABASE=other"), "DRIVER=pg;UID=doctor1;PWD={pw;DATABASE=other}"},
        {Text("doctor1"), Text("a}b;c"), "DRIVER=pg;UID=doctor1;PWD={a}}b;c}"},
        {Text("doctor1"), Text("{x}"), "DRIVER=pg;UID=doctor1;PWD={{x}}}"},
        {Text("dr;PWD=x"), Text("secret"), "DRIVER=pg;UID={dr;PWD=x};PWD={secret}"},
        {Text("dr}"), Text("secret"), "DRIVER=pg;UID={dr}}};PWD={secret}"},
        {Text(" dr"), Text("secret"), "DRIVER=pg;UID={ dr};PWD={secret}"},
        // What is not given is left out rather than sent empty.
        {Text(""), Text("secret"), "DRIVER=pg;PWD={secret}"},
        {Text::null(), Text::null(), "DRIVER=pg"},
        {Text("doctor1"), Text(""), "DRIVER=pg;UID=doctor1"},
    };
    for (const auto& c : cases) {
        ConnectionProfile profile;
        profile.DBParm = Text("ConnectString='DRIVER=pg'");
        profile.LogID = c.user;
        EXPECT_EQ(odbc_connect_string(profile, c.password).toStdString(), c.connects) << c.connects;
    }
}

}  // namespace
