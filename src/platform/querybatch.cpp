#include "platform/querybatch.h"

#include "platform/error.h"
#include "platform/serverbatch.h"
#include "platform/serverhandle.h"
#include "platform/sqlerror.h"
#include "platform/statementcount.h"
#include "platform/statementdeadline.h"
#include "platform/statementobserver.h"
#include "platform/typemapping.h"

#include <optional>

namespace platform {

namespace {

// A refusal, called where it is caught: it ends the batch, thrown on, or kept with how many queries ran
// before it.
QueryBatch::Outcome refusedAfter(std::size_t ran, bool throwRefusal) {
    if (throwRefusal)
        throw;
    return QueryBatch::Outcome{ran, std::current_exception()};
}

} // namespace

QueryBatch::QueryBatch(QSqlDatabase db) : db_(std::move(db)) {}

void QueryBatch::open(Query& query) {
    entries_.push_back(Entry{&query, true});
}

void QueryBatch::execute(Query& query) {
    entries_.push_back(Entry{&query, false});
}

void QueryBatch::run() {
    runAll(true);
}

QueryBatch::Outcome QueryBatch::runUntilRefused() {
    return runAll(false);
}

QueryBatch::Outcome QueryBatch::runAll(bool throwRefusal) {
    // One query alone is one round trip either way: the driver's own statement serves it.
    if (dialectOf(db_) == Dialect::PostgreSQL && entries_.size() > 1 && serverHandle(db_))
        return sendTogether(throwRefusal);
    return runOneByOne(throwRefusal);
}

QueryBatch::Outcome QueryBatch::runOneByOne(bool throwRefusal) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        try {
            if (entries_[i].select)
                entries_[i].query->open();
            else
                entries_[i].query->execute();
        } catch (const ConnectionLost&) {
            throw;
        } catch (const Error&) {
            return refusedAfter(i, throwRefusal);
        }
    }
    return Outcome{entries_.size(), {}};
}

QueryBatch::Outcome QueryBatch::sendTogether(bool throwRefusal) {
    // A value that cannot be bound is refused before anything is sent, as its query alone would be: the
    // queries before it go.
    std::vector<BatchStatement> statements;
    std::optional<Error> unbound;
    for (const Entry& entry : entries_) {
        entry.query->close();
        try {
            const Query::Bound bound = entry.query->bound();
            statements.push_back(BatchStatement{bound.text, bound.values});
        } catch (const Error& error) {
            unbound = error;
            break;
        }
    }
    // Told as they go, as the transaction's own statements are: what watches the statements sees them sent
    // before any answer comes.
    StatementCount::addSentTogether(db_, static_cast<qint64>(statements.size()));
    for (const BatchStatement& statement : statements)
        StatementObserver::notify(db_, statement.text, statement.values);
    std::vector<BatchAnswer> answers;
    bounded(db_, [&] { answers = platform::sendTogether(db_, serverHandle(db_), statements); });

    for (std::size_t i = 0; i < answers.size(); ++i) {
        BatchAnswer& answer = answers[i];
        Query& query = *entries_[i].query;
        if (answer.error.isValid()) {
            // The statement stays prepared: a statement's failure does not free it on the server.
            try {
                throwStatementError(db_, answer.error);
            } catch (const ConnectionLost&) {
                throw;
            } catch (const Error&) {
                return refusedAfter(i, throwRefusal);
            }
        }
        if (!answer.ran)
            throw ConnectionLost(QStringLiteral("O servidor não respondeu a todos os comandos enviados."));
        if (!entries_[i].select) {
            query.answeredCommand(answer.rowsAffected);
            continue;
        }
        QStringList columns;
        for (const QSqlField& field : answer.fields)
            columns << field.name();
        for (QVector<QVariant>& row : answer.rows)
            for (qsizetype c = 0; c < row.size(); ++c)
                row[c] = mappedValue(answer.fields[c], row[c]);
        query.answered(std::move(columns), std::move(answer.rows));
    }
    if (!unbound)
        return Outcome{answers.size(), {}};
    if (throwRefusal)
        throw *unbound;
    return Outcome{answers.size(), std::make_exception_ptr(*unbound)};
}

} // namespace platform
