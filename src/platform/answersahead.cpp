/*
 * Moves questions from asked_ to kept_ by running them as a batch, then hands each kept answer to
 * the first query that asks the same.
 */
#include "platform/answersahead.h"

#include "platform/querybatch.h"

#include <algorithm>

namespace platform {

void AnswersAhead::ask(const Query& question) {
    asked_.push_back(std::make_unique<Query>(question));
    asked_.back()->close();
}

void AnswersAhead::send() {
    if (asked_.empty())
        return;
    // Emptied before the batch runs, so a send that throws does not leave its questions for the
    // next one.
    std::vector<std::unique_ptr<Query>> asked = std::exchange(asked_, {});
    QueryBatch batch(asked.front()->database());
    for (const auto& query : asked)
        batch.open(*query);
    const QueryBatch::Outcome outcome = batch.runUntilRefused();
    for (std::size_t i = 0; i < outcome.answered; ++i)
        kept_.push_back(Kept{std::move(asked[i]), {}});
    // The count of answers is also the refused question's index: with five asked and two answered,
    // asked[2] was refused, and asked[3] and asked[4] are dropped.
    if (outcome.refusal)
        kept_.push_back(Kept{std::move(asked[outcome.answered]), outcome.refusal});
}

bool AnswersAhead::take(Query& query) {
    const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                   [&](const Kept& answer) { return answer.question->asksSameAs(query); });
    if (kept == kept_.end())
        return false;
    // Copied out because erase destroys the entry. A refusal is therefore thrown once, and asking
    // again finds no kept answer.
    const std::exception_ptr refusal = kept->refusal;
    query.takeAnswerOf(*kept->question);
    kept_.erase(kept);
    if (refusal)
        std::rethrow_exception(refusal);
    return true;
}

void AnswersAhead::forget() {
    asked_.clear();
    kept_.clear();
}

} // namespace platform
