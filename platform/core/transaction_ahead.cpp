#include "platform/core/transaction.h"

#include "platform/core/answers_ahead.h"
#include "platform/core/statements_ahead.h"
#include "platform/core/waiting.h"

#include <memory>
#include <optional>
#include <utility>

// The plan-ahead road of Transaction: a user action's statements run at one hand-over, and the
// statements that ask the same take the kept answers. Every function in this file runs on the
// caller's thread (the user interface's), as the rest of Transaction (transaction.cpp). Only the
// plan itself runs on the connection's thread, handed to Connection::run with the connection's
// handles and a copy of the dialect, never the Transaction.

namespace platform {

bool Transaction::run(const AnswerKey& key, std::shared_ptr<void>& answer, std::type_index type,
                      const Statement& statement)
{
    if (connected_ && ahead_) {
        if (std::optional<KeptAnswer> kept = ahead_->take(key, type)) {
            answer = std::move(kept->answer);
            return record(kept->end, Outage::none);
        }
    }
    return run(statement);
}

Transaction::Answers Transaction::run_ahead(std::function<void(StatementsAhead&)> plan)
{
    ahead_.reset();
    ahead_timed_out_ = false;
    // A connection to be made again is made by the first statement that asks, as ever.
    if (!connected_ || lost_ || held_down_ || !connection_)
        return Answers(this);
    auto answers = std::make_shared<AnswersAhead>();
    const Waiting waiting;
    const bool answered = hand_over([plan = std::move(plan), answers, dialect = dialect_](ConnectionHandles& handles) {
        StatementsAhead ahead(handles, answers, dialect);
        plan(ahead);
    });
    answers->close();
    ahead_ = std::move(answers);
    ahead_timed_out_ = !answered;
    return Answers(this);
}

Transaction::Answers::~Answers()
{
    transaction_->ahead_.reset();
    // Told even where no statement asked after the plan was given up.
    if (transaction_->ahead_timed_out_) {
        transaction_->ahead_timed_out_ = false;
        transaction_->record(StatementEnd{}, Outage::timed_out);
    }
}

}  // namespace platform
