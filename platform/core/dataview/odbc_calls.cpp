/*
 * Resolves the ODBC functions by name, all or none: one missing name makes odbc_calls return
 * nullptr.
 */
#include "platform/core/dataview/odbc_calls.h"

#include "platform/core/odbc_state.h"

#include <optional>

namespace platform::dataview {

namespace {

template <class Function>
bool bind(Function& function, const char* name)
{
    // The cast takes its type from the field passed in, so the compiler cannot notice a name
    // paired with the wrong field.
    function = reinterpret_cast<Function>(odbc_driver_manager().resolve(name));
    return function != nullptr;
}

std::optional<OdbcCalls> bound_calls()
{
    OdbcCalls c{};
    if (bind(c.alloc_handle, "SQLAllocHandle") && bind(c.free_handle, "SQLFreeHandle") &&
        bind(c.set_stmt_attr, "SQLSetStmtAttr") && bind(c.bind_parameter, "SQLBindParameter") &&
        bind(c.exec_direct, "SQLExecDirectW") && bind(c.prepare, "SQLPrepareW") && bind(c.execute, "SQLExecute") &&
        bind(c.free_stmt, "SQLFreeStmt") && bind(c.num_result_cols, "SQLNumResultCols") &&
        bind(c.describe_col, "SQLDescribeColW") && bind(c.bind_col, "SQLBindCol") && bind(c.fetch, "SQLFetch"))
        return c;
    return std::nullopt;
}

}  // namespace

const OdbcCalls* odbc_calls()
{
    // Initialised once, even when threads arrive together; a failure is kept too and not tried
    // again in this process.
    static const std::optional<OdbcCalls> calls = bound_calls();
    return calls ? &*calls : nullptr;
}

}  // namespace platform::dataview
