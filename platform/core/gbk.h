#pragma once
// The one place where GBK bytes meet Qt's UTF-16. A byte sequence that is not GBK, or a character
// GBK lacks, becomes a replacement character: never a crash, never a silent truncation.

#include "platform/core/text.h"

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString from_gbk(std::string_view bytes);
std::string to_gbk(QStringView text);

// NULL maps to a null QString and back.
QString to_qstring(const Text& text);
Text to_text(const QString& text);

}  // namespace platform
