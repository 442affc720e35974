#pragma once
// The idle lock's setting: key "idlelock" of section "security" of the initialisation file, the
// minutes without input after which the main window locks (a decimal fraction is allowed).
// Missing, empty, zero, negative or not a number: no lock.

#include "platform/core/text.h"

#include <chrono>

// The time as given; 0 for no lock. Longer than a week is taken as a week.
std::chrono::milliseconds idle_lock_after(const platform::Text& value);
// Read from the file.
std::chrono::milliseconds idle_lock_setting(const platform::Text& ini_file);
