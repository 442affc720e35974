/*
 * Reads the kernel's account of this process under /proc and reports the memory it holds resident.
 * resident_kib takes the total from the status file, while resident_breakdown walks the mappings
 * in smaps, sorts each under a kind by its path and adds up the Rss figures. The walk relies on
 * the order in smaps, where a mapping's first line comes before its figures.
 */
#include "resident_memory.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include <unistd.h>

long resident_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

namespace {

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The first test that matches wins, so their order matters: libpq.so.5 is "database" only because
// that test comes before the general one for ".so".
std::string kind_of(const std::string& path, const std::string& program)
{
    // Besides mappings without a path, this takes the kernel's bracketed names, such as [heap] and
    // [stack].
    if (path.empty() || path[0] == '[')
        return "heap";
    const std::string file = path.substr(path.rfind('/') + 1);
    if (contains(path, "/fonts/") || contains(file, ".ttf") || contains(file, ".ttc") || contains(file, ".otf"))
        return "fonts";
    if (path == program)
        return "program";
    if (file.rfind("libQt6", 0) == 0)
        return "Qt";
    if (file.rfind("libicu", 0) == 0)
        return "ICU";
    for (const char* database : {"odbc", "psql", "libpq", "libssl", "libcrypto", "sqlite", "libgssapi", "libkrb5",
                                 "libk5crypto", "libldap", "liblber", "libsasl", "libkeyutils", "libcom_err"})
        if (contains(file, database))
            return "database";
    if (contains(file, ".so"))
        return "other libraries";
    return "other files";
}

}  // namespace

std::string resident_breakdown()
{
    std::ifstream maps("/proc/self/smaps");
    char program[4096] = {};
    // readlink adds no terminating null, so the length it returns bounds the string. On failure
    // the path stays empty and no mapping counts as the program.
    const ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
    const std::string program_path = n > 0 ? std::string(program, std::size_t(n)) : std::string();
    std::map<std::string, long> by_kind;
    std::map<std::string, std::pair<int, long>> fonts;  // file: mappings, KiB
    std::string line, path;
    while (std::getline(maps, line)) {
        // A mapping's first line: "start-end perms offset dev inode [path]".
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
            line.find(':') > 20) {
            // A hex digit alone would also let in field lines such as "Anonymous:", hence the
            // tests for an early dash and a late colon.
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode;
            fields >> range >> perms >> offset >> dev >> inode;
            path.clear();  // an anonymous mapping names nothing
            std::getline(fields >> std::ws, path);
            if (kind_of(path, program_path) == "fonts")
                ++fonts[path.substr(path.rfind('/') + 1)].first;
            continue;
        }
        if (line.rfind("Rss:", 0) == 0) {
            // The figure belongs to the mapping whose first line was read last, which path still
            // names.
            const long kib = std::stol(line.substr(4));
            const std::string kind = kind_of(path, program_path);
            by_kind[kind] += kib;
            if (kind == "fonts")
                fonts[path.substr(path.rfind('/') + 1)].second += kib;
        }
    }
    std::ostringstream out;
    const char* order[] = {"heap", "fonts", "Qt", "database", "ICU", "program", "other libraries", "other files"};
    for (const char* kind : order) {
        if (kind != order[0])
            out << ", ";
        // A kind with no mappings is created here as 0, so the line has all its kinds in the same
        // order.
        out << kind << ' ' << by_kind[kind];
        if (std::string(kind) == "fonts" && !fonts.empty()) {
            out << " (";
            bool first = true;
            for (const auto& [file, held] : fonts) {
                // Small fonts are left out of the list but remain in the total before it.
                if (held.second < 100)
                    continue;
                out << (first ? "" : " ") << file << " x" << held.first << ' ' << held.second;
                first = false;
            }
            out << ')';
        }
    }
    return out.str();
}
