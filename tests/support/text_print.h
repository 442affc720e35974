#pragma once
// GoogleTest shows a platform::Text as its bytes (and NULL as such) in failure messages.

#include "platform/core/text.h"

#include <ostream>

namespace platform {

inline void PrintTo(const Text& text, std::ostream* os)
{
    if (text.is_null())
        *os << "NULL";
    else
        *os << '"' << text.bytes() << '"';
}

}  // namespace platform
