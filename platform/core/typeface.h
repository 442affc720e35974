#pragma once
// The name of the Chinese face the windows and views are designed in, "宋体" (SimSun). The core
// names it in definitions; the widgets make fonts of it and its substitutes
// (platform/widgets/fonts.h).

#include <QString>

namespace platform {

inline QString song_ti_family()
{
    return QStringLiteral("宋体");
}

}  // namespace platform
