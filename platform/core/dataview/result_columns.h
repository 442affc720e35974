#pragma once
// Result columns are bound by position, so a select list in another order would put values under
// the wrong names without a word. A retrieval therefore checks the result's column names against
// the definition's Column::db_name first.

#include "platform/core/dataview/definition.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace platform::dataview {

// The name a database gives the result column of db_name: the part after the last '.'
// ("bed_rec.bed_no" -> "bed_no"; an expression's alias such as "compute_0004" as it is).
QString result_name(const Column& column);

// Empty when the result has at least the definition's columns and each of the first ones has the
// definition's result_name (ASCII letter case aside: Oracle gives names in capitals). Otherwise
// the message for SQLErrText, naming the first column that differs.
QString result_columns_mismatch(const QStringList& names, const std::vector<Column>& columns);

}  // namespace platform::dataview
