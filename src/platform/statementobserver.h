#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

namespace platform {

// Sees every statement a connection of this process sends, with the values it was sent with: the benchmark
// replays the station's statements on a bare client from what it sees. Nothing in the product installs one;
// with none installed, a statement costs one null check more.
class StatementObserver {
public:
    virtual ~StatementObserver() = default;

    // A statement sent on db: its text, with "?" for each parameter, and the values bound to them in order,
    // as the driver got them. A server's BEGIN, COMMIT and ROLLBACK come as such texts without values.
    virtual void sent(const QSqlDatabase& db, const QString& text, const QVector<QVariant>& values) = 0;

    // The observer of every connection from now on (nullptr: none). Not owned; uninstall before deleting it.
    static void install(StatementObserver* observer);
    // Tells the installed observer, if any.
    static void notify(const QSqlDatabase& db, const QString& text, const QVector<QVariant>& values = {});
    // An array operation, one list of values per marker, as the driver sent it: once with the lists, or once
    // per row.
    static void notifyBatch(const QSqlDatabase& db, const QString& text, const QVector<QVariantList>& columns,
                            bool oneOperation);
};

} // namespace platform
