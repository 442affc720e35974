#include <gtest/gtest.h>

#include "server/path_mapping.h"

using vantord::map_remote_name;

namespace {

struct mapping {
    std::string name;
    std::string path;  // folders and file joined with '/', empty when refused
};

class remote_name_mapping : public testing::TestWithParam<mapping> {};

TEST_P(remote_name_mapping, below_the_root_or_refused)
{
    auto mapped = map_remote_name(GetParam().name);
    std::string path;
    if (mapped) {
        for (const auto& f : mapped->folders)
            path += f + "/";
        path += mapped->file;
    }
    EXPECT_EQ(path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    table, remote_name_mapping,
    testing::Values(mapping{"D:\\MRDATA\\78\\00123456\\3.doc", "D/MRDATA/78/00123456/3.doc"},
                    mapping{"d:/a/b.doc", "d/a/b.doc"}, mapping{"plain.doc", "plain.doc"}, mapping{"D:", "D"},
                    // GBK in, UTF-8 out: 病历 is B2A1 C0FA, 乗 81 5C, 誠 D5 5C, € the single 80.
                    mapping{"\xb2\xa1\xc0\xfa\\1.doc", "\xe7\x97\x85\xe5\x8e\x86/1.doc"},
                    mapping{"D:\\MRDATA\\\x81\x5c\\1.doc", "D/MRDATA/\xe4\xb9\x97/1.doc"},
                    mapping{"D:\\MRDATA\\\x81\\1.doc",
                            "D/MRDATA/\xe4\xb9\x97"
                            "1.doc"},
                    mapping{"D:\\\xd5\x5c\\\xd5\x5c.doc", "D/\xe8\xaa\xa0/\xe8\xaa\xa0.doc"},
                    mapping{"\x80.doc", "\xe2\x82\xac.doc"},
                    // A trail byte never ends a part, so these cannot climb out either.
                    mapping{"a\\\x81\\..\\x", "a/\xe4\xb9\x97../x"}, mapping{"a\\..\x81\\x", "a/..\xe4\xb9\x97x"},
                    // Not GBK: a lead byte cut off or followed by a byte no trail can be, 0xFF,
                    // an unassigned code.
                    mapping{"a\\\x81", ""}, mapping{"\x81 .doc", ""}, mapping{"\xff.doc", ""},
                    mapping{"\xa2\xa0.doc", ""}, mapping{"\xd5\\x", "\xe8\xaa\xa0x"}, mapping{"a\\D:\\b", "a/D:/b"},
                    mapping{"..\\x", ""}, mapping{"a\\..\\x", ""}, mapping{"a\\.\\x", ""}, mapping{"\\x", ""},
                    mapping{"/x", ""}, mapping{"a\\\\x", ""}, mapping{"a\\", ""}, mapping{"", ""},
                    mapping{std::string("a\0b", 3), ""}, mapping{"a\\.vantor-store-1.part", ""},
                    mapping{"1:\\x", "1:/x"}));

}  // namespace
