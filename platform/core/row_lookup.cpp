/*
 * Carries a select that should find one row from the caller to the connection's thread and back.
 * lookup_key copies the statement text and the bound values, lookup_statement wraps them in a job,
 * look_up_row runs there and fills a FoundRow, and deliver hands its texts to the caller's
 * targets. The job owns copies and shares the FoundRow, so it can outlast the caller's wait.
 */
#include "platform/core/row_lookup.h"

#include "platform/core/dataview/odbc_fetch.h"
#include "platform/core/gbk.h"
#include "platform/core/odbc_state.h"
#include "platform/core/prepared_statements.h"
#include "platform/core/statement_thread.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

namespace platform {

namespace {

Text value_text(const QVariant& value)
{
    if (value.isNull())
        return Text::null();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return to_text(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    case QMetaType::QDate:
        return to_text(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return to_text(value.toTime().toString(QStringLiteral("hh:mm:ss")));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, not
        // 0.30000000000000004. From 1e15 on the text takes exponent form.
        return to_text(QString::number(value.toDouble(), 'g', 15));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Text(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    default:
        return to_text(value.toString());
    }
}

const QString more_than_one = QStringLiteral("The statement found more than one row where it expects one");

}  // namespace

AnswerKey lookup_key(const Sql& sql, Dialect dialect, std::initializer_list<SqlArg> args, std::size_t targets)
{
    AnswerKey key;
    const std::string_view text = sql.text_for(dialect);
    key.sql = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (const SqlArg& arg : args)
        key.values.push_back(bound_value(arg));
    // The number of targets travels in the key, where lookup_statement reads it back.
    key.form = targets;
    return key;
}

Transaction::Statement lookup_statement(const AnswerKey& key, std::shared_ptr<FoundRow> found)
{
    return [statement = key.sql, values = key.values, targets = static_cast<std::size_t>(key.form),
            found = std::move(found)](QSqlDatabase& db) { return look_up_row(db, statement, values, targets, *found); };
}

// The list may be no longer than the targets the row was looked up with: values is indexed without
// a check.
bool deliver(const FoundRow& found, std::initializer_list<Text*> into)
{
    if (!found.row)
        return false;
    std::size_t i = 0;
    for (Text* target : into) {
        if (target != nullptr)
            *target = found.values[i];
        // Counts a skipped target too: {&a, nullptr, &c} takes columns 0 and 2.
        ++i;
    }
    return true;
}

StatementEnd look_up_row(QSqlDatabase& db, const QString& sql, const std::vector<QVariant>& values, std::size_t targets,
                         FoundRow& found)
{
    // A FoundRow used before must not show its old row after a failure.
    found = FoundRow{};
    std::vector<QString> read;
    // An empty result means this road gave no answer and Qt SQL takes over; zero rows is an
    // answer, returned with row still false.
    if (const auto rows = dataview::odbc_look_up(db, sql, values, targets, read)) {
        if (*rows > 1)
            return statement_error(more_than_one);
        if (*rows == 1) {
            found.values.reserve(targets);
            for (const QString& value : read)
                found.values.push_back(value.isNull() ? Text::null() : to_text(value));
            found.row = true;
        }
        return StatementEnd{};
    }
    // Nobody waits for an abandoned lookup, so it is not started again through Qt.
    if (StatementThread::abandoned())
        return statement_error(QStringLiteral("Abandoned"));
    QSqlQuery own;
    QSqlQuery* const query = prepared_query(db, sql, own);
    if (!query)
        return Transaction::failure_of(own);
    // Declared after own and query, so it is destroyed first and the canceller is withdrawn while
    // the statement handle still exists.
    const StatementThread::Cancellable cancellable(odbc_canceller(query->result()->handle()));
    for (std::size_t i = 0; i < values.size(); ++i)
        query->bindValue(static_cast<int>(i), values[i]);
    if (!query->exec())
        return Transaction::failure_of(*query);
    if (!query->next()) {
        // next() is false both at the end of the rows and on a failed fetch; only the error tells
        // them apart.
        if (query->lastError().isValid() && query->lastError().type() != QSqlError::NoError)
            return Transaction::failure_of(*query);
        query->finish();
        return StatementEnd{};
    }
    const int columns = query->record().count();
    if (columns < static_cast<int>(targets))
        return statement_error(
            QStringLiteral("The statement gives %1 columns for %2 targets").arg(columns).arg(targets));
    found.values.reserve(targets);
    for (int i = 0; i < static_cast<int>(targets); ++i)
        found.values.push_back(value_text(query->value(i)));
    // A second row makes the answer ambiguous, so the values already read are dropped.
    if (query->next()) {
        found = FoundRow{};
        return statement_error(more_than_one);
    }
    query->finish();
    found.row = true;
    return StatementEnd{};
}

}  // namespace platform
