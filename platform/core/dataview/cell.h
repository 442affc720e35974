#pragma once
// One value of a retrieved row, typed by its column: NULL, text, exact decimal, floating-point
// number or date-time. Text is held as UTF-16 (converted once from what the driver hands over) in
// its store's text block (text_block.h) and leaves the store as GBK.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <variant>

namespace platform::dataview {

// decimal(n): units / 10^scale, exact.
struct Decimal {
    std::int64_t units = 0;
    int scale = 0;
    double to_double() const;
    QString to_string() const;  // "12", "2.50"
    static std::optional<Decimal> parse(QStringView text, int scale);
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// A text cell: UTF-16 text in the text block of the store that holds the cell, valid until that
// store is filled again or reset (copy it to keep it longer). Empty text has no characters.
struct CellText {
    const char16_t* data = nullptr;
    qsizetype size = 0;
    QStringView view() const { return QStringView(data, size); }
};

// Date-times are wall-clock values as the database holds them, without a time zone: they are
// kept as Qt::UTC values so that no zone rules (nor their cost) ever apply to them.
using Cell = std::variant<std::monostate, CellText, Decimal, double, QDateTime>;

inline QDateTime wall_clock(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

inline bool is_null(const Cell& c)
{
    return std::holds_alternative<std::monostate>(c);
}

// A number for a numeric cell (or a text that reads as one); nullopt for NULL and anything else.
std::optional<double> cell_number(const Cell& c);
// Text form: text as is, numbers in their shortest exact form, date-times as
// yyyy-mm-dd hh:mm:ss; a null QString for NULL.
QString cell_text(const Cell& c);

}  // namespace platform::dataview
