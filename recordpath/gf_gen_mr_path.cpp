#include "recordpath/gf_gen_mr_path.h"

using platform::Text;

Text gf_gen_mr_path(const Text& patient_id)
{
    if (patient_id.is_null())
        return Text::null();
    Text ls_path = platform::right(patient_id, 2);
    // One byte leaves nothing for the stem: left() of a negative count is empty.
    Text ls_temp = platform::left(patient_id, patient_id.length() - 2);
    if (ls_path.length() == 1)
        ls_path = Text("0") + ls_path;
    ls_path += Text("\\");
    if (ls_temp.length() < 8)
        ls_temp = platform::left(Text("00000000"), 8 - ls_temp.length()) + ls_temp;
    return ls_path + ls_temp + Text("\\");
}
