#pragma once
// Display formats of fields: "[general]" (any case) and "[shortdate] [time]" — the
// workstation's short date followed by its time of day.

#include "platform/core/dataview/cell.h"

#include <QLocale>
#include <QString>

namespace platform::dataview {

// Empty for NULL. An empty or unknown format shows the value in its general form.
QString format_cell(const Cell& cell, const QString& format);

// The workstation's short date and time of day, as "[shortdate] [time]" shows them.
QString short_date_time(const QDateTime& value);

// The locale dates are shown in: the process's own, or zh_CN's when that is C or POSIX.
QLocale display_locale();

}  // namespace platform::dataview
