#pragma once
// What each display object of a data view shows for a row, without widgets: the text after
// display format, code table or drop-down lookup; the text colour after its rule; whether it is
// visible. The grid and the free-form presenters both draw from here.

#include "platform/core/dataview/definition.h"
#include "platform/core/dataview/lookup.h"

#include <QString>
#include <unordered_map>

namespace platform::dataview {

class Store;

class Presentation {
public:
    explicit Presentation(const Store& store) : store_(store) {}

    const Store& store() const { return store_; }
    void set_lookup(const Item& item, Lookup lookup);

    // A value its code table or drop-down lacks is shown as stored; NULL shows nothing.
    QString text(long row, const Item& item) const;
    Rgb color(long row, const Item& item) const;
    bool visible(long row, const Item& item) const;

private:
    const Store& store_;
    std::unordered_map<const Item*, Lookup> lookups_;
};

}  // namespace platform::dataview
