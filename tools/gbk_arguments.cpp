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
        int n = ::WideCharToMultiByte(gbk_code_page, WC_NO_BEST_FIT_CHARS, argv[i], -1, nullptr, 0, nullptr, &lost);
        std::string bytes(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
        if (n > 0)
            n = ::WideCharToMultiByte(gbk_code_page, WC_NO_BEST_FIT_CHARS, argv[i], -1, bytes.data(), n, nullptr,
                                      &lost);
        if (n <= 0 || lost) {
            bad_index = i;
            return false;
        }
        bytes.resize(static_cast<std::size_t>(n - 1));  // without the terminating zero
        out.push_back(std::move(bytes));
    }
    return true;
}
#else
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace {

bool is_ascii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// text converted whole into out; 0, or why not: EILSEQ (a byte sequence that is no character of
// from, or a character that to has no code for), EINVAL (a cut-off character), ENOENT (no such
// converter).
int convert(const char* to, const std::string& from, std::string_view text, std::string& out)
{
    iconv_t cd = ::iconv_open(to, from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return ENOENT;
    // GBK takes two bytes, UTF-8 up to four, for a character that takes at least one byte here.
    out.assign(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* into = out.data();
    std::size_t out_left = out.size();
    int error = ::iconv(cd, &in, &in_left, &into, &out_left) == static_cast<std::size_t>(-1) ? errno : 0;
    ::iconv_close(cd);
    if (error == 0 && in_left != 0)
        error = EINVAL;
    out.resize(error == 0 ? out.size() - out_left : 0);
    return error;
}

}  // namespace

std::string locale_encoding()
{
    std::string codeset = ::nl_langinfo(CODESET);
    if (codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset.empty())
        return "UTF-8";
    return codeset;
}

gbk_conversion locale_to_gbk(std::string_view text, std::string& out)
{
    if (is_ascii(text)) {
        out.assign(text);
        return gbk_conversion::converted;
    }
    const std::string from = locale_encoding();
    switch (convert("GBK", from, text, out)) {
    case 0:
        return gbk_conversion::converted;
    case ENOENT:
        return gbk_conversion::no_converter;
    case EILSEQ:
        break;
    default:
        return gbk_conversion::not_locale_text;
    }
    // EILSEQ stands for both a byte that is no character and a character without a GBK code:
    // whether the same bytes read as text at all tells which.
    std::string as_utf8;
    return convert("UTF-8", from, text, as_utf8) == 0 ? gbk_conversion::not_in_gbk : gbk_conversion::not_locale_text;
}
#endif
