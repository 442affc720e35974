#include "server/options.h"

#include <charconv>
#include <string_view>

namespace vantord {
namespace {

bool parse_positive(std::string_view text, int& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

std::optional<options> parse_options(int argc, char** argv, std::string& error)
{
    options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--no-sync") {
            o.sync_stores = false;
            continue;
        }
        if (i + 1 >= argc) {
            error = "missing value after " + std::string(arg);
            return std::nullopt;
        }
        std::string_view value = argv[++i];
        if (arg == "--root") {
            o.root = value;
        } else if (arg == "--listen") {
            o.listen = value;
        } else if (arg == "--max-clients") {
            if (!parse_positive(value, o.max_clients)) {
                error = "--max-clients needs a positive number";
                return std::nullopt;
            }
        } else if (arg == "--idle-timeout") {
            if (!parse_positive(value, o.idle_timeout)) {
                error = "--idle-timeout needs a positive number of seconds";
                return std::nullopt;
            }
        } else {
            error = "unknown argument " + std::string(arg);
            return std::nullopt;
        }
    }
    if (o.root.empty()) {
        error = "--root DIR is required";
        return std::nullopt;
    }
    return o;
}

}  // namespace vantord
