// The masking of passwords in DBParm for the error report. A password set with PWD= or
// Password= (any letter case, blanks around '=') anywhere among other settings must never
// survive into the masked text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "dberror/dbparm_mask.h"
#include "fuzz/oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string before = input.ConsumeRandomLengthString(64);
    std::string key = input.ConsumeBool() ? "pwd" : "password";
    for (char& c : key) {
        if (input.ConsumeBool())
            c = char(c - 32);
    }
    const std::string blanks_before(input.ConsumeIntegralInRange(0, 2), ' ');
    const std::string blanks_after(input.ConsumeIntegralInRange(0, 2), ' ');
    // A password of characters that cannot end a value: no quote, ';', brace or blank.
    static const std::string allowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()+,-./:<=>?@[]^_`|~";
    std::string password = input.ConsumeRandomLengthString(24);
    for (char& c : password)
        c = allowed[static_cast<unsigned char>(c) % allowed.size()];
    const char* ends[] = {"", ";", "'", "\""};
    const std::string end = ends[input.ConsumeIntegralInRange(0, 3)];
    const std::string after = input.ConsumeRemainingBytesAsString();
    if (password.size() < 4)
        return 0;

    const std::string setting = key + blanks_before + "=" + blanks_after;
    const std::string dbparm = before + ";" + setting + password + end + after;
    const std::string masked = mask_dbparm_passwords(dbparm);
    // Where the password may show legitimately: in the text around it, or in the mask itself.
    const std::string elsewhere = before + ";" + setting + "******" + end + after;
    if (elsewhere.find(password) != std::string::npos)
        return 0;
    fuzz::check(masked.find(password) == std::string::npos, "the password survived the mask");
    return 0;
}
