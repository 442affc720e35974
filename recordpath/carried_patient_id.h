#pragma once
// A patient id as it goes to the database and into the record path: the GBK bytes of exactly the
// text the database gave, or nothing. nullopt for an id that GBK cannot carry unchanged (a '?'
// in place of a character would name another patient) or that holds a character the path cannot
// carry inside a name: a control character (a NUL would end the name early) or a slash or
// backslash (read as a separator). An absent id stays absent.

#include "platform/core/text.h"

#include <QString>
#include <optional>
#include <string_view>

namespace platform::dataview {
class Control;
}

namespace recordpath {

std::optional<platform::Text> carried_patient_id(const QString& id);
// The id in a column of a list's row.
std::optional<platform::Text> carried_patient_id(const platform::dataview::Control& list, long row,
                                                 std::string_view column);

}  // namespace recordpath
