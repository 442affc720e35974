/*
 * An absent flag is folded into false before the text is chosen.
 */
#include "dberror/f_boolean_to_string.h"

platform::Text f_boolean_to_string(std::optional<bool> bparm)
{
    return bparm.value_or(false) ? platform::Text("True") : platform::Text("False");
}
