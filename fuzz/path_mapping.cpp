// vantord's mapping of remote names to places below its root, for any name. An accepted name
// must map inside the root (every part a plain name: not empty, not "." or "..", without a
// separator or NUL) and never onto a store's temporary name. It must be GBK, and only a
// separator that is a character of its own separates: never the second byte of a double-byte
// character (81 5C), so two names never meet in one place.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/gbk_scan.h"
#include "fuzz/oracle.h"
#include "server/path_mapping.h"

namespace {

bool is_gbk(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == 0xFF)
            return false;
        if (c < 0x81)
            continue;
        const auto second = i + 1 < name.size() ? static_cast<unsigned char>(name[++i]) : 0;
        if (second < 0x40 || second == 0x7F || second == 0xFF)
            return false;
    }
    return true;
}

std::size_t separating_characters(const std::string& name)
{
    const std::vector<bool> second = fuzz::second_bytes(name);
    std::size_t n = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        n += !second[i] && (name[i] == '\\' || name[i] == '/');
    return n;
}

void check_part(const std::string& part)
{
    fuzz::check(!part.empty() && part != "." && part != "..", "part is a plain name");
    fuzz::check(part.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos, "part holds no separator");
    fuzz::check(!part.starts_with(vantord::staging_prefix), "part is no temporary name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const auto mapped = vantord::map_remote_name(name);
    if (!mapped)
        return 0;
    for (const std::string& folder : mapped->folders)
        check_part(folder);
    check_part(mapped->file);
    fuzz::check(is_gbk(name), "an accepted name is GBK");
    fuzz::check(mapped->folders.size() == separating_characters(std::string(name)),
                "only whole characters separate the parts");
    return 0;
}
