// bench_odbc_client: the best client on the program's own stack, as a floor for its waits. One
// ODBC connection (the driver manager alone, no Qt) with the connection string it is given;
// statements executed directly or prepared once and executed again with new parameters; every
// value of every row read as text through a row-array cursor (256 rows a fetch).
//   bench_odbc_client CONNECTION_STRING     (a password in QUORLIN_FLOOR_PWD is added as PWD)
// Commands on standard input, one a line, fields apart by tabs (see client_protocol.h); each
// answered with one line "ok ROWS MS" (MS: the client's own time for the command) or "error …".
#include "client_protocol.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr SQLULEN block_rows = 256;
constexpr SQLULEN longest_text = 8190;

std::string diagnostic(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
        return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
    return "no diagnostic";
}

struct Column {
    SQLLEN width = 0;
    std::vector<char> values;
    std::vector<SQLLEN> indicators;
};

// A statement handle with its columns bound as text for a block of rows, and its parameters.
class Statement {
public:
    Statement(SQLHDBC connection, std::string types) : types_(std::move(types))
    {
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_);
        SQLSetStmtAttr(handle_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block_rows), 0);
        SQLSetStmtAttr(handle_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepare(const std::string& sql)
    {
        return check(SQLPrepare(handle_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));
    }

    // Executes (the prepared statement, or `direct_sql`) with the parameters and reads every row.
    // Returns the rows read, or -1.
    long run(const std::vector<std::optional<std::string>>& arguments, const std::string* direct_sql)
    {
        if (!bind_parameters(arguments))
            return -1;
        const SQLRETURN r =
            direct_sql
                ? SQLExecDirect(handle_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(direct_sql->c_str())), SQL_NTS)
                : SQLExecute(handle_);
        if (!check(r))
            return -1;
        if (columns_.empty() && !bind_columns())
            return -1;
        long rows = 0;
        std::size_t bytes = 0;
        for (;;) {
            const SQLRETURN f = SQLFetch(handle_);
            if (f == SQL_NO_DATA)
                break;
            if (!check(f))
                return -1;
            for (SQLULEN row = 0; row < fetched_; ++row) {
                // Every value looked at once, as a client that shows or keeps it would.
                for (const Column& c : columns_)
                    if (c.indicators[row] > 0)
                        bytes += static_cast<unsigned char>(c.values[row * static_cast<SQLULEN>(c.width)]);
                ++rows;
            }
        }
        SQLFreeStmt(handle_, SQL_CLOSE);
        checksum_ += bytes;
        if (direct_sql) {  // another text next time: its columns are bound again
            SQLFreeStmt(handle_, SQL_UNBIND);
            columns_.clear();
        }
        return rows;
    }

    const std::string& error() const { return error_; }

private:
    bool check(SQLRETURN r)
    {
        if (SQL_SUCCEEDED(r))
            return true;
        error_ = diagnostic(SQL_HANDLE_STMT, handle_);
        return false;
    }

    bool bind_parameters(const std::vector<std::optional<std::string>>& arguments)
    {
        parameters_ = arguments;
        indicators_.assign(arguments.size(), 0);
        wholes_.assign(arguments.size(), 0);
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const bool whole = i < types_.size() && types_[i] == 'i';
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            SQLRETURN r;
            if (whole) {
                indicators_[i] = parameters_[i] ? 0 : SQL_NULL_DATA;
                wholes_[i] = parameters_[i] ? std::stoll(*parameters_[i]) : 0;
                r = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &wholes_[i], 0,
                                     &indicators_[i]);
            } else {
                indicators_[i] = parameters_[i] ? static_cast<SQLLEN>(parameters_[i]->size()) : SQL_NULL_DATA;
                char* value = parameters_[i] ? parameters_[i]->data() : nullptr;
                r = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                     std::max<SQLULEN>(1, parameters_[i] ? parameters_[i]->size() : 1), 0, value, 0,
                                     &indicators_[i]);
            }
            if (!check(r))
                return false;
        }
        return true;
    }

    bool bind_columns()
    {
        SQLSMALLINT count = 0;
        if (!check(SQLNumResultCols(handle_, &count)))
            return false;
        columns_.resize(static_cast<std::size_t>(count));
        for (SQLSMALLINT c = 0; c < count; ++c) {
            SQLCHAR name[256];
            SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (!check(SQLDescribeCol(handle_, static_cast<SQLUSMALLINT>(c + 1), name, sizeof name, &name_length, &type,
                                      &size, &digits, &nullable)))
                return false;
            if (size == 0 || size > longest_text)
                size = longest_text;
            Column& column = columns_[static_cast<std::size_t>(c)];
            column.width = static_cast<SQLLEN>(4 * size + 64);  // UTF-8, and room for a date's or number's text
            column.values.assign(static_cast<std::size_t>(column.width) * block_rows, 0);
            column.indicators.assign(block_rows, 0);
            if (!check(SQLBindCol(handle_, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, column.values.data(),
                                  column.width, column.indicators.data())))
                return false;
        }
        return true;
    }

    SQLHSTMT handle_ = SQL_NULL_HSTMT;
    std::string types_;
    SQLULEN fetched_ = 0;
    std::vector<Column> columns_;
    std::vector<std::optional<std::string>> parameters_;
    std::vector<SQLLEN> indicators_;
    std::vector<long long> wholes_;
    std::size_t checksum_ = 0;
    std::string error_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_odbc_client CONNECTION_STRING\n");
        return 2;
    }
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    // The program asks for read-only access; so does its floor.
    SQLSetConnectAttr(connection, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    std::string connect = argv[1];
    if (const char* password = std::getenv("QUORLIN_FLOOR_PWD"); password && *password)
        connect += std::string(";PWD={") + password + "}";
    SQLCHAR out[1024];
    SQLSMALLINT out_length = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS, out,
                                        sizeof out, &out_length, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "bench_odbc_client: cannot connect: %s\n", diagnostic(SQL_HANDLE_DBC, connection).c_str());
        return 1;
    }
    std::map<std::string, std::unique_ptr<Statement>> prepared;
    Statement direct(connection, "");
    floor_client::serve([&](const floor_client::Command& command, std::string& error) -> long {
        if (command.verb == "prepare") {
            auto statement = std::make_unique<Statement>(connection, command.types);
            const long rows = statement->prepare(command.sql) ? 0 : -1;
            error = statement->error();
            prepared[command.name] = std::move(statement);
            return rows;
        }
        if (command.verb == "run") {
            const auto it = prepared.find(command.name);
            if (it == prepared.end()) {
                error = "no statement " + command.name;
                return -1;
            }
            const long rows = it->second->run(command.arguments, nullptr);
            error = it->second->error();
            return rows;
        }
        if (command.verb == "direct") {
            const long rows = direct.run({}, &command.sql);
            error = direct.error();
            return rows;
        }
        error = "unknown command";
        return -1;
    });
    prepared.clear();
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
