#pragma once
// Names read as pinyin from a table of our own (pinyin_table.h), so that a surname reads as a
// surname (单 shan, 曾 zeng, 解 xie) and the rest of the name as usual. Stateless: safe to use from
// several threads.

#include <QString>
#include <string>
#include <vector>

namespace platform {

class Pinyin {
public:
    // The name's syllables in lower-case ASCII, one per Han character, Latin words as they are
    // (lower case, marks dropped: é → e): 王建国 → wang, jian, guo. Han characters are read only
    // where the build had the table.
    std::vector<std::string> syllables(const QString& name) const;

    // false when the build had no table (nothing reads as pinyin; digits still find).
    bool available() const;
};

}  // namespace platform
