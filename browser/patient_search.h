#pragma once
// Type-to-find in the patient list: the typed digits find a bed by its number, the typed
// letters a patient by the pinyin of the name (see platform/core/find_index.h), searching from the
// row after the one current when the search began. The row found becomes current as a click
// would make it (the patient row change runs). The index of the list's rows is built anew by
// refresh(), after each fill, on a thread of its own; a search waits for it if it is not done.

#include "platform/core/find_index.h"
#include "platform/widgets/type_ahead.h"

#include <future>
#include <memory>
#include <vector>

namespace platform {
class Pinyin;
namespace dataview {
class Control;
}
}  // namespace platform

class patient_search {
public:
    // The list's columns: bed number and name.
    patient_search(platform::dataview::Control& list, platform::Pinyin& pinyin);
    ~patient_search();
    patient_search(const patient_search&) = delete;
    patient_search& operator=(const patient_search&) = delete;

    // After a fill (and its filter): the rows to search are the list's rows now. A search under
    // way ends. Does not wait for the index of an earlier fill.
    void refresh();
    platform::TypeAhead& keys() { return *keys_; }

    // Makes current the row that `typed` finds; false when none (the row stays).
    bool search(const QString& typed, bool first);

private:
    const platform::FindIndex& index();

    platform::dataview::Control& list_;
    platform::Pinyin& pinyin_;
    std::future<platform::FindIndex> building_;
    std::vector<std::future<platform::FindIndex>> superseded_;  // builds of earlier fills, let finish
    platform::FindIndex index_;
    long origin_ = 0;
    std::unique_ptr<platform::TypeAhead> keys_;
};
