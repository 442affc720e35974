#pragma once
// A singleton select as it runs on the connection's thread: the first row's values as texts,
// read on the block-fetch road where the driver serves it (ODBC, character columns: a
// connection keeps the statement prepared with its buffers) and through Qt SQL otherwise.

#include "platform/core/answers_ahead.h"
#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

struct FoundRow {
    bool row = false;  // exactly one row was found
    std::vector<Text> values;  // its first columns, one per target (NULL columns as NULL texts)
};

// The end of the statement; no row (found.row false) is no failure, more than one row or fewer
// columns than targets is.
StatementEnd look_up_row(QSqlDatabase& db, const QString& sql, const std::vector<QVariant>& values, std::size_t targets,
                         FoundRow& found);

// The question a select into `targets` asks: the dialect's text and the bound arguments.
AnswerKey lookup_key(const Sql& sql, Dialect dialect, std::initializer_list<SqlArg> args, std::size_t targets);

// The statement that looks the key's row up into `found`, on the connection's thread.
Transaction::Statement lookup_statement(const AnswerKey& key, std::shared_ptr<FoundRow> found);

// Fills the targets (a null target skipped) from a row found; false, targets untouched, for none.
bool deliver(const FoundRow& found, std::initializer_list<Text*> into);

}  // namespace platform
