/*
 * Tells whether a stream leads to the journal by comparing device and inode numbers, and gives
 * each priority its line prefix.
 */
#include "server/journal.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace vantord {

bool is_journal_stream(int fd)
{
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr)
        return false;
    unsigned long long device = 0, inode = 0;
    struct stat st;
    // The variable alone proves nothing, since a child process inherits it even with its stream
    // redirected; "8:1234" counts only if fstat reports device 8 and inode 1234.
    return std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 && ::fstat(fd, &st) == 0 &&
           static_cast<unsigned long long>(st.st_dev) == device && static_cast<unsigned long long>(st.st_ino) == inode;
}

const char* prefix(priority p)
{
    switch (p) {
    case priority::error:
        return "<3>";
    case priority::warning:
        return "<4>";
    case priority::info:
        break;
    }
    return "<6>";
}

void report_fatal(std::string_view what)
{
    // Worked out at the first call and kept for the life of the process.
    static const bool journal = is_journal_stream(2);
    std::string line = journal ? prefix(priority::error) : "";
    line.append("vantord: ").append(what).append("\n");
    std::fputs(line.c_str(), stderr);
}

}  // namespace vantord
