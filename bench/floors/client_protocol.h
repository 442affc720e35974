#pragma once
// The floor clients' commands, one a line on standard input, fields apart by tabs:
//   prepare NAME TYPES SQL    prepare SQL (? markers) once as NAME; TYPES one letter a marker:
//                             t text, i whole number
//   run NAME ARG…             execute NAME with the arguments (\N for NULL), read every row
//   direct SQL                execute SQL as it stands, read every row
// Each command is answered with one line: "ok ROWS MS" (MS: the client's own time for the
// command, from reading it to the last row read) or "error TEXT".

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace floor_client {

struct Command {
    std::string verb, name, types, sql;
    std::vector<std::optional<std::string>> arguments;
};

inline Command parse(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            break;
        from = tab + 1;
    }
    Command c;
    c.verb = fields[0];
    if (c.verb == "prepare" && fields.size() == 4) {
        c.name = fields[1];
        c.types = fields[2];
        c.sql = fields[3];
    } else if (c.verb == "run" && fields.size() >= 2) {
        c.name = fields[1];
        for (std::size_t i = 2; i < fields.size(); ++i)
            c.arguments.push_back(fields[i] == "\\N" ? std::nullopt : std::optional<std::string>(fields[i]));
    } else if (c.verb == "direct" && fields.size() == 2) {
        c.sql = fields[1];
    } else {
        c.verb.clear();  // not a command
    }
    return c;
}

inline void answer(long rows, const std::string& error, std::chrono::steady_clock::time_point start)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (rows < 0)
        std::printf("error %s\n", error.empty() ? "failed" : error.c_str());
    else
        std::printf("ok %ld %.4f\n", rows, ms);
    std::fflush(stdout);
}

// Says "ready", then answers each command on standard input until it ends with what
// `run(command, error)` gives: the rows read, or -1 with `error` set.
template <class Run>
void serve(Run&& run)
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const Command command = parse(line);
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const long rows = run(command, error);
        answer(rows, error, start);
    }
}

}  // namespace floor_client
