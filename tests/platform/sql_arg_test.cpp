// What a bound parameter reaches the driver as: by its own kind in a singleton select, and as
// the declared argument type asks in a data view's retrieval.
#include "platform/core/dataview/sql_values.h"
#include "platform/core/gbk.h"
#include "platform/core/sql_arg.h"

#include <gtest/gtest.h>

namespace {

using platform::SqlArg;
using platform::Text;
using platform::dataview::ArgumentType;

TEST(SqlArg, ValuesBindAsTheirKindOrAsTheArgumentsType)
{
    const QVariant null_text(QMetaType::fromType<QString>());
    const QVariant null_number(QMetaType::fromType<double>());
    const struct {
        SqlArg arg;
        QVariant own;  // bound_value
        QVariant as_text;  // a text argument of a data view
        QVariant as_number;  // a number argument of a data view
        const char* what;
    } cases[] = {
        {Text("0012"), QStringLiteral("0012"), QStringLiteral("0012"), 12.0, "digits"},
        {platform::to_text(QStringLiteral("王小明")), QStringLiteral("王小明"), QStringLiteral("王小明"), null_number,
         "GBK text"},
        {Text(" 12.5 "), QStringLiteral(" 12.5 "), QStringLiteral(" 12.5 "), 12.5, "a number among blanks"},
        {Text(""), QString(""), QString(""), null_number, "empty text"},
        {Text::null(), null_text, null_text, null_number, "NULL"},
        // A whole number keeps every digit (a double would not: 2^53 + 1).
        {9007199254740993LL, qlonglong(9007199254740993LL), QStringLiteral("9007199254740993"),
         qlonglong(9007199254740993LL), "a large whole number"},
        {0.1, 0.1, QStringLiteral("0.1"), 0.1, "a float"},
        {1e20, 1e20, QStringLiteral("1e+20"), 1e20, "a large float"},
    };
    for (const auto& c : cases) {
        const struct {
            QVariant bound;
            const QVariant& expected;
        } roads[] = {{platform::bound_value(c.arg), c.own},
                     {platform::dataview::bind_value(c.arg, ArgumentType::text), c.as_text},
                     {platform::dataview::bind_value(c.arg, ArgumentType::number), c.as_number}};
        for (const auto& r : roads) {
            EXPECT_EQ(r.bound.metaType(), r.expected.metaType()) << c.what;
            EXPECT_EQ(r.bound.isNull(), r.expected.isNull()) << c.what;
            EXPECT_EQ(r.bound, r.expected) << c.what;
        }
    }
}

}  // namespace
