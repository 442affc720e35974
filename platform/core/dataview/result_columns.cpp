/*
 * Checks a query's column names against the definition by position, stopping at the first
 * difference.
 */
#include "platform/core/dataview/result_columns.h"

namespace platform::dataview {

QString result_name(const Column& column)
{
    const QString db_name = QString::fromStdString(column.db_name);
    // In "bed_rec.bed_no" the dot is at 7, so mid(8) gives "bed_no"; without a dot, -1 + 1 keeps
    // the whole name.
    return db_name.mid(db_name.lastIndexOf(QLatin1Char('.')) + 1);
}

QString result_columns_mismatch(const QStringList& names, const std::vector<Column>& columns)
{
    // This keeps names[i] below in range; surplus result columns pass unchecked.
    if (names.size() < static_cast<qsizetype>(columns.size()))
        return QStringLiteral("The query gives %1 columns where the data view defines %2")
            .arg(names.size())
            .arg(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QString wanted = result_name(columns[i]);
        const QString& got = names[static_cast<qsizetype>(i)];
        // One arg call fills in all three names, so a "%3" within a name is not replaced.
        if (got.compare(wanted, Qt::CaseInsensitive) != 0)
            return QStringLiteral("Column %1 of the query is \"%2\" where the data view expects \"%3\" (%4)")
                .arg(i + 1)
                .arg(got, wanted, QString::fromStdString(columns[i].name));
    }
    return {};
}

}  // namespace platform::dataview
