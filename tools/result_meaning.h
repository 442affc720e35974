// What a result code of vantor means, per operation, in words for IT staff.
#pragma once

#include <string_view>

enum class vantor_operation { put, get, remove };

std::string_view result_meaning(vantor_operation op, int code);
