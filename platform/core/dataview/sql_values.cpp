/*
 * Shapes retrieval arguments into bindable values by their declared type, and types fetched values
 * by their column. Both directions go through QVariant, and to_cell() puts texts into the caller's
 * TextBlock, so a text cell is good only as long as that block keeps it.
 */
#include "platform/core/dataview/sql_values.h"

#include "platform/core/gbk.h"
#include "platform/core/whole_number.h"

#include <cmath>

namespace platform::dataview {

namespace {

QDateTime parse_datetime(const QString& text)
{
    const QString t = text.trimmed();
    // A format must match the whole text: "2024-03-05 14:30" fails the first three and is read by
    // the fourth. What matches none is tried as ISO and may come back invalid, which to_cell()
    // checks.
    for (const auto* format :
         {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

}  // namespace

QVariant bind_value(const SqlArg& argument, ArgumentType type)
{
    const Text* text = std::get_if<Text>(&argument);
    if (type == ArgumentType::number && text) {
        bool ok = false;
        // A NULL text leaves ok false, so it takes the same way out as non-numeric text: a NULL
        // that still has the type double.
        const double v = text->is_null() ? 0 : from_gbk(text->bytes()).trimmed().toDouble(&ok);
        return ok ? QVariant(v) : QVariant(QMetaType::fromType<double>());
    }
    if (type == ArgumentType::text && !text) {
        if (const auto* i = std::get_if<long long>(&argument))
            return QVariant(QString::number(*i));
        // Fifteen digits keep 0.1 as "0.1" instead of showing its binary rounding.
        return QVariant(QString::number(std::get<double>(argument), 'g', 15));
    }
    return bound_value(argument);
}

Cell to_cell(const QVariant& value, const Column& column, TextBlock& texts)
{
    if (value.isNull())
        return Cell{};
    switch (column.type) {
    case ColumnType::char_n:
        return texts.add(value.toString());
    case ColumnType::decimal: {
        // Parsing the text first avoids a detour through binary fractions. Only what parse()
        // refuses is scaled from a double: with size 2, 12.5 becomes round(12.5 * 100) = 1250
        // units.
        if (auto d = Decimal::parse(value.toString(), column.size))
            return *d;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return Cell{};
        // A value the decimal's units cannot hold is no value of the column.
        const auto units = whole_number<std::int64_t>(std::round(v * std::pow(10.0, column.size)));
        return units ? Cell{Decimal{*units, column.size}} : Cell{};
    }
    case ColumnType::number: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? Cell{v} : Cell{};
    }
    case ColumnType::datetime: {
        if (value.typeId() == QMetaType::QDateTime) {
            // Only the date and time fields are taken; a time zone the value carries is dropped
            // without conversion.
            const QDateTime d = value.toDateTime();
            return wall_clock(d.date(), d.time());
        }
        if (value.typeId() == QMetaType::QDate)
            return wall_clock(value.toDate(), QTime(0, 0));
        const QDateTime d = parse_datetime(value.toString());
        return d.isValid() ? Cell{wall_clock(d.date(), d.time())} : Cell{};
    }
    }
    return Cell{};
}

}  // namespace platform::dataview
