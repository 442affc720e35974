// vantor-cli: one call of libvantor from a shell, for checking a record file server.
//   vantor-cli get HOST REMOTE LOCAL [--no-overwrite]
//   vantor-cli put HOST LOCAL REMOTE [--option N]
//   vantor-cli delete HOST REMOTE
// Prints the result code and its meaning; exits 0 only when the result is 0.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(_WIN32)
#include <string>
#include <vector>

#include "tools/gbk_arguments.h"
#endif
#include "tools/result_meaning.h"
#include "transfer/vantor.h"

namespace {

int usage()
{
    std::fputs("usage: vantor-cli get HOST REMOTE LOCAL [--no-overwrite]\n"
               "       vantor-cli put HOST LOCAL REMOTE [--option N]\n"
               "       vantor-cli delete HOST REMOTE\n",
               stderr);
    return 2;
}

int report(vantor_operation op, int code)
{
    std::string_view meaning = result_meaning(op, code);
    std::printf("%d %.*s\n", code, static_cast<int>(meaning.size()), meaning.data());
    return code == 0 ? 0 : 1;
}

int run(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];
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
            if (std::strcmp(argv[5], "--option") != 0 || ec != std::errc() ||
                end != value.data() + value.size())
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
int main(int argc, char** argv) { return run(argc, argv); }
#endif
