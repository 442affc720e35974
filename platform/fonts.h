#pragma once
// Font families the windows name that a workstation may lack. "宋体" (SimSun) is the Chinese
// Windows font; elsewhere a CJK font that is present takes its place, so texts never fall back
// to a face without Chinese glyphs.

namespace platform {

void install_font_substitutes();

}  // namespace platform
