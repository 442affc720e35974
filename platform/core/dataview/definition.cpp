/*
 * Looks up columns and layout items by exact name; the first match wins. The pointer from item()
 * points into layout.items, so changing that vector can invalidate it.
 */
#include "platform/core/dataview/definition.h"

namespace platform::dataview {

int Definition::column_index(std::string_view column) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column)
            return static_cast<int>(i);
    return -1;
}

const Item* Definition::item(std::string_view item_name) const
{
    for (const Item& it : layout.items)
        if (it.name == item_name)
            return &it;
    return nullptr;
}

}  // namespace platform::dataview
