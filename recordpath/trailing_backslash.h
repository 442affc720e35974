#pragma once
// A folder name made to end with one backslash. The last byte decides, not the last character:
// the second byte of a GBK character may be 0x5C, and such a name gets no backslash added. The
// program that files the documents joins names by this same rule, so stored paths rely on it.

#include "platform/core/text.h"

namespace recordpath {

// An absent name stays absent; an empty one becomes "\".
platform::Text with_trailing_backslash(const platform::Text& folder);

}  // namespace recordpath
