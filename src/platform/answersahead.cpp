#include "platform/answersahead.h"

#include "platform/querybatch.h"

#include <algorithm>
#include <iterator>

namespace platform {

Query& AnswersAhead::ask(const QSqlDatabase& db) {
    asked_.push_back(std::make_unique<Query>(db));
    return *asked_.back();
}

void AnswersAhead::send() {
    if (asked_.empty())
        return;
    std::vector<std::unique_ptr<Query>> asked = std::exchange(asked_, {});
    QueryBatch batch(asked.front()->database());
    for (const auto& query : asked)
        batch.open(*query);
    const std::size_t answered = batch.runUntilRefused();
    std::move(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(answered), std::back_inserter(kept_));
}

bool AnswersAhead::take(Query& query) {
    const auto kept =
        std::find_if(kept_.begin(), kept_.end(), [&](const auto& answer) { return answer->asksSameAs(query); });
    if (kept == kept_.end())
        return false;
    query.takeAnswerOf(**kept);
    kept_.erase(kept);
    return true;
}

void AnswersAhead::forget() {
    asked_.clear();
    kept_.clear();
}

} // namespace platform
