#include "server/gbk_name.h"

#include <cerrno>
#include <iconv.h>

namespace vantord {
namespace {

class converter {
public:
    converter() : cd_(::iconv_open("UTF-8", "GBK")) {}
    ~converter()
    {
        if (valid())
            ::iconv_close(cd_);
    }
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

bool is_ascii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

}  // namespace

std::optional<std::string> gbk_to_utf8(std::string_view gbk)
{
    if (is_ascii(gbk))
        return std::string(gbk);
    converter cd;  // per call: a conversion state is not shared between sessions
    if (!cd.valid())
        return std::nullopt;
    // Each GBK character of one or two bytes becomes at most three bytes of UTF-8.
    std::string out(gbk.size() * 3, '\0');
    char* in = const_cast<char*>(gbk.data());
    std::size_t in_left = gbk.size();
    char* to = out.data();
    std::size_t out_left = out.size();
    if (::iconv(cd.get(), &in, &in_left, &to, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
        return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

bool gbk_names_supported()
{
    return converter().valid();
}

}  // namespace vantord
