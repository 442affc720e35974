#pragma once
// The Chinese font the windows and views are designed in, "宋体" (SimSun), and the faces that
// take its place on a workstation without it. Its Latin letters all have one width, and the
// error report pads its labels for that: a substitute must keep them one width too, or the
// report's columns no longer line up.

#include "platform/core/typeface.h"

#include <QFont>
#include <QString>

namespace platform {

// "宋体" at the given size; normal weight unless bold.
QFont song_ti(int points, bool bold = false, bool italic = false);

void install_font_substitutes();

}  // namespace platform
