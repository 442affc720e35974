#pragma once
// The patient's sub-directory on the record file server: the identifier's last two bytes (one
// byte gets a "0" in front), a backslash, the rest of the identifier padded on the left with "0"
// to eight bytes (never cut), a backslash. 12345678 gives 78\00123456\. Absent for an absent
// identifier; bytes are counted, not characters.

#include "platform/core/text.h"

platform::Text gf_gen_mr_path(const platform::Text& patient_id);
