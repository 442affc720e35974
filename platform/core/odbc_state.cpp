/*
 * Reads the first SQLSTATE of a raw ODBC handle, or cancels a statement, past Qt. Each path checks
 * that the variant holds an SQLHANDLE, then calls a function resolved by name from one shared
 * library object. A failed lookup is remembered too: the state then stays empty and a cancel does
 * nothing.
 */
#include "platform/core/odbc_state.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace platform {

QLibrary& odbc_driver_manager()
{
#ifdef _WIN32
    static QLibrary library(QStringLiteral("odbc32"));
#else
    static QLibrary library(QStringLiteral("odbc"), 2);
#endif
    return library;
}

namespace {

std::string first_state(const QVariant& handle, SQLSMALLINT type)
{
    // The type check must come before the cast below, which would otherwise read foreign data as a
    // handle.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return {};
    const SQLHANDLE h = *static_cast<const SQLHANDLE*>(handle.constData());
    if (!h)
        return {};
    using GetDiagRec = decltype(&SQLGetDiagRecW);
    static const auto get_diag_rec = reinterpret_cast<GetDiagRec>(odbc_driver_manager().resolve("SQLGetDiagRecW"));
    if (!get_diag_rec)
        return {};
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[2] = {};
    SQLSMALLINT length = 0;
    // A message longer than one character is cut, which yields SQL_SUCCESS_WITH_INFO; that counts
    // as success because only the state is wanted.
    const SQLRETURN r = get_diag_rec(type, h, 1, state, &native, message, 2, &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return {};
    std::string ascii;
    for (int i = 0; i < 5 && state[i] != 0; ++i)
        ascii.push_back(static_cast<char>(state[i] & 0x7f));
    return ascii;
}

}  // namespace

std::string odbc_statement_state(const QVariant& statement_handle)
{
    return first_state(statement_handle, SQL_HANDLE_STMT);
}

std::string odbc_connection_state(const QVariant& connection_handle)
{
    return first_state(connection_handle, SQL_HANDLE_DBC);
}

void odbc_cancel(const QVariant& statement_handle)
{
    if (!statement_handle.isValid() || statement_handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return;
    const SQLHANDLE h = *static_cast<const SQLHANDLE*>(statement_handle.constData());
    using Cancel = decltype(&SQLCancel);
    static const auto cancel = reinterpret_cast<Cancel>(odbc_driver_manager().resolve("SQLCancel"));
    if (h && cancel)
        (void)cancel(h);
}

std::function<void()> odbc_canceller(const QVariant& statement_handle)
{
    // The copied variant holds the handle, not the statement, so the statement must outlive any
    // call.
    return [statement_handle] { odbc_cancel(statement_handle); };
}

}  // namespace platform
