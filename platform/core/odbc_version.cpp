/*
 * Finds out the driver manager's version without connecting to a database. It binds the calls by
 * name, allocates an environment and first asks for unixODBC's own release; failing that, it
 * allocates a connection handle and asks for the ODBC version. A missing call or a failed
 * allocation gives nullopt, and the handles free themselves on every return.
 */
#include "platform/core/odbc_version.h"

#include "platform/core/odbc_state.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <array>

namespace platform {

namespace {

// unixODBC's own environment attribute: its release as text.
constexpr SQLINTEGER unixodbc_version = 65002;

struct Calls {
    decltype(&SQLAllocHandle) alloc_handle;
    decltype(&SQLFreeHandle) free_handle;
    decltype(&SQLSetEnvAttr) set_env_attr;
    decltype(&SQLGetEnvAttr) get_env_attr;
    decltype(&SQLGetInfo) get_info;
};

template <class Function>
bool bind(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(odbc_driver_manager().resolve(name));
    return function != nullptr;
}

// An ODBC handle, freed with its owner's call.
class Handle {
public:
    // A failed allocation leaves the null handle, which tests false and is not freed.
    Handle(const Calls& calls, SQLSMALLINT type, SQLHANDLE parent) : calls_(calls), type_(type)
    {
        if (!SQL_SUCCEEDED(calls_.alloc_handle(type, parent, &handle_)))
            handle_ = SQL_NULL_HANDLE;
    }
    ~Handle()
    {
        if (handle_ != SQL_NULL_HANDLE)
            calls_.free_handle(type_, handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SQLHANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }

private:
    const Calls& calls_;
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

}  // namespace

std::optional<QString> odbc_driver_manager_version()
{
    Calls c{};
    if (!bind(c.alloc_handle, "SQLAllocHandle") || !bind(c.free_handle, "SQLFreeHandle") ||
        !bind(c.set_env_attr, "SQLSetEnvAttr") || !bind(c.get_env_attr, "SQLGetEnvAttr") ||
        !bind(c.get_info, "SQLGetInfo"))
        return std::nullopt;
    // Stands after the calls and before the connection handle: destruction runs backwards, so the
    // connection goes first, as ODBC requires, and the calls last.
    Handle env(c, SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    if (!env)
        return std::nullopt;
    // ODBC wants the version declared before a connection handle is allocated from the
    // environment; the number itself travels in the pointer argument.
    c.set_env_attr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    std::array<char, 64> text{};
    SQLINTEGER length = 0;
    // Offering 63 of the 64 zeroed bytes keeps the last one zero, so the text is terminated
    // however long the answer.
    if (SQL_SUCCEEDED(c.get_env_attr(env.get(), unixodbc_version, text.data(), SQLINTEGER(text.size() - 1), &length)) &&
        text[0] != '\0')
        return QStringLiteral("unixODBC ") + QString::fromLatin1(text.data());
    // Any other driver manager says its ODBC version on a connection handle not yet connected.
    Handle dbc(c, SQL_HANDLE_DBC, env.get());
    SQLSMALLINT info_length = 0;
    text.fill('\0');
    if (dbc &&
        SQL_SUCCEEDED(c.get_info(dbc.get(), SQL_DM_VER, text.data(), SQLSMALLINT(text.size() - 1), &info_length)))
        return QStringLiteral("ODBC ") + QString::fromLatin1(text.data());
    return std::nullopt;
}

}  // namespace platform
