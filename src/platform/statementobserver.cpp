/*
 * Passes sent statements to the one observer held in a process-wide pointer, and does nothing
 * while that is null. An array operation is passed on whole or turned from columns into rows.
 */
#include "platform/statementobserver.h"

namespace platform {

namespace {

StatementObserver* installed = nullptr;

} // namespace

void StatementObserver::install(StatementObserver* observer) {
    installed = observer;
}

void StatementObserver::notify(const QSqlDatabase& db, const QString& text, const QVector<QVariant>& values) {
    if (installed)
        installed->sent(db, text, values);
}

void StatementObserver::notifyBatch(const QSqlDatabase& db, const QString& text,
                                    const QVector<QVariantList>& columns, bool oneOperation) {
    if (!installed)
        return;
    if (oneOperation) {
        installed->sent(db, text, QVector<QVariant>(columns.begin(), columns.end()));
        return;
    }
    // The first column sets the row count, so the others must be as long: two columns of three
    // values give three calls with two values each.
    const qsizetype rows = columns.isEmpty() ? 0 : columns.front().size();
    for (qsizetype r = 0; r < rows; ++r) {
        QVector<QVariant> row;
        row.reserve(columns.size());
        for (const QVariantList& column : columns)
            row << column[r];
        installed->sent(db, text, row);
    }
}

} // namespace platform
