/*
 * Runs a plan's statements in turn on the connection's thread and stores each outcome under its
 * key. select_into goes through run, which refuses every later statement once one has met a lost
 * connection or an abandoned job.
 */
#include "platform/core/statements_ahead.h"

#include "platform/core/answers_ahead.h"
#include "platform/core/connection.h"
#include "platform/core/row_lookup.h"
#include "platform/core/statement_thread.h"

#include <utility>

namespace platform {

StatementsAhead::StatementsAhead(ConnectionHandles& handles, std::shared_ptr<AnswersAhead> answers, Dialect dialect)
    : handles_(handles), answers_(std::move(answers)), dialect_(dialect)
{
}

bool StatementsAhead::run(const AnswerKey& key, std::shared_ptr<void> answer, std::type_index type,
                          const Transaction::Statement& statement)
{
    if (ended_ || StatementThread::abandoned())
        return false;
    const StatementEnd end = on_connection_thread::attempt(statement, handles_);
    // An answer is the database answering: the next statement has the whole limit again.
    StatementThread::heard();
    if ((failed(end) && is_connection_lost(end)) || StatementThread::abandoned()) {
        ended_ = true;
        return false;
    }
    // An ordinary database error is kept too, with its end, so false from here still leaves an
    // answer under the key.
    answers_->add(KeptAnswer{key, type, end, std::move(answer)});
    return !failed(end);
}

long StatementsAhead::select_into(const Sql& sql, std::initializer_list<SqlArg> args, std::initializer_list<Text*> into)
{
    const AnswerKey key = lookup_key(sql, dialect_, args, into.size());
    // Shared because the kept answer holds on to this row while deliver still reads it below.
    auto found = std::make_shared<FoundRow>();
    if (!run(key, found, typeid(FoundRow), lookup_statement(key, found)))
        return -1;
    return deliver(*found, into) ? 0 : 100;
}

}  // namespace platform
