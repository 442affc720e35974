#pragma once
// A plan's view of the connection while it runs ahead on the connection's thread
// (Transaction::run_ahead): each statement is run as Transaction::run runs one attempt, and its
// answer is kept for the call of the user action that will ask the same. A statement that finds
// the connection gone, or the plan given up at the limit, ends what runs ahead: the statements
// after it then take their usual road when the action asks.

#include "platform/core/transaction.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <typeindex>

namespace platform {

class AnswersAhead;
struct ConnectionHandles;
struct AnswerKey;

class StatementsAhead {
public:
    StatementsAhead(ConnectionHandles& handles, std::shared_ptr<AnswersAhead> answers, Dialect dialect);
    StatementsAhead(const StatementsAhead&) = delete;
    StatementsAhead& operator=(const StatementsAhead&) = delete;

    Dialect dialect() const { return dialect_; }

    // As Transaction::select_into: 0 for one row (the targets filled), 100 for none, -1 for an
    // error, more than one row, or a statement that did not run.
    long select_into(const Sql& sql, std::initializer_list<SqlArg> args, std::initializer_list<Text*> into);

    // Runs `statement`, which fills `answer` (of `type`), and keeps both for `key`: true when it
    // succeeded, false when it failed or did not run.
    bool run(const AnswerKey& key, std::shared_ptr<void> answer, std::type_index type,
             const Transaction::Statement& statement);

private:
    ConnectionHandles& handles_;
    std::shared_ptr<AnswersAhead> answers_;
    Dialect dialect_;
    bool ended_ = false;
};

}  // namespace platform
