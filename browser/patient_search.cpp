/*
 * Copies the list's bed numbers and names on the calling thread and turns them into an index on
 * another, so that thread never touches the list. A refresh leaves its build in building_; the
 * first search after it collects the result into index_, which later searches reuse. Call
 * refresh() whenever the rows change, since a match is a position in that copy and is used as a
 * row number.
 */
#include "browser/patient_search.h"

#include "platform/core/gbk.h"
#include "platform/core/pinyin.h"
#include "platform/core/whole_number.h"
#include "platform/widgets/dataview/control.h"

#include <chrono>
#include <vector>

namespace {

struct row_source {
    std::string number;
    QString name;
};

// A bed with no whole number, or a negative one, gives an empty string; its row still gets an
// entry, so later positions keep matching.
std::string bed_number(std::optional<double> bed)
{
    const auto number = platform::whole_number<long long>(bed);
    if (!number || *number < 0)
        return {};
    return std::to_string(*number);
}

}  // namespace

patient_search::patient_search(platform::dataview::Control& list, platform::Pinyin& pinyin)
    : list_(list), pinyin_(pinyin),
      keys_(std::make_unique<platform::TypeAhead>(
          list, [this](const QString& typed, bool first) { return search(typed, first); }))
{
}

// The builds hold a reference to the caller's Pinyin, so they all end before this object goes.
patient_search::~patient_search()
{
    if (building_.valid())
        building_.wait();
    for (auto& build : superseded_)
        build.wait();
}

void patient_search::refresh()
{
    keys_->finish();
    // A future of std::async waits for its thread when it goes: keep it until it is done.
    std::erase_if(superseded_, [](const auto& build) {
        return build.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (building_.valid())
        superseded_.push_back(std::move(building_));
    std::vector<row_source> rows;
    rows.reserve(static_cast<std::size_t>(std::max(0L, list_.rowcount())));
    for (long r = 1; r <= list_.rowcount(); ++r)
        rows.push_back(
            {bed_number(list_.getitemnumber(r, "bed_no")), platform::to_qstring(list_.getitemstring(r, "cname"))});
    building_ = std::async(std::launch::async, [&pinyin = pinyin_, rows = std::move(rows)] {
        std::vector<platform::FindEntry> entries;
        entries.reserve(rows.size());
        for (const row_source& row : rows)
            entries.push_back(
                {row.number, row.name.isEmpty() ? std::vector<std::string>{} : pinyin.syllables(row.name)});
        return platform::FindIndex(std::move(entries));
    });
}

const platform::FindIndex& patient_search::index()
{
    if (building_.valid())
        index_ = building_.get();
    return index_;
}

bool patient_search::search(const QString& typed, bool first)
{
    // Kept while the typed text grows: a match moves the current row, and longer text must still
    // search from the starting row.
    if (first)
        origin_ = list_.getrow();
    const long found = index().find(typed.toStdString(), origin_);
    if (found < 1 || found > list_.rowcount())
        return false;
    if (found != list_.getrow()) {
        list_.setrow(found);
        list_.scrolltorow(found);
    }
    return true;
}
