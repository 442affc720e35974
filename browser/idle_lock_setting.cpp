/*
 * Turns the text of a setting, in minutes, into milliseconds, with zero meaning no lock.
 */
#include "browser/idle_lock_setting.h"

#include "platform/core/profile.h"

#include <charconv>
#include <cmath>

std::chrono::milliseconds idle_lock_after(const platform::Text& value)
{
    const std::string text = platform::trim(value).bytes();
    double minutes = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, minutes, std::chars_format::fixed);
    // The whole text must be a number: "5 min" leaves a rest and "1e3" stops at the e, so both
    // give 0.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(minutes) || minutes <= 0)
        return std::chrono::milliseconds(0);
    constexpr double week = 7 * 24 * 60;
    // Rounded up so that a tiny positive value does not become 0, which would mean no lock; 1.5
    // gives 90000.
    const double ms = std::ceil(std::min(minutes, week) * 60'000.0);
    return std::chrono::milliseconds(static_cast<long long>(ms));
}

std::chrono::milliseconds idle_lock_setting(const platform::Text& ini_file)
{
    return idle_lock_after(platform::profile_string(ini_file, "security", "idlelock", ""));
}
