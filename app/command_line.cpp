/*
 * Compares only argv[1] with two fixed words and writes a text put together at compile time, so an
 * answer needs neither the settings file nor the database.
 */
#include "app/command_line.h"

#include <cstring>

namespace {

constexpr const char* help_text =
    "usage: quorlin [--help | --version]\n"
    "Reads patients' medical record documents: log in with the hospital database account, pick\n"
    "a bed of the ward, read a document of the current visit in the word processor.\n"
    "Takes no other arguments. The settings come from quorlin.ini, looked for in the folder the\n"
    "program is started in, then in the folders of PATH, then "
#ifdef _WIN32
    "in the program's own folder.\n"
#else
    "in /etc/quorlin.\n"
#endif
    "  --help      show this text\n"
    "  --version   show the version\n";

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv, std::FILE* out)
{
    // argc may be 0 and argv[argc] is null; strcmp must not be given a null pointer.
    if (argc < 2 || argv[1] == nullptr)
        return std::nullopt;
    // The match is exact and looks at the first argument alone: "quorlin x --help" gives nullopt.
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("quorlin " QUORLIN_VERSION "\n", out);
        return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help_text, out);
        return 0;
    }
    return std::nullopt;
}
