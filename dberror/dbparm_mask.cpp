#include "dberror/dbparm_mask.h"

#include <array>
#include <cctype>

namespace {

constexpr std::string_view mask = "******";

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A key starts the text or follows one of the separators of a DBParm or a connection string.
bool starts_key(std::string_view s, std::size_t at)
{
    if (at == 0)
        return true;
    const char before = s[at - 1];
    return before == ';' || before == '\'' || before == '"' || before == ',' || before == ' ' || before == '\t';
}

// The end of a value starting at `at`: a {braced} value runs to its closing brace ("}}" is an
// escaped brace), any other to the next ';' or quote, or the end.
std::size_t value_end(std::string_view s, std::size_t at)
{
    if (at < s.size() && s[at] == '{') {
        std::size_t i = at + 1;
        while (i < s.size()) {
            if (s[i] == '}') {
                if (i + 1 < s.size() && s[i + 1] == '}') {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return s.size();
    }
    const std::size_t end = s.find_first_of(";'\"", at);
    return end == std::string_view::npos ? s.size() : end;
}

}  // namespace

std::string mask_dbparm_passwords(std::string_view dbparm)
{
    static constexpr std::array<std::string_view, 2> keys = {"pwd", "password"};
    std::string out;
    out.reserve(dbparm.size());
    std::size_t i = 0;
    while (i < dbparm.size()) {
        bool masked = false;
        if (starts_key(dbparm, i)) {
            for (std::string_view key : keys) {
                if (!equals_ignoring_case(dbparm.substr(i, key.size()), key))
                    continue;
                std::size_t j = i + key.size();
                while (j < dbparm.size() && dbparm[j] == ' ')
                    ++j;
                if (j >= dbparm.size() || dbparm[j] != '=')
                    continue;
                ++j;
                while (j < dbparm.size() && dbparm[j] == ' ')
                    ++j;
                out.append(dbparm.substr(i, j - i));
                out.append(mask);
                i = value_end(dbparm, j);
                masked = true;
                break;
            }
        }
        if (!masked)
            out.push_back(dbparm[i++]);
    }
    return out;
}
