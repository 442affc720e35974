/*
 * Holds a view's rows in one flat vector and reads them through shown_, the list of kept rows that
 * filter() rebuilds; rows put in place are therefore visible only after filter() has run. A
 * retrieval makes a key from the SQL and bound values, lets fetch_statement() fill a separate
 * store on the connection's thread, and then moves that store's cells and texts over.
 * retrieve_ahead() builds its key and statement the same way, so what it keeps can answer a later
 * retrieve().
 */
#include "platform/core/dataview/store.h"

#include "platform/core/dataview/odbc_fetch.h"
#include "platform/core/dataview/result_columns.h"
#include "platform/core/dataview/row_ref.h"
#include "platform/core/dataview/sql_values.h"
#include "platform/core/gbk.h"
#include "platform/core/odbc_state.h"
#include "platform/core/prepared_statements.h"
#include "platform/core/statement_thread.h"
#include "platform/core/statements_ahead.h"

#include <cstdint>
#include <memory>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

namespace platform::dataview {

namespace {

// cell() returns a reference, so a request out of range needs a NULL cell that outlives the call.
const Cell null_cell{};

}  // namespace

// The definition is held by pointer and must outlive the store; the column count is taken once,
// here, and is the row width for all index arithmetic.
Store::Store(const Definition& definition) : definition_(&definition), columns_(definition.columns.size())
{
}

// Cells refer into texts_, so both are emptied together. The filter and the fetch road stay, and
// the next retrieval uses them again.
void Store::reset()
{
    cells_.clear();
    texts_.clear();
    rows_count_ = 0;
    shown_.clear();
}

// Two retrievals ask the same question when SQL text, bound values and definition address agree.
// The address counts because the cells are typed by that definition's columns.
AnswerKey Store::question(Dialect dialect, const std::vector<SqlArg>& arguments) const
{
    AnswerKey key;
    const std::string_view sql = definition_->query.text_for(dialect);
    key.sql = QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // An argument beyond the declared ones is bound as text: with two declared, the third
        // takes this path.
        const ArgumentType type =
            i < definition_->arguments.size() ? definition_->arguments[i].type : ArgumentType::text;
        key.values.push_back(bind_value(arguments[i], type));
    }
    // The road is how the rows come, not which: either gives the same cells.
    key.form = reinterpret_cast<std::uintptr_t>(definition_);
    return key;
}

// Fills `into`, a store of its own, on the connection's thread: the statement may outlive the
// caller's wait, and its rows are taken over only once it has ended in time.
Transaction::Statement Store::fetch_statement(std::shared_ptr<Store> into, const AnswerKey& key, FetchRoad road)
{
    // The lambda owns its store, SQL and parameters, so nothing in it depends on the caller's
    // frame still being there.
    return [into = std::move(into), statement = key.sql, parameters = key.values, road](QSqlDatabase& db) {
        Store& fetched = *into;
        fetched.reset();
        const std::vector<Column>& columns = fetched.definition_->columns;
        if (road == FetchRoad::fastest) {
            if (const auto rows = odbc_fetch(db, statement, parameters, columns, fetched.cells_, fetched.texts_)) {
                fetched.rows_count_ = *rows;
                return StatementEnd{};
            }
        }
        // Asked between the two roads, because running the statement a second time is wasted once
        // the caller has stopped waiting.
        if (StatementThread::abandoned())
            return statement_error(QStringLiteral("Abandoned"));
        QSqlQuery own;
        QSqlQuery* const prepared = prepared_query(db, statement, own);
        if (!prepared)
            return Transaction::failure_of(own);
        QSqlQuery& query = *prepared;
        // Lives to the end of the lambda, so it covers the fetch loop as well as exec().
        const StatementThread::Cancellable cancellable(odbc_canceller(query.result()->handle()));
        for (std::size_t i = 0; i < parameters.size(); ++i)
            query.bindValue(static_cast<int>(i), parameters[i]);
        if (!query.exec())
            return Transaction::failure_of(query);
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names.append(record.fieldName(i));
        // Must come before the first row is read, since the loop below takes values by position.
        if (const QString mismatch = result_columns_mismatch(names, columns); !mismatch.isEmpty())
            return statement_error(mismatch);
        // size() is -1 when the driver cannot tell the number of rows; the vector then simply
        // grows.
        const int size = query.size();
        if (size > 0)
            fetched.cells_.reserve(static_cast<std::size_t>(size) * columns.size());
        while (query.next()) {
            for (std::size_t c = 0; c < columns.size(); ++c)
                fetched.cells_.push_back(to_cell(query.value(static_cast<int>(c)), columns[c], fetched.texts_));
            // Rows that arrive are the database answering; after the limit nobody reads on.
            if (++fetched.rows_count_ % 256 == 0) {
                StatementThread::heard();
                if (StatementThread::abandoned())
                    break;
            }
        }
        // next() returns false at the end and on an error alike, so the error has to be asked for.
        // Rows read before a failure are discarded.
        if (query.lastError().isValid() && query.lastError().type() != QSqlError::NoError) {
            StatementEnd end = Transaction::failure_of(query);
            fetched.reset();
            return end;
        }
        // Releases the result set while leaving the query prepared for another run.
        query.finish();
        return StatementEnd{};
    };
}

