#pragma once
// The names of the faces the windows and views are designed in: "宋体" (SimSun) for Chinese, and
// "Arial" for the other texts (Chinese ones among them). The core names them in definitions; the
// widgets make fonts of them and give them their substitutes (platform/widgets/fonts.h).

#include <QString>

namespace platform {

inline QString song_ti_family()
{
    return QStringLiteral("宋体");
}

inline QString latin_family()
{
    return QStringLiteral("Arial");
}

}  // namespace platform
