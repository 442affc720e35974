/*
 * Holds the rows of a query in one flat array, row after row, and gives callers a filtered view of
 * them. retrieve() binds the arguments, fills the array by one of two fetch roads and then runs
 * filter(), which lists the source rows that pass. Callers count rows from 1 in that list and
 * columns from 0. setfilter() only stores a condition, so filter() must follow before the view
 * changes.
 */
#include "platform/dataview/store.h"

#include "platform/dataview/odbc_fetch.h"
#include "platform/dataview/result_columns.h"
#include "platform/dataview/row_ref.h"
#include "platform/dataview/sql_values.h"
#include "platform/gbk.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace platform::dataview {

namespace {

// cell() returns a reference, so an out-of-range request needs a NULL that outlives the call.
const Cell null_cell{};

}  // namespace

// Only the address of the definition is kept, so it must outlive the store.
Store::Store(const Definition& definition)
    : definition_(&definition), columns_(definition.columns.size())
{
}

// The stored filter survives, so the next retrieve() applies it again.
void Store::reset()
{
    cells_.clear();
    rows_count_ = 0;
    shown_.clear();
}

long Store::retrieve(Transaction& transaction, const std::vector<SqlArg>& arguments)
{
    reset();
    if (!transaction.is_connected()) {
        transaction.set_error(-1, Text(Transaction::not_connected_text));
        return -1;
    }
    const std::string_view sql = definition_->query.text_for(transaction.dialect());
    std::vector<QVariant> parameters;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const ArgumentType type = i < definition_->arguments.size() ? definition_->arguments[i].type
                                                                   : ArgumentType::text;
        parameters.push_back(bind_value(arguments[i], type));
    }
    const QString statement = QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()));
    // An engaged result of 0 rows is a success too; only nullopt goes on to the Qt query below.
    if (const auto rows = road_ == FetchRoad::fastest
                              ? odbc_fetch(transaction.database(), statement, parameters, definition_->columns, cells_)
                              : std::nullopt) {
        rows_count_ = *rows;
        transaction.SQLCode = 0;
        transaction.SQLDBCode = 0;
        transaction.SQLErrText = Text();
        filter();
        return rowcount();
    }
    QSqlQuery query(transaction.database());
    query.setForwardOnly(true);
    // Exact decimals arrive as the database writes them, not through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(statement)) {
        transaction.set_error(query.lastError());
        return -1;
    }
    for (const QVariant& parameter : parameters)
        query.addBindValue(parameter);
    if (!query.exec()) {
        transaction.set_error(query.lastError());
        return -1;
    }
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    // The values are read by position below, so the names must fit the definition before any is
    // stored.
    if (const QString mismatch = result_columns_mismatch(names, definition_->columns); !mismatch.isEmpty()) {
        transaction.set_error(-1, to_text(mismatch));
        return -1;
    }
    // The size is -1 where the driver cannot tell the count; the array then grows as rows arrive.
    const int size = query.size();
    if (size > 0)
        cells_.reserve(static_cast<std::size_t>(size) * columns_);
    while (query.next()) {
        for (std::size_t c = 0; c < columns_; ++c)
            cells_.push_back(to_cell(query.value(static_cast<int>(c)), definition_->columns[c]));
        ++rows_count_;
    }
    // next() returns false at the end and on a failure alike; after a failure the rows read so far
    // are dropped, so no partial result is shown.
    if (query.lastError().isValid()) {
        const QSqlError error = query.lastError();
        reset();
        transaction.set_error(error);
        return -1;
    }
    transaction.SQLCode = 0;
    transaction.SQLDBCode = 0;
    transaction.SQLErrText = Text();
    filter();
    return rowcount();
}

const Cell& Store::cell(long row, int column) const
{
    if (row < 1 || row > rowcount() || column < 0 || static_cast<std::size_t>(column) >= columns_)
        return null_cell;
    // With 3 columns and shown_ holding 0 and 2, row 2 column 1 is cell 2 * 3 + 1 = 7.
    return cells_[shown_[static_cast<std::size_t>(row - 1)] * columns_ + static_cast<std::size_t>(column)];
}

Cell Store::value(long row, std::string_view name) const
{
    const int column = definition_->column_index(name);
    if (column >= 0)
        return cell(row, column);
    // Columns come first; a compute item is worked out from its row at each call.
    const Item* item = definition_->item(name);
    if (item && item->kind == ItemKind::compute && item->compute && row >= 1 && row <= rowcount())
        return item->compute(RowRef(*this, row));
    return Cell{};
}

Text Store::getitemstring(long row, std::string_view column) const
{
    const Cell c = value(row, column);
    if (is_null(c))
        return Text::null();
    return to_text(cell_text(c));
}

std::optional<double> Store::getitemnumber(long row, std::string_view column) const
{
    return cell_number(value(row, column));
}

bool Store::set_cell(long row, std::string_view column, Cell value)
{
    const int index = definition_->column_index(column);
    if (index < 0 || row < 1 || row > rowcount())
        return false;
    // The row stays shown even if its new value no longer passes the filter, until filter() runs
    // again.
    cells_[shown_[static_cast<std::size_t>(row - 1)] * columns_ + static_cast<std::size_t>(index)] = std::move(value);
    return true;
}

bool Store::setfilter(std::optional<Filter> filter)
{
    if (filter && definition_->column_index(filter->column) < 0)
        return false;
    filter_ = std::move(filter);
    return true;
}

void Store::filter()
{
    shown_.clear();
    shown_.reserve(rows_count_);
    if (!filter_) {
        for (std::size_t r = 0; r < rows_count_; ++r)
            shown_.push_back(r);
        return;
    }
    // setfilter() refuses unknown columns, so the index is not negative here.
    const std::size_t column = static_cast<std::size_t>(definition_->column_index(filter_->column));
    const FilterMatcher matcher(*filter_, definition_->columns[column]);
    for (std::size_t r = 0; r < rows_count_; ++r)
        if (matcher.matches(cells_[r * columns_ + column]))
            shown_.push_back(r);
}

// Gives the row's 0-based place in the array; the largest size_t marks a row outside the view.
std::size_t Store::source_row(long row) const
{
    if (row < 1 || row > rowcount())
        return static_cast<std::size_t>(-1);
    return shown_[static_cast<std::size_t>(row - 1)];
}

}  // namespace platform::dataview
