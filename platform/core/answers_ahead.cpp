/*
 * Keeps answers in the order they were added and gives each out at most once, searching forward
 * from next_, under one mutex for adding, closing and taking.
 */
#include "platform/core/answers_ahead.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

bool same_value(const QVariant& a, const QVariant& b)
{
    // QVariant's == converts between types, so alone it would take the number 1 and the text "1"
    // as equal.
    return a.metaType() == b.metaType() && a.isNull() == b.isNull() && a == b;
}

}  // namespace

bool operator==(const AnswerKey& a, const AnswerKey& b)
{
    return a.form == b.form && a.sql == b.sql &&
           std::equal(a.values.begin(), a.values.end(), b.values.begin(), b.values.end(), same_value);
}

void AnswersAhead::add(KeptAnswer answer)
{
    const std::lock_guard lock(mutex_);
    if (!closed_)
        answers_.push_back(std::move(answer));
}

void AnswersAhead::close()
{
    const std::lock_guard lock(mutex_);
    closed_ = true;
}

std::optional<KeptAnswer> AnswersAhead::take(const AnswerKey& key, std::type_index type)
{
    const std::lock_guard lock(mutex_);
    for (std::size_t i = next_; i < answers_.size(); ++i) {
        if (answers_[i].type != type || !(answers_[i].key == key))
            continue;
        next_ = i + 1;
        std::optional<KeptAnswer> taken(std::move(answers_[i]));
        // Only the answers are freed; the entries stay, so next_ remains a valid index.
        for (std::size_t dropped = 0; dropped <= i; ++dropped)
            answers_[dropped].answer.reset();
        return taken;
    }
    // A miss leaves next_ alone and drops nothing.
    return std::nullopt;
}

}  // namespace platform
