#pragma once
// The rows of one data view, without widgets: retrieve through a transaction with arguments,
// typed cells with NULL, a client-side filter, and reading a cell by view column name.
// Rows are numbered from 1 among the rows the filter keeps; the filtered-out rows stay held
// until the next retrieval, so clearing the filter brings them back.

#include "platform/core/dataview/cell.h"
#include "platform/core/dataview/definition.h"
#include "platform/core/dataview/filter.h"
#include "platform/core/dataview/text_block.h"
#include "platform/core/answers_ahead.h"
#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <QVariant>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {
class StatementsAhead;
}

namespace platform::dataview {

// The road a retrieval takes. fastest: the block fetch straight from an ODBC connection where
// it can serve the query exactly (odbc_fetch.h), Qt SQL otherwise; qt_sql: always Qt SQL, the road
// of every other driver (a test takes it on an ODBC connection to check its conversions).
enum class FetchRoad { fastest, qt_sql };

class Store {
public:
    explicit Store(const Definition& definition);
    void set_fetch_road(FetchRoad road) { road_ = road; }

    const Definition& definition() const { return *definition_; }

    // Runs the query for the transaction's dialect with the arguments in order (converted to the
    // declared argument types; a NULL text binds NULL). Replaces the rows, applies the filter in
    // force and returns the number of rows kept, or -1 on a database error, which is recorded in
    // the transaction's SQLCode/SQLDBCode/SQLErrText and leaves no rows.
    // A retrieval a plan ahead made with the same arguments (Transaction::run_ahead) is taken over.
    long retrieve(Transaction& transaction, const std::vector<SqlArg>& arguments = {});
    // Within a plan ahead, on the connection's thread: the rows of `definition` for the arguments,
    // held for the retrieval that will ask the same, readable by the plan meanwhile (no filter,
    // unchanged once the plan has run). No rows where the retrieval failed or did not run.
    static std::shared_ptr<const Store> retrieve_ahead(StatementsAhead& ahead, const Definition& definition,
                                                       const std::vector<SqlArg>& arguments);
    // Replaces the rows with rows held in memory, a value per column in the definition's order
    // (missing values are NULL), typed as a retrieval types what it fetches. Applies the filter
    // in force and returns the number of rows kept.
    long fill(const std::vector<std::vector<QVariant>>& rows);
    void reset();

    long rowcount() const { return static_cast<long>(shown_.size()); }
    long filtered_out_count() const { return static_cast<long>(rows_count_ - shown_.size()); }

    // NULL for a row or column out of range. A text cell refers into the store (CellText).
    const Cell& cell(long row, int column) const;
    // A column or a computed item of the row.
    Cell value(long row, std::string_view name) const;
    // Text of any cell (numbers and date-times in their plain form); NULL text for NULL, an
    // unknown column or a row out of range.
    Text getitemstring(long row, std::string_view column) const;
    // nullopt for NULL, a non-numeric value, an unknown column or a row out of range.
    std::optional<double> getitemnumber(long row, std::string_view column) const;
    // A text value is copied into the store.
    bool set_cell(long row, std::string_view column, Cell value);

    // nullopt: no filter. Takes effect at filter() and at every retrieval.
    // Returns false (and changes nothing) for a column the view does not have.
    bool setfilter(std::optional<Filter> filter);
    const std::optional<Filter>& filter_criteria() const { return filter_; }
    void filter();

    // The identity of a kept row within the retrieval (stable across filtering).
    std::size_t source_row(long row) const;

private:
    AnswerKey question(Dialect dialect, const std::vector<SqlArg>& arguments) const;
    static Transaction::Statement fetch_statement(std::shared_ptr<Store> into, const AnswerKey& key, FetchRoad road);

    const Definition* definition_;
    std::size_t columns_;
    std::vector<Cell> cells_;  // every retrieved row, row-major, in retrieval order
    TextBlock texts_;  // the text cells' characters
    std::size_t rows_count_ = 0;
    std::vector<std::size_t> shown_;  // kept rows, as indices into the retrieval
    std::optional<Filter> filter_;
    FetchRoad road_ = FetchRoad::fastest;
};

}  // namespace platform::dataview
