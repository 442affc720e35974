// Type-to-find on the patient list filled from the test hospital: department 12's nine beds
// (ward 1201: 张伟 bed 1, 李娜 2, 3 empty, bed 4 without a name, 赵六 5, 6 empty; ward 1202:
// 王芳 bed 1, 2 empty, 钱七 3), ordered by bed number.
#include "browser/patient_search.h"
#include "platform/core/gbk.h"
#include "platform/core/pinyin.h"
#include "platform/core/whole_number.h"
#include "platform/widgets/dataview/control.h"
#include "tests/support/test_database.h"
#include "views/d_pat_inward_all.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using platform::Text;

namespace {

// Fixture holding a patient list and the search that works on it. The search is built from the
// list and the pinyin table, so it is declared last and destroyed first; likewise the list goes
// before the transaction it was given.
struct patient_search_seed : ::testing::Test {
    platform::Transaction sqlca;
    platform::Pinyin pinyin;
    platform::dataview::Control list{views::d_pat_inward_all()};
    std::unique_ptr<patient_search> search;

    void SetUp() override
    {
        test_db::use(sqlca);
        sqlca.connect();
        ASSERT_EQ(sqlca.SQLCode, 0) << sqlca.SQLErrText.bytes();
        list.settransobject(sqlca);
        // More than nine rows must arrive, so that the filter below has something to drop.
        ASSERT_GT(list.retrieve(), 9);
        list.setfilter("dept_code", Text("12"));
        list.filter();
        ASSERT_EQ(list.rowcount(), 9);
        search = std::make_unique<patient_search>(list, pinyin);
        // Comes after the filter, so the search takes in the nine rows left and not the whole
        // retrieve.
        search->refresh();
    }

    QString name_at(long row) const { return platform::to_qstring(list.getitemstring(row, "cname")); }
    // A bed number that yields no whole number reads as -1, which no bed has.
    long bed_at(long row) const { return platform::whole_number<long>(list.getitemnumber(row, "bed_no")).value_or(-1); }
    // Scans from row 1, as rows count from 1, and returns the first row with exactly this name. 0
    // means that no row has it.
    long row_of(const char16_t* name) const
    {
        for (long r = 1; r <= list.rowcount(); ++r)
            if (name_at(r) == QString::fromUtf16(name))
                return r;
        return 0;
    }
};

}  // namespace

TEST_F(patient_search_seed, finds_by_bed_number_initials_and_whole_syllables)
{
    struct Case {
        const char* typed;
        const char16_t* name;
    } const cases[] = {
        {"zw", u"张伟"},      {"zhangw", u"张伟"}, {"ln", u"李娜"}, {"lina", u"李娜"}, {"zl", u"赵六"},
        {"zhaoliu", u"赵六"}, {"wangf", u"王芳"},  {"WF", u"王芳"}, {"qq", u"钱七"},   {"5", u"赵六"},
    };
    for (const Case& c : cases) {
        // Each case starts from 李娜, so a hit left over from the case before cannot pass for this
        // one's.
        ASSERT_EQ(list.setrow(row_of(u"李娜")) >= 0, true);
        const long before = list.getrow();
        EXPECT_TRUE(search->search(QString::fromLatin1(c.typed), true)) << c.typed;
        EXPECT_EQ(name_at(list.getrow()), QString::fromUtf16(c.name)) << c.typed;
        // Where the starting row is itself the match, the search must come back to it. The view
        // compares characters; == on the bare pointers would compare addresses.
        if (std::u16string_view(c.name) == u"李娜") {
            EXPECT_EQ(list.getrow(), before) << c.typed;
        }
    }
}

TEST_F(patient_search_seed, the_next_bed_of_a_number_and_no_match_leaves_the_row)
{
    // Two beds numbered 1 (张伟, 王芳): a new search for 1 goes from one to the other and back.
    list.setrow(row_of(u"张伟"));
    ASSERT_TRUE(search->search("1", true));
    EXPECT_EQ(name_at(list.getrow()), QStringLiteral("王芳"));
    ASSERT_TRUE(search->search("1", true));
    EXPECT_EQ(name_at(list.getrow()), QStringLiteral("张伟"));
    // Extending a search keeps a row that still matches.
    ASSERT_TRUE(search->search("z", true));
    // 张伟 matches z too, but is the current row, so the new search moves on to 赵六.
    const long zhao = list.getrow();
    EXPECT_EQ(name_at(zhao), QStringLiteral("赵六"));
    EXPECT_TRUE(search->search("zl", false));
    EXPECT_EQ(list.getrow(), zhao);

    // Attached only now, so the moves above are not counted.
    QSignalSpy changed(&list, &platform::dataview::Control::rowfocuschanged);
    // The beds run from 1 to 6, so 7 and 0 match none; zlx starts like 赵六's zl but goes on past
    // it.
    for (const char* typed : {"zlx", "xyz", "7", "0", "wjg"}) {
        EXPECT_FALSE(search->search(QString::fromLatin1(typed), true)) << typed;
        EXPECT_EQ(list.getrow(), zhao) << typed;
    }
    EXPECT_EQ(changed.count(), 0);
    // Empty beds are found by their numbers.
    ASSERT_TRUE(search->search("6", true));
    // Beds 3 and 6 are both nameless, so the number tells which was found.
    EXPECT_EQ(bed_at(list.getrow()), 6);
    EXPECT_EQ(name_at(list.getrow()), QString());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(patient_search_seed, typed_keys_make_the_row_current_and_show_in_the_label)
{
    list.resize(600, 400);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list, 5000));
    list.setfocus();
    list.setrow(1);
    QSignalSpy changed(&list, &platform::dataview::Control::rowfocuschanged);
    // Keys go to whichever widget holds the focus, which is why the window had to become active
    // first. The first q already lands on 钱七 and the second keeps that row, hence one change for
    // two keys.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("qq"));
    EXPECT_EQ(name_at(list.getrow()), QStringLiteral("钱七"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(search->keys().label().isVisible());
    EXPECT_EQ(search->keys().label().text(), QStringLiteral("qq"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(search->keys().label().isVisible());
}

TEST_F(patient_search_seed, a_refill_is_searched_as_it_now_is)
{
    list.setfilter("dept_code", Text("35"));
    list.filter();
    // The filter has replaced the rows, so the search must take them in again before it is used.
    search->refresh();
    ASSERT_EQ(list.rowcount(), 4);
    EXPECT_TRUE(search->search("lyy", true));
    EXPECT_EQ(name_at(list.getrow()), QStringLiteral("刘洋洋"));
    EXPECT_TRUE(search->search("zxb", true));
    EXPECT_EQ(name_at(list.getrow()), QStringLiteral("郑小宝"));
    // zw found 张伟 in department 12; failing here shows that nothing of the earlier rows is still
    // searched.
    EXPECT_FALSE(search->search("zw", true));
}
