// vantor-cli: one call of libvantor from a shell, for checking a record file server.
//   vantor-cli get HOST REMOTE LOCAL [--no-overwrite]
//   vantor-cli put HOST LOCAL REMOTE [--option N]
//   vantor-cli delete HOST REMOTE
//   vantor-cli --help | --version
// Prints the result code and its meaning; exits 0 only when the result is 0, 2 when the command
// line cannot be used.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gbk_arguments.h"
#include "tools/result_meaning.h"
#include "transfer/vantor.h"

namespace {

constexpr const char* usage_text =
    "usage: vantor-cli get HOST REMOTE LOCAL [--no-overwrite]\n"
    "       vantor-cli put HOST LOCAL REMOTE [--option N]\n"
    "       vantor-cli delete HOST REMOTE\n"
    "       vantor-cli --help | --version\n"
    "Runs one call of libvantor against the record file server HOST (TCP port 6234) and prints\n"
    "its result code and meaning; exits 0 when the result is 0, 1 when it is not, 2 when the\n"
    "command line cannot be used. REMOTE is a name on the server (D:\\MRDATA\\78\\1.doc), sent\n"
    "as GBK; LOCAL is a file here.\n"
    "  --no-overwrite   get: leave an existing LOCAL alone (result -5)\n"
    "  --option N       put: 0 (the default) never replaces a document on the server; any other\n"
    "                   value replaces it\n";

int usage()
{
    std::fputs(usage_text, stderr);
    return 2;
}

#if !defined(_WIN32)
// The remote name as the server takes it: GBK, converted from what the shell typed.
bool remote_name_in_gbk(char*& name, std::string& storage)
{
    switch (locale_to_gbk(name, storage)) {
    case gbk_conversion::converted:
        name = storage.data();
        return true;
    case gbk_conversion::not_in_gbk:
        std::fprintf(stderr,
                     "vantor-cli: the remote name %s has characters that GBK cannot hold; "
                     "the record server takes GBK names only\n",
                     name);
        return false;
    case gbk_conversion::not_locale_text:
        std::fprintf(stderr, "vantor-cli: the remote name is not %s text (the locale's encoding)\n",
                     locale_encoding().c_str());
        return false;
    case gbk_conversion::no_converter:
        break;
    }
    std::fprintf(stderr, "vantor-cli: this system cannot convert %s to GBK (iconv)\n", locale_encoding().c_str());
    return false;
}
#endif

int report(vantor_operation op, int code)
{
    std::string_view meaning = result_meaning(op, code);
    std::printf("%d %.*s\n", code, static_cast<int>(meaning.size()), meaning.data());
    return code == VANTOR_OK ? 0 : 1;
}

int run(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];
    if (argc == 2 && (command == "--help" || command == "-h")) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (argc == 2 && command == "--version") {
        std::puts("vantor-cli " QUORLIN_VERSION);
        return 0;
    }
#if !defined(_WIN32)
    // Where the remote name stands: get and delete HOST REMOTE ..., put HOST LOCAL REMOTE.
    int remote = command == "put" ? 4 : 3;
    std::string gbk;
    if (remote < argc && !remote_name_in_gbk(argv[remote], gbk))
        return 2;
#endif
    if (command == "get" && (argc == 5 || argc == 6)) {
        int option = 1;
        if (argc == 6) {
            if (std::strcmp(argv[5], "--no-overwrite") != 0)
                return usage();
            option = 0;
        }
        return report(vantor_operation::get, get_file(argv[2], argv[3], argv[4], option));
    }
    if (command == "put" && (argc == 5 || argc == 7)) {
        // Without --option an existing document is never replaced (vantord reads 0 so).
        int option = 0;
        if (argc == 7) {
            std::string_view value = argv[6];
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), option);
            if (std::strcmp(argv[5], "--option") != 0 || ec != std::errc() || end != value.data() + value.size())
                return usage();
        }
        return report(vantor_operation::put, put_file(argv[2], argv[3], argv[4], option));
    }
    if (command == "delete" && argc == 4)
        return report(vantor_operation::remove, delete_file(argv[2], argv[3]));
    return usage();
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    int bad = 0;
    if (!gbk_arguments(argc, argv, arguments, bad)) {
        std::fprintf(stderr, "vantor-cli: argument %d has characters GBK cannot hold\n", bad);
        return 2;
    }
    std::vector<char*> pointers;
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return run(argc, pointers.data());
}
#else
int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    return run(argc, argv);
}
#endif
