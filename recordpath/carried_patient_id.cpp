/*
 * Screens a patient id in two steps, first for characters a path name cannot hold, then for an
 * exact GBK conversion; the list overload sends its cell's text through the same checks.
 */
#include "recordpath/carried_patient_id.h"

#include "platform/core/gbk.h"
#include "platform/widgets/dataview/control.h"

#include <algorithm>

namespace recordpath {

std::optional<platform::Text> carried_patient_id(const QString& id)
{
    if (id.isNull())
        return platform::Text::null();
    // Tested on the UTF-16 text, because in GBK bytes 0x5C may be half a character.
    const bool path_carries = std::none_of(id.cbegin(), id.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\\' || c == u'/';
    });
    if (!path_carries)
        return std::nullopt;
    std::optional<std::string> bytes = platform::to_gbk_exact(id);
    if (!bytes)
        return std::nullopt;
    return platform::Text(std::move(*bytes));
}

std::optional<platform::Text> carried_patient_id(const platform::dataview::Control& list, long row,
                                                 std::string_view column)
{
    return carried_patient_id(platform::dataview::cell_text(list.store().value(row, column)));
}

}  // namespace recordpath
