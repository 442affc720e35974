// Remote names arrive as GBK bytes; on disk they are UTF-8, as Linux tools and administrators
// read them. Decoding the whole name first also means a trail byte of 0x5C (the second byte of
// 乗 81 5C or 誠 D5 5C) is part of its character, never a separator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantord {

// The name in UTF-8; empty when the bytes are not GBK (a stray or cut-off lead byte, a trail
// byte out of range, a code GBK leaves unassigned).
std::optional<std::string> gbk_to_utf8(std::string_view gbk);

// Whether names other than ASCII can be decoded here at all (the converter is installed).
bool gbk_names_supported();

}  // namespace vantord
