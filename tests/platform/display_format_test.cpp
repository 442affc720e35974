// Display formats of fields. The tests run under the C locale (LC_ALL=C.UTF-8), in which dates
// are shown as on the Chinese workstations.
#include "platform/core/dataview/display_format.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using platform::dataview::Cell;
using platform::dataview::format_cell;

TEST(DisplayFormat, DatesUnderTheCLocaleReadAsOnAChineseWorkstation)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::C) << "run under LC_ALL=C.UTF-8";
    EXPECT_EQ(platform::dataview::display_locale().name(), QStringLiteral("zh_CN"));
    const struct {
        QDateTime value;
        const char* format;
        const char* shown;
    } cases[] = {
        {QDateTime(QDate(2026, 11, 4), QTime(8, 5, 9)), "[shortdate] [time]", "2026/11/4 08:05:09"},
        {QDateTime(QDate(2001, 5, 9), QTime(23, 59, 0)), "[SHORTDATE] [TIME]", "2001/5/9 23:59:00"},
        {QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0)), "[general]", "1999/12/31 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_cell(Cell{c.value}, QString::fromLatin1(c.format)).toStdString(), c.shown) << c.format;
}

}  // namespace
