#pragma once
// One row of a store as the per-row rules and computed fields see it: cells and computed values
// by name.

#include "platform/core/dataview/cell.h"

#include <optional>
#include <string_view>

namespace platform::dataview {

class Store;

class RowRef {
public:
    RowRef(const Store& store, long row) : store_(store), row_(row) {}

    long row() const { return row_; }
    Cell value(std::string_view name) const;  // a column or a computed item
    bool is_null(std::string_view name) const;
    std::optional<double> number(std::string_view name) const;
    QString text(std::string_view name) const;

private:
    const Store& store_;
    long row_;
};

}  // namespace platform::dataview