long Store::retrieve(Transaction& transaction, const std::vector<SqlArg>& arguments)
{
    // Emptied before anything can fail, so that the -1 below leaves no rows.
    reset();
    const AnswerKey key = question(transaction.dialect(), arguments);
    auto fetched = std::make_shared<Store>(*definition_);
    std::shared_ptr<void> answer = fetched;
    if (!transaction.run(key, answer, typeid(Store), fetch_statement(fetched, key, road_)))
        return -1;
    // The rows come from answer, not from fetched, because run() may have put there a store that a
    // plan ahead filled. The cast relies on the typeid(Store) given to run().
    Store& rows = *std::static_pointer_cast<Store>(answer);
    // Moving the block moves its chunk pointers and not the characters, so the moved cells still
    // refer to valid text. Cells and texts must go together.
    cells_ = std::move(rows.cells_);
    texts_ = std::move(rows.texts_);
    rows_count_ = rows.rows_count_;
    filter();
    return rowcount();
}

std::shared_ptr<const Store> Store::retrieve_ahead(StatementsAhead& ahead, const Definition& definition,
                                                   const std::vector<SqlArg>& arguments)
{
    auto read = std::make_shared<Store>(definition);
    auto kept = std::make_shared<Store>(definition);
    const AnswerKey key = read->question(ahead.dialect(), arguments);
    // The plan reads rows of its own: the kept ones may be taken over while it still runs (after
    // the limit), so they are a copy made before they are kept.
    const Transaction::Statement fetch = fetch_statement(read, key, FetchRoad::fastest);
    const bool fetched = ahead.run(key, kept, typeid(Store), [fetch, read, kept](QSqlDatabase& db) {
        const StatementEnd end = fetch(db);
        kept->reset();
        kept->cells_.reserve(read->cells_.size());
        for (const Cell& cell : read->cells_) {
            // A text cell refers into read's block. Its characters are added to kept's own block,
            // or kept would point into memory that goes away with read.
            if (const auto* text = std::get_if<CellText>(&cell))
                kept->cells_.push_back(kept->texts_.add(text->view()));
            else
                kept->cells_.push_back(cell);
        }
        kept->rows_count_ = read->rows_count_;
        return end;
    });
    // Neither store was given a filter, so filter() shows all rows of read, or none after this
    // reset. The kept store needs no filter() call, as retrieve() runs its own after taking the
    // cells.
    if (!fetched)
        read->reset();
    read->filter();
    return read;
}

long Store::fill(const std::vector<std::vector<QVariant>>& rows)
{
    reset();
    cells_.reserve(rows.size() * columns_);
    for (const std::vector<QVariant>& row : rows) {
        // Each row is brought to the view's width: with three columns, a row of two values gets a
        // NULL third, and a row of five loses its last two.
        for (std::size_t c = 0; c < columns_; ++c)
            cells_.push_back(c < row.size() ? to_cell(row[c], definition_->columns[c], texts_) : Cell{});
    }
    rows_count_ = rows.size();
    filter();
    return rowcount();
}

const Cell& Store::cell(long row, int column) const
{
    if (row < 1 || row > rowcount() || column < 0 || static_cast<std::size_t>(column) >= columns_)
        return null_cell;
    // With four columns and shown_ = {0, 2, 5}, cell(2, 1) finds retrieved row 2 and reads
    // cells_[2 * 4 + 1], the tenth cell.
    return cells_[shown_[static_cast<std::size_t>(row - 1)] * columns_ + static_cast<std::size_t>(column)];
}

Cell Store::value(long row, std::string_view name) const
{
    const int column = definition_->column_index(name);
    if (column >= 0)
        return cell(row, column);
    const Item* item = definition_->item(name);
    // A column of the same name wins over a computed item. The row is checked here because compute
    // does not pass through cell()'s own check.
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

// shown_ is not rebuilt, so a row whose new value no longer meets the filter stays visible until
// filter() runs. Replaced text keeps its place in the block until the next reset.
bool Store::set_cell(long row, std::string_view column, Cell value)
{
    const int index = definition_->column_index(column);
    if (index < 0 || row < 1 || row > rowcount())
        return false;
    if (const auto* text = std::get_if<CellText>(&value))
        value = texts_.add(text->view());
    cells_[shown_[static_cast<std::size_t>(row - 1)] * columns_ + static_cast<std::size_t>(index)] = std::move(value);
    return true;
}

bool Store::setfilter(std::optional<Filter> filter)
{
    // Refusing an unknown column here is what lets filter() use the column index without checking
    // it.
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
    const std::size_t column = static_cast<std::size_t>(definition_->column_index(filter_->column));
    const FilterMatcher matcher(*filter_, definition_->columns[column]);
    // Indices are added in ascending order, so the kept rows stay in retrieval order.
    for (std::size_t r = 0; r < rows_count_; ++r)
        if (matcher.matches(cells_[r * columns_ + column]))
            shown_.push_back(r);
}

// Turns a row number counted from 1 into an index counted from 0: with shown_ = {0, 2, 5}, row 3
// gives 5. Out of range gives the largest size_t.
std::size_t Store::source_row(long row) const
{
    if (row < 1 || row > rowcount())
        return static_cast<std::size_t>(-1);
    return shown_[static_cast<std::size_t>(row - 1)];
}

}  // namespace platform::dataview
