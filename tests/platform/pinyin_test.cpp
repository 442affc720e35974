// Pinyin readings of names and finding rows by what is typed.
#include "platform/core/find_index.h"
#include "platform/core/pinyin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Syllables = std::vector<std::string>;

platform::Pinyin& pinyin()
{
    static platform::Pinyin reader;
    return reader;
}

struct Reading {
    const char16_t* name;
    Syllables syllables;
};

// The test hospital's patients and users, and surnames that read otherwise as words.
const Reading readings[] = {
    {u"王建国", {"wang", "jian", "guo"}},
    {u"张伟", {"zhang", "wei"}},
    {u"李娜", {"li", "na"}},
    {u"王芳", {"wang", "fang"}},
    {u"钱七", {"qian", "qi"}},
    {u"孙强", {"sun", "qiang"}},
    {u"周杰", {"zhou", "jie"}},
    {u"刘洋洋", {"liu", "yang", "yang"}},
    {u"陈宝宝", {"chen", "bao", "bao"}},
    {u"吴一一", {"wu", "yi", "yi"}},
    {u"郑小宝", {"zheng", "xiao", "bao"}},
    {u"赵六", {"zhao", "liu"}},
    {u"单田芳", {"shan", "tian", "fang"}},  // not dan
    {u"曾国藩", {"zeng", "guo", "fan"}},  // not ceng
    {u"解晓东", {"xie", "xiao", "dong"}},  // not jie
    {u"王解放", {"wang", "jie", "fang"}},  // 解 after the surname reads as a word
    {u"Smith John", {"smith", "john"}},
    {u"阿依·买买提", {"a", "yi", "mai", "mai", "ti"}},
    {u"", {}},
};

TEST(Pinyin, ReadsNamesWithSurnamesAsSurnames)
{
    ASSERT_TRUE(pinyin().available());
    for (const Reading& r : readings) {
        const QString name = QString::fromUtf16(r.name);
        EXPECT_EQ(pinyin().syllables(name), r.syllables) << name.toStdString();
        EXPECT_EQ(pinyin().syllables(name), r.syllables) << name.toStdString() << " read again";
    }
}

struct Typed {
    const char* typed;
    bool finds;
};

TEST(FindIndex, TypedTextFindsByNumberOrPinyin)
{
    const platform::FindEntry wang_jian_guo{"12", {"wang", "jian", "guo"}};
    const Typed cases[] = {
        {"1", true},     {"12", true},    {"2", false},          {"123", false},     {"wjg", true},
        {"WJG", true},   {"wangj", true}, {"wangjianguo", true}, {"wjianguo", true}, {"wangjg", true},
        {"w", true},     {"wa", true},    {"jg", false},         {"wjgx", false},    {"wangx", false},
        {"wjg1", false}, {"", false},     {"w j", false},        {"wanjg", true},
    };
    for (const Typed& c : cases)
        EXPECT_EQ(platform::finds(wang_jian_guo, c.typed), c.finds) << '"' << c.typed << '"';

    // A take that is too greedy must give way: "xian" over xi an… is x(i) + an.
    const platform::FindEntry xi_an{"", {"xi", "an", "ning"}};
    EXPECT_TRUE(platform::finds(xi_an, "xian"));
    EXPECT_TRUE(platform::finds(xi_an, "xan"));
    EXPECT_FALSE(platform::finds(xi_an, "1"));
    // A bed without a patient is found by its number only.
    const platform::FindEntry empty_bed{"3", {}};
    EXPECT_TRUE(platform::finds(empty_bed, "3"));
    EXPECT_FALSE(platform::finds(empty_bed, "w"));
}

TEST(FindIndex, FindsTheNextRowGoingRound)
{
    const platform::FindIndex index({
        {"1", {"zhang", "wei"}},
        {"2", {"li", "na"}},
        {"3", {}},
        {"11", {"zhao", "liu"}},
        {"1", {"wang", "fang"}},
    });
    struct Case {
        const char* typed;
        long after;
        long row;
    } const cases[] = {
        {"1", 0, 1}, {"1", 1, 4}, {"1", 4, 5},  {"1", 5, 1},  {"11", 0, 4}, {"11", 4, 4},
        {"z", 0, 1}, {"z", 1, 4}, {"zl", 0, 4}, {"zw", 1, 1}, {"w", 3, 5},  {"lina", 0, 2},
        {"x", 2, 0}, {"9", 0, 0}, {"3", 3, 3},  {"1", -1, 1}, {"1", 99, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.find(c.typed, c.after), c.row) << '"' << c.typed << "\" after " << c.after;
    EXPECT_EQ(platform::FindIndex().find("1", 0), 0);
}

}  // namespace
