/*
 * Joins bed, patient name and topic into one line, read from the current rows of two controls.
 */
#include "browser/document_title.h"

#include "platform/core/gbk.h"
#include "platform/widgets/dataview/control.h"

#include <QStringList>
#include <cmath>

QString document_title(const platform::dataview::Control& patients, const platform::dataview::Control& records)
{
    QStringList parts;
    if (const long row = patients.getrow(); row > 0) {
        // The cast drops a fraction (2.7 gives 2床) and is undefined for infinity or NaN, hence the
        // finite test.
        if (const auto bed = patients.getitemnumber(row, "bed_no"); bed && std::isfinite(*bed))
            parts << QStringLiteral("%1床").arg(static_cast<long long>(*bed));
        parts << platform::to_qstring(patients.getitemstring(row, "cname")).trimmed();
    }
    if (const long row = records.getrow(); row > 0)
        parts << platform::to_qstring(records.getitemstring(row, "topic")).trimmed();
    // Empty parts go before the join, or a blank name would leave two spaces in a row.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}
