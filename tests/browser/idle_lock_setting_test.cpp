// The idle lock's setting in quorlin.ini.
#include "browser/idle_lock_setting.h"
#include "tests/support/work_dir.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The value counts minutes and may have a fraction: "0.5" gives 0.5 * 60000 = 30000 ms. Blanks
// around the number are accepted, but trailing text, an exponent or a second number makes the
// whole value count as 0 ms, as do zero and negatives. Huge values stop at 604800000 ms, seven
// days.
TEST(idle_lock_setting, minutes_or_no_lock)
{
    struct Case {
        const char* value;
        std::chrono::milliseconds after;
    } const cases[] = {
        {"5", 300000ms},
        {" 2 ", 120000ms},
        {"0.5", 30000ms},
        {"0.01", 600ms},
        {"", 0ms},
        {"0", 0ms},
        {"-1", 0ms},
        {"abc", 0ms},
        {"5min", 0ms},
        {"1e3", 0ms},
        {"nan", 0ms},
        {"inf", 0ms},
        {"99999999", 604800000ms},
        {"5 6", 0ms},
    };
    // The quotes keep an empty or blank-padded value visible in a failure message.
    for (const Case& c : cases)
        EXPECT_EQ(idle_lock_after(platform::Text(c.value)), c.after) << '"' << c.value << '"';
}

// A missing file, section or value reads as 0 ms, the same result as an explicit zero.
TEST(idle_lock_setting, read_from_the_initialisation_file)
{
    test_support::WorkDir dir;
    const platform::Text ini("quorlin.ini");
    EXPECT_EQ(idle_lock_setting(ini), 0ms) << "no file";
    dir.write("quorlin.ini", "[DataBase]\r\nservername=x\r\n");
    EXPECT_EQ(idle_lock_setting(ini), 0ms) << "no section";
    dir.write("quorlin.ini", "[DataBase]\r\nservername=x\r\n[Security]\r\nIdleLock=3\r\n");
    EXPECT_EQ(idle_lock_setting(ini), 180000ms);
    dir.write("quorlin.ini", "[security]\r\nidlelock=\r\n");
    EXPECT_EQ(idle_lock_setting(ini), 0ms) << "empty";
}
