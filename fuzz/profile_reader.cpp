// The profile reader, two ways:
// - on any file and any section and key names, a value found is a piece of one line of the file
//   as it is read (from UTF-8 when the file is valid UTF-8);
// - on a file written from made-up GBK names (ASCII letters and digits, double-byte characters
//   with any second byte) that is not valid UTF-8 it finds the value, also when asked with the
//   letters in the other case.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/oracle.h"
#include "fuzz/scratch_folder.h"
#include "platform/core/profile.h"

namespace {

using fuzz::check;
using platform::Text;

const Text absent("\x01 absent");

struct made_name {
    std::string as_written;
    std::string as_asked;  // its ASCII letters in the other case
};

made_name make_name(FuzzedDataProvider& input)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    made_name name;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 8);
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = input.ConsumeIntegral<std::uint8_t>();
        if (b < 0x80) {
            const char c = alphabet[b % alphabet.size()];
            name.as_written += c;
            name.as_asked += c >= 'a' ? char(c - 32) : c >= 'A' ? char(c + 32) : c;
        } else {
            // Any second byte GBK allows: 0x40-0xFE but 0x7F, among them '[' ']' '\' and letters.
            auto second = input.ConsumeIntegralInRange<std::uint8_t>(0x40, 0xFD);
            if (second >= 0x7F)
                ++second;
            const std::string pair{char(0x81 + b % 0x7E), char(second)};
            name.as_written += pair;
            name.as_asked += pair;
        }
    }
    return name;
}

void write(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::scratch_folder scratch("profile");
    const Text file(scratch.file("quorlin.ini"));
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        const made_name section = make_name(input);
        const made_name key = make_name(input);
        std::string value = input.ConsumeRandomLengthString(40);
        for (char& c : value)
            c = char(0x21 + static_cast<unsigned char>(c) % 0x5E);  // printable, no blank
        const std::string content = "[" + section.as_written + "]\r\n" + key.as_written + "=" + value + "\r\n";
        // GBK names whose bytes happen to be valid UTF-8 make a file that is read as UTF-8.
        if (platform::profile_text(content) != content)
            return 0;
        write(file.bytes(), content);
        const Text found = platform::profile_string(file, Text(section.as_asked), Text(key.as_asked), absent);
        check(found == Text(value), "the value of a made-up section and key is found");
        return 0;
    }
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string content = input.ConsumeRemainingBytesAsString();
    write(file.bytes(), content);
    const Text found = platform::profile_string(file, Text(section), Text(key), absent);
    check(!found.is_null(), "a value or the default");
    if (found == absent)
        return 0;
    check(found.bytes().find('\n') == std::string::npos, "a value within one line");  // LF or CR LF ends one
    check(platform::profile_text(content).find(found.bytes()) != std::string::npos, "a value from the file as read");
    return 0;
}
