// The command line as GBK bytes, the text the library takes. On Windows the arguments are read
// as UTF-16 and converted, so a Chinese path typed in any console code page arrives whole;
// elsewhere they pass as given.
#pragma once

#if defined(_WIN32)
#include <string>
#include <vector>

// The arguments of wmain converted to GBK; false, with the first argument that has no GBK
// form, when one cannot be converted.
bool gbk_arguments(int argc, wchar_t** argv, std::vector<std::string>& out, int& bad_index);
#endif
