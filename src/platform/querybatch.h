#pragma once

#include "platform/query.h"

#include <QSqlDatabase>

#include <exception>
#include <vector>

namespace platform {

// Queries that wait on none of each other's answers, sent together: on the server engine in one round trip
// (its client library's pipeline), elsewhere one after the other. The same statements, texts and values
// as each query would send alone, in the order they were added, inside whatever transaction the connection
// is in; each query is left as its own open() or execute() would leave it. Outside a transaction the server
// runs a batch as one: a refusal undoes the commands before it, which one by one would stand. Queries are
// not owned and must outlive run().
class QueryBatch {
public:
    explicit QueryBatch(QSqlDatabase db);

    void open(Query& query);    // a SELECT, whose rows the query keeps
    void execute(Query& query); // a command
    bool isEmpty() const { return entries_.empty(); }

    // Runs them. The first failure is thrown once the batch has ended: the queries after it did not run.
    void run();
    // As run(), but a refusal (any failure but a lost connection) is not thrown: how many queries ran before
    // it (all of them when none was refused), and the refusal.
    struct Outcome {
        std::size_t answered = 0;
        std::exception_ptr refusal;
    };
    Outcome runUntilRefused();

private:
    struct Entry {
        Query* query;
        bool select;
    };
    Outcome runAll(bool throwRefusal);
    Outcome runOneByOne(bool throwRefusal);
    Outcome sendTogether(bool throwRefusal);

    QSqlDatabase db_;
    std::vector<Entry> entries_;
};

} // namespace platform
