#include "tools/gbk_arguments.h"

#if defined(_WIN32)
#include <windows.h>

namespace {
constexpr UINT gbk_code_page = 936;
}

bool gbk_arguments(int argc, wchar_t** argv, std::vector<std::string>& out, int& bad_index)
{
    out.clear();
    for (int i = 0; i < argc; ++i) {
        BOOL lost = FALSE;
        int n = ::WideCharToMultiByte(gbk_code_page, WC_NO_BEST_FIT_CHARS, argv[i], -1, nullptr, 0,
                                      nullptr, &lost);
        std::string bytes(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
        if (n > 0)
            n = ::WideCharToMultiByte(gbk_code_page, WC_NO_BEST_FIT_CHARS, argv[i], -1,
                                      bytes.data(), n, nullptr, &lost);
        if (n <= 0 || lost) {
            bad_index = i;
            return false;
        }
        bytes.resize(static_cast<std::size_t>(n - 1));  // without the terminating zero
        out.push_back(std::move(bytes));
    }
    return true;
}
#endif
