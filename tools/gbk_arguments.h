// The command line as GBK bytes, the text the library and the record server take. On Windows the
// arguments are read as UTF-16 and converted, so a Chinese path typed in any console code page
// arrives whole; elsewhere a remote name is converted from the locale's encoding (UTF-8 on a
// usual shell), and local paths pass as given, as the file system takes them.
#pragma once

#include <string>
#include <string_view>

#if defined(_WIN32)
#include <vector>

// The arguments of wmain converted to GBK; false, with the first argument that has no GBK
// form, when one cannot be converted.
bool gbk_arguments(int argc, wchar_t** argv, std::vector<std::string>& out, int& bad_index);
#else

enum class gbk_conversion {
    converted,
    not_locale_text,  // the bytes are not text in the locale's encoding
    not_in_gbk,  // a character that GBK has no code for
    no_converter,  // this system cannot convert between the two (iconv lacks one)
};

// text, in the encoding of the locale set with setlocale(LC_CTYPE, ""), as GBK in out. The C
// and POSIX locales are read as UTF-8, as a shell without a locale nowadays types.
gbk_conversion locale_to_gbk(std::string_view text, std::string& out);

// The encoding locale_to_gbk reads ("UTF-8", "GB18030", ...).
std::string locale_encoding();
#endif
