#include "transfer/wide_path.h"

#if defined(_WIN32)
#include <windows.h>

namespace vantor {
namespace {
constexpr UINT gbk_code_page = 936;
}

wide_path::wide_path(const char* gbk)
{
    // -1: the terminating zero is converted too; invalid bytes fail instead of becoming '?'.
    int n = ::MultiByteToWideChar(gbk_code_page, MB_ERR_INVALID_CHARS, gbk, -1, text_, capacity);
    ok_ = n > 0;
}

}  // namespace vantor

#endif
