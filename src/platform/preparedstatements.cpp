#include "platform/preparedstatements.h"

#include "platform/error.h"
#include "platform/sqlerror.h"

#include <QHash>
#include <QObject>
#include <QSqlDriver>
#include <QSqlResult>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// A closed connection's driver finalizes the statements it had prepared: their handle is then null, and
// they must be prepared again on the connection that replaced it.
bool stillPrepared(const QSqlQuery& query) {
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid())
        return false;
    if (!(handle.metaType().flags() & QMetaType::IsPointer))
        return true;
    return *static_cast<void* const*>(handle.constData()) != nullptr;
}

// Lives as a child of the connection's driver, so that it goes with the connection.
class Store : public QObject {
public:
    explicit Store(QSqlDriver* driver) : QObject(driver) {}

    static Store* of(const QSqlDatabase& db, bool create) {
        QSqlDriver* driver = db.driver();
        if (!driver)
            throw DatabaseError(QStringLiteral("The connection has no database driver"));
        auto* store = driver->findChild<Store*>(QString(), Qt::FindDirectChildrenOnly);
        if (!store && create)
            store = new Store(driver);
        return store;
    }

    std::shared_ptr<QSqlQuery> take(const QSqlDatabase& db, const QString& text) {
        retired_.clear();
        const auto it = entries_.find(text);
        if (it != entries_.end() && stillPrepared(*it->query)) {
            it->lastUse = ++clock_;
            return it->query;
        }
        auto query = std::make_shared<QSqlQuery>(db);
        query->setForwardOnly(true);
        if (!query->prepare(text))
            throwStatementError(db, query->lastError());
        if (entries_.size() >= PreparedStatements::kCapacity && !entries_.contains(text))
            dropOldest();
        entries_.insert(text, Entry{query, ++clock_});
        return query;
    }

    // A statement that failed is freed when the next one starts, not at once: on the server engine the
    // failure aborts the transaction it ran in, and until the rollback the server frees nothing, so the
    // statement would stay prepared there for the rest of the session.
    void forget(const QString& text) {
        const auto it = entries_.find(text);
        if (it == entries_.end())
            return;
        retired_.push_back(it->query);
        entries_.erase(it);
    }
    void forgetAll() {
        entries_.clear();
        retired_.clear();
        batchNames_.clear();
    }
    int count() const { return static_cast<int>(entries_.size() + batchNames_.size()); }

    QByteArray batchNameOf(const QString& text) const { return batchNames_.value(text); }
    QByteArray newBatchName() { return "cronologia_batch_" + QByteArray::number(++batchNamesMade_); }
    void setBatchName(const QString& text, const QByteArray& name) { batchNames_.insert(text, name); }

private:
    struct Entry {
        std::shared_ptr<QSqlQuery> query;
        quint64 lastUse = 0;
    };

    void dropOldest() {
        const auto oldest =
            std::min_element(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        if (oldest != entries_.end())
            entries_.erase(oldest);
    }

    QHash<QString, Entry> entries_;
    std::vector<std::shared_ptr<QSqlQuery>> retired_;
    quint64 clock_ = 0;
    // Catalog statements only go in batches: a few dozen, kept for the connection's life.
    QHash<QString, QByteArray> batchNames_;
    quint64 batchNamesMade_ = 0;
};

} // namespace

std::shared_ptr<QSqlQuery> PreparedStatements::of(const QSqlDatabase& db, const QString& text) {
    return Store::of(db, true)->take(db, text);
}

void PreparedStatements::forget(const QSqlDatabase& db, const QString& text) {
    if (Store* store = Store::of(db, false))
        store->forget(text);
}

void PreparedStatements::forgetAll(const QSqlDatabase& db) {
    if (Store* store = Store::of(db, false))
        store->forgetAll();
}

int PreparedStatements::count(const QSqlDatabase& db) {
    const Store* store = Store::of(db, false);
    return store ? store->count() : 0;
}

QByteArray PreparedStatements::batchNameOf(const QSqlDatabase& db, const QString& text) {
    const Store* store = Store::of(db, false);
    return store ? store->batchNameOf(text) : QByteArray();
}

QByteArray PreparedStatements::newBatchName(const QSqlDatabase& db) {
    return Store::of(db, true)->newBatchName();
}

void PreparedStatements::setBatchName(const QSqlDatabase& db, const QString& text, const QByteArray& name) {
    Store::of(db, true)->setBatchName(text, name);
}

} // namespace platform
