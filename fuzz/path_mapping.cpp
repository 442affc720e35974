// vantord's mapping of remote names to places below its root, for any name. An accepted name
// must map inside the root (every part a plain name: not empty, not "." or "..", without a
// separator or NUL) and never onto a store's temporary name.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/oracle.h"
#include "server/path_mapping.h"

namespace {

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
    return 0;
}
