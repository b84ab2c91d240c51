#pragma once

#include "platform/query.h"

#include <QSqlDatabase>

#include <exception>
#include <memory>
#include <vector>

namespace platform {

// Questions the next steps will ask, asked ahead of them in one batch (QueryBatch), when they depend on no
// answer still to come: a query that later asks the same question (text and values) takes the kept answer
// instead of running. Each answer is taken once, and the ones not taken are dropped with the holder that
// asked for them, so that no step ever reads an answer older than its own step.
class AnswersAhead {
public:
    // The question of a query bound as the step will bind it (a copy is asked); sent by send().
    void ask(const Query& question);
    // Sends what was asked since the last send, together. A question the database refused keeps its
    // refusal, which the step that asks it meets where it always did; the questions after it did not run,
    // and their steps ask them themselves. A lost connection throws.
    void send();
    // Whether a kept answer was the query's own question: the query then holds it, as if it had run (a kept
    // refusal is thrown).
    bool take(Query& query);
    // Drops the kept answers and what was asked.
    void forget();

    // Keeps the answers while it lives; forgets them when it goes.
    class Held {
    public:
        explicit Held(AnswersAhead& answers) : answers_(&answers) {}
        Held(Held&& other) noexcept : answers_(std::exchange(other.answers_, nullptr)) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        Held& operator=(Held&&) = delete;
        ~Held() {
            if (answers_)
                answers_->forget();
        }

    private:
        AnswersAhead* answers_;
    };

private:
    struct Kept {
        std::unique_ptr<Query> question;
        std::exception_ptr refusal;
    };
    std::vector<std::unique_ptr<Query>> asked_;
    std::vector<Kept> kept_;
};

} // namespace platform
