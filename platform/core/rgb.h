#pragma once
// The colours the windows and views are drawn in, one definition each, as plain red, green and
// blue: the core names colours without Qt's GUI types (platform/widgets/colours.h makes QColors
// of them). Silver is the windows' background and the face of every button.

namespace platform {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb silver{192, 192, 192};
inline constexpr Rgb grey{128, 128, 128};
inline constexpr Rgb blue{0, 0, 255};
inline constexpr Rgb navy{0, 0, 128};
inline constexpr Rgb green{0, 128, 0};
inline constexpr Rgb purple{128, 0, 128};

inline constexpr Rgb button_face = silver;

}  // namespace platform
