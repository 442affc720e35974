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

// "宋体"'s substitutes; the Latin face's and the application's own face's Chinese characters
// taken from them (take_chinese_from_song_ti). Each of the two loads its face once here.
void install_font_substitutes();

// Chinese characters in `family` are drawn from the face "宋体" draws them from, its own letters
// from the face it resolves to. Left to the system, they come from the first face it offers for
// Chinese: where that is the proportional sibling of 宋体's one-width substitute in the same
// collection file (faces 0 and 1 of one .ttc), the file is mapped once per face, and a Chinese
// font file is megabytes. The two siblings' Chinese glyphs are the same.
void take_chinese_from_song_ti(const QString& family);

}  // namespace platform
