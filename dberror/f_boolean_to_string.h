#pragma once

#include "platform/core/text.h"

#include <optional>

// "True" for true; "False" for false and for an absent flag.
platform::Text f_boolean_to_string(std::optional<bool> bparm);
