// bench_libpq_client: PostgreSQL's own client library as a reference beside the ODBC floor:
// statements prepared once on the server (PQprepare) and executed again with new parameters
// (PQexecPrepared), or executed as they stand (PQexec); every value of every row looked at.
//   bench_libpq_client CONNINFO      (commands as bench_odbc_client's, see client_protocol.h)
#include "client_protocol.h"

#include <libpq-fe.h>

#include <vector>
#include <string>

namespace {

std::size_t checksum = 0;  // keeps the reads of the values

// The program's ? markers as PostgreSQL's $1, $2, … (no statement here holds a ? in a literal).
std::string numbered_markers(const std::string& sql)
{
    std::string out;
    int next = 0;
    for (char c : sql)
        if (c == '?') {
            out += '$';
            out += std::to_string(++next);
        } else {
            out += c;
        }
    return out;
}

long read_rows(PGresult* result, std::string& error)
{
    if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK) {
        error = PQresultErrorMessage(result);
        PQclear(result);
        return -1;
    }
    const int rows = PQntuples(result), columns = PQnfields(result);
    std::size_t bytes = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(result, r, c))
                bytes += static_cast<unsigned char>(PQgetvalue(result, r, c)[0]);
    PQclear(result);
    checksum += bytes;
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_libpq_client CONNINFO\n");
        return 2;
    }
    PGconn* connection = PQconnectdb(argv[1]);
    if (PQstatus(connection) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_libpq_client: cannot connect: %s\n", PQerrorMessage(connection));
        return 1;
    }
    floor_client::serve([&](const floor_client::Command& command, std::string& error) -> long {
        if (command.verb == "prepare")
            return read_rows(
                       PQprepare(connection, command.name.c_str(), numbered_markers(command.sql).c_str(), 0, nullptr),
                       error) < 0
                       ? -1
                       : 0;
        if (command.verb == "run") {
            std::vector<const char*> values;
            for (const auto& a : command.arguments)
                values.push_back(a ? a->c_str() : nullptr);
            return read_rows(PQexecPrepared(connection, command.name.c_str(), static_cast<int>(values.size()),
                                            values.data(), nullptr, nullptr, 0),
                             error);
        }
        if (command.verb == "direct")
            return read_rows(PQexec(connection, command.sql.c_str()), error);
        error = "unknown command";
        return -1;
    });
    PQfinish(connection);
    return 0;
}
