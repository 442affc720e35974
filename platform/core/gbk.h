#pragma once
// The one place where GBK bytes meet Qt's UTF-16. A byte sequence that is not GBK, or a character
// GBK lacks, becomes a replacement character: never a crash, never a silent truncation.

#include "platform/core/text.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

QString from_gbk(std::string_view bytes);
std::string to_gbk(QStringView text);
// The GBK bytes of a text only when they are the text itself: nullopt when a character would be
// replaced or mapped to a lookalike. For values that select something (an identifier), where a
// '?' in place of a character would name another.
std::optional<std::string> to_gbk_exact(QStringView text);

// NULL maps to a null QString and back.
QString to_qstring(const Text& text);
Text to_text(const QString& text);

}  // namespace platform
