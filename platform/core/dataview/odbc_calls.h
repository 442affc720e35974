#pragma once
// The driver manager's functions that the block fetch calls, bound at their first use. Linking
// the driver manager into the program would load it (and what it needs) at every start-up, before
// the first window; the block fetch only ever runs on a connection Qt's ODBC driver has opened, so
// by then that driver has loaded the same library and binding it costs nothing.

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace platform::dataview {

struct OdbcCalls {
    decltype(&SQLAllocHandle) alloc_handle;
    decltype(&SQLFreeHandle) free_handle;
    decltype(&SQLSetStmtAttr) set_stmt_attr;
    decltype(&SQLBindParameter) bind_parameter;
    decltype(&SQLExecDirectW) exec_direct;
    decltype(&SQLPrepareW) prepare;
    decltype(&SQLExecute) execute;
    decltype(&SQLFreeStmt) free_stmt;
    decltype(&SQLNumResultCols) num_result_cols;
    decltype(&SQLDescribeColW) describe_col;
    decltype(&SQLBindCol) bind_col;
    decltype(&SQLFetch) fetch;
};

// nullptr when the driver manager or one of its functions cannot be found; the block fetch then
// declines and the retrieval goes through Qt SQL.
const OdbcCalls* odbc_calls();

}  // namespace platform::dataview
