#include "platform/core/dataview/display_format.h"

#include <QLocale>

namespace platform::dataview {

namespace {

// The locale's long time format names the time zone ('t'); our [time] shows none.
QString time_format(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar ch : format) {
        if (ch == u'\'')
            quoted = !quoted;
        if (!quoted && ch == u't')
            continue;
        out += ch;
    }
    return out.trimmed();
}

QString general(const Cell& cell)
{
    if (const auto* d = std::get_if<Decimal>(&cell)) {
        QString s = d->to_string();
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        return s;
    }
    if (const auto* t = std::get_if<QDateTime>(&cell))
        return short_date_time(*t);
    return cell_text(cell);
}

}  // namespace

QLocale display_locale()
{
    const QLocale system = QLocale::system();
    // The workstations are Chinese; a process started without a locale of its own (C, POSIX)
    // reads dates as they do, not in the C locale's English.
    return system.language() == QLocale::C ? QLocale(QLocale::Chinese, QLocale::China) : system;
}

QString short_date_time(const QDateTime& value)
{
    const QLocale locale = display_locale();
    return locale.toString(value.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(value.time(), time_format(locale));
}

QString format_cell(const Cell& cell, const QString& format)
{
    if (is_null(cell))
        return QString();
    if (const auto* t = std::get_if<QDateTime>(&cell);
        t && format.compare(u"[shortdate] [time]", Qt::CaseInsensitive) == 0)
        return short_date_time(*t);
    return general(cell);
}

}  // namespace platform::dataview
