/*
 * Converts cell values between text, exact decimals and doubles. A Decimal keeps its value as an
 * integer count of units of 10^-scale, so parse() and to_string() work in integers alone and
 * to_double() is where precision can be lost. cell_number() and cell_text() choose the conversion
 * by the type the cell holds.
 */
#include "platform/core/dataview/cell.h"

#include <cmath>

namespace platform::dataview {

namespace {

std::int64_t power_of_ten(int n)
{
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

}  // namespace

double Decimal::to_double() const
{
    return static_cast<double>(units) / static_cast<double>(power_of_ten(scale));
}

QString Decimal::to_string() const
{
    if (scale <= 0)
        return QString::number(units);
    const std::int64_t p = power_of_ten(scale);
    // The sign is kept apart because the whole part can lose it: -50 units at scale 2 have the
    // whole part 0 but must read "-0.50".
    const bool negative = units < 0;
    // Magnitudes as unsigned so the smallest int64 does not overflow on negation.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    const QString whole = QString::number(magnitude / static_cast<std::uint64_t>(p));
    // Padding on the left keeps leading zeros: 205 units at scale 2 give the remainder 5, shown as
    // "2.05".
    const QString fraction = QString::number(magnitude % static_cast<std::uint64_t>(p)).rightJustified(scale, u'0');
    return (negative ? QStringLiteral("-") : QString()) + whole + u'.' + fraction;
}

// Reads "2.345" at scale 2 as whole 2 and fraction 34, with the dropped 5 rounding up: 2 * 100 +
// 34 + 1 = 235 units. Empty text, stray characters, a missing digit or an overflow give nullopt.
std::optional<Decimal> Decimal::parse(QStringView text, int scale)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fraction_digits = 0;
    bool seen_digit = false;
    bool in_fraction = false;
    bool round_up = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'.' && !in_fraction) {
            in_fraction = true;
            continue;
        }
        if (!ch.isDigit())
            return std::nullopt;  // exponents and the like: not a plain decimal
        seen_digit = true;
        const int d = ch.digitValue();
        if (!in_fraction) {
            // Tested before multiplying, since signed overflow is undefined.
            if (whole > (INT64_MAX - d) / 10)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fraction_digits < scale) {
            fraction = fraction * 10 + d;
            ++fraction_digits;
        } else if (fraction_digits == scale) {
            round_up = d >= 5;  // half away from zero on the first dropped digit
            // Moves the count past scale, so later digits are still checked but no longer affect
            // the rounding.
            ++fraction_digits;
        }
    }
    if (!seen_digit)
        return std::nullopt;
    // Fills up missing places: "0.5" at scale 2 turns fraction 5 into 50.
    for (int k = std::min(fraction_digits, scale); k < scale; ++k)
        fraction *= 10;
    const std::int64_t p = power_of_ten(scale);
    // The extra 1 leaves room for the rounding step below.
    if (whole > (INT64_MAX - fraction - 1) / p)
        return std::nullopt;
    std::int64_t units = whole * p + fraction + (round_up ? 1 : 0);
    return Decimal{negative ? -units : units, scale};
}

std::optional<double> cell_number(const Cell& c)
{
    if (const auto* d = std::get_if<Decimal>(&c))
        return d->to_double();
    if (const auto* n = std::get_if<double>(&c))
        return *n;
    if (const auto* s = std::get_if<CellText>(&c)) {
        bool ok = false;
        const double v = s->view().trimmed().toDouble(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

QString cell_text(const Cell& c)
{
    // Empty text returns an empty but non-null QString, which keeps it distinct from the null
    // QString for NULL.
    if (const auto* s = std::get_if<CellText>(&c))
        return s->size == 0 ? QStringLiteral("") : s->view().toString();
    if (const auto* d = std::get_if<Decimal>(&c))
        return d->to_string();
    if (const auto* n = std::get_if<double>(&c))
        return QString::number(*n, 'g', 15);
    if (const auto* t = std::get_if<QDateTime>(&c))
        return t->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QString();
}

}  // namespace platform::dataview
