#pragma once
// Writing RTF text: Chinese and every other character beyond ASCII as Unicode escapes with a
// '?' fallback, so the file is plain ASCII and any word processor reads it whatever its code page.

#include <QString>
#include <string>

namespace documents {

// `text` as RTF: the characters \ { } escaped, line feeds as paragraph ends.
std::string rtf_text(const QString& text);

}  // namespace documents
