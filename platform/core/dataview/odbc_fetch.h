#pragma once
// The fast road for a retrieval on an ODBC connection: the statement runs on sqlca's own ODBC
// connection with its columns bound and fetched a block of rows at a time, instead of one driver
// call per value through Qt SQL (about four times quicker for a large list). Whatever this road
// cannot serve exactly (another driver, a value longer than its column announced, any error)
// it declines, and the caller runs the statement through Qt SQL, which also reports errors.

#include "platform/core/dataview/cell.h"
#include "platform/core/dataview/definition.h"
#include "platform/core/dataview/text_block.h"

#include <QSqlDatabase>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::dataview {

// Appends the rows' cells (row-major), their texts kept in `texts`, and returns the number of
// rows, or nullopt when declined (cells then unchanged; texts may have grown).
std::optional<std::size_t> odbc_fetch(const QSqlDatabase& database, const QString& sql,
                                      const std::vector<QVariant>& parameters, const std::vector<Column>& columns,
                                      std::vector<Cell>& cells, TextBlock& texts);

// A singleton lookup on the same road: the number of rows the statement gives (0, 1, or 2 for
// more than one; only two are ever read) and, for one row, its first `count` values (a NULL
// value as a null string). Declined (nullopt, values unchanged) where a column of those is not
// a character column, whose text is the same on both roads: a connection then reads that
// statement through Qt SQL without asking here again.
std::optional<std::size_t> odbc_look_up(const QSqlDatabase& database, const QString& sql,
                                        const std::vector<QVariant>& parameters, std::size_t count,
                                        std::vector<QString>& values);

}  // namespace platform::dataview
