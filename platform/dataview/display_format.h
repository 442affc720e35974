#pragma once
// Display formats of fields: "[general]" (any case) and "[shortdate] [time]" — the
// workstation's short date followed by its time of day.

#include "platform/dataview/cell.h"

#include <QString>

namespace platform::dataview {

// Empty for NULL. An empty or unknown format shows the value in its general form.
QString format_cell(const Cell& cell, const QString& format);

// The workstation's short date and time of day, as "[shortdate] [time]" shows them.
QString short_date_time(const QDateTime& value);

}  // namespace platform::dataview
