#pragma once
// An ODBC connection string inside DBParm (ConnectString='DSN=…;UID=…;PWD=…') can carry a
// password. The error report shows DBParm, so such a value is masked there.

#include <string>
#include <string_view>

// DBParm with the value of every PWD= or Password= key (any letter case) replaced by "******";
// everything else byte for byte.
std::string mask_dbparm_passwords(std::string_view dbparm);
