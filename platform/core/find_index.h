#pragma once
// Finding a row of a list from what the user types: digits find a row whose number starts with
// them, letters a row whose name they spell as pinyin, each syllable by its first letters at
// least ("wjg", "wangj", "wangjianguo" and "wjianguo" all find wang jian guo), from the first
// syllable on. Built once per fill of the list; finding is a plain scan, no reading of pinyin.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FindEntry {
    std::string number;  // decimal digits, e.g. the bed number "12"; may be empty
    std::vector<std::string> syllables;  // lower-case ASCII, see Pinyin::syllables
};

// Does the typed text (ASCII letters or digits, any case) find this entry? Mixed or other
// characters find nothing, nor does an empty text.
bool finds(const FindEntry& entry, std::string_view typed);

class FindIndex {
public:
    FindIndex() = default;
    explicit FindIndex(std::vector<FindEntry> entries) : entries_(std::move(entries)) {}

    long size() const { return static_cast<long>(entries_.size()); }

    // The first row (from 1) after `after` that the typed text finds, going round past the last
    // row to row 1 and ending with `after` itself; 0 when none.
    long find(std::string_view typed, long after) const;

private:
    std::vector<FindEntry> entries_;
};

}  // namespace platform
