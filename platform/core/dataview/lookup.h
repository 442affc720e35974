#pragma once
// A drop-down lookup: the display text of the first child row whose data column equals a value.

#include <QHash>
#include <QString>
#include <optional>

namespace platform::dataview {

class Store;
struct DropDown;

class Lookup {
public:
    Lookup() = default;
    Lookup(const Store& child, const DropDown& dropdown);
    // nullopt when no child row holds the value.
    std::optional<QString> find(const QString& value) const;

private:
    QHash<QString, QString> first_;
};

}  // namespace platform::dataview
