#pragma once
// Answers that a job ahead gave (Transaction::run_ahead): its statements ran at one hand-over to
// the connection's thread before the calls of the same user action ask for them, and each call
// that asks the same question takes its answer instead of handing its statement over again.
// Only what was asked exactly the same way is answered: anything else takes its usual road.

#include "platform/core/transaction.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <vector>

namespace platform {

// What an answer is the answer to: the statement's text, its bound values (a NULL value is
// another value than an empty one, a number another than its text) and the form its answer
// takes beyond that (a lookup's number of targets, a store's definition).
struct AnswerKey {
    QString sql;
    std::vector<QVariant> values;
    std::uintptr_t form = 0;
};

bool operator==(const AnswerKey& a, const AnswerKey& b);

struct KeptAnswer {
    AnswerKey key;
    std::type_index type;  // of the answer
    StatementEnd end;
    std::shared_ptr<void> answer;
};

// Filled on the connection's thread while the job runs, taken on the caller's once it has ended
// or been given up: closed then, so a job that runs on past its limit adds nothing more.
class AnswersAhead {
public:
    void add(KeptAnswer answer);
    void close();
    // The first kept answer to `key` of `type`; those kept before it, which nobody asked for in
    // their turn, are dropped.
    std::optional<KeptAnswer> take(const AnswerKey& key, std::type_index type);

private:
    std::mutex mutex_;
    std::vector<KeptAnswer> answers_;
    std::size_t next_ = 0;
    bool closed_ = false;
};

}  // namespace platform
