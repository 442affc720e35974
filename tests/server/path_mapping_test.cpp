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
                    mapping{"d:/a/b.doc", "d/a/b.doc"}, mapping{"plain.doc", "plain.doc"},
                    mapping{"D:", "D"}, mapping{"\xb2\xa1\xc0\xfa\\1.doc", "\xb2\xa1\xc0\xfa/1.doc"},
                    mapping{"a\\D:\\b", "a/D:/b"}, mapping{"..\\x", ""}, mapping{"a\\..\\x", ""},
                    mapping{"a\\.\\x", ""}, mapping{"\\x", ""}, mapping{"/x", ""},
                    mapping{"a\\\\x", ""}, mapping{"a\\", ""}, mapping{"", ""},
                    mapping{std::string("a\0b", 3), ""}, mapping{"a\\.vantor-store-1.part", ""},
                    mapping{"1:\\x", "1:/x"}));

}  // namespace
