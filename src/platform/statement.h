#pragma once

#include <QString>
#include <QVector>

#include <utility>

namespace platform {

// The suite's Oracle server (production), the embedded SQLite database, and a PostgreSQL server with the
// orafce extension (the client/server engine that runs here).
enum class Dialect { Oracle, SQLite, PostgreSQL };

class Statement;

// The entries of one catalog file, in the order they are defined. A Statement can only be made into a list,
// so an entry cannot be defined without being listed for the checks that walk the catalog.
class StatementList {
public:
    const QVector<const Statement*>& entries() const { return entries_; }

private:
    friend class Statement;
    QVector<const Statement*> entries_;
};

// One statement of the catalog, under its name: the Oracle text exactly as the suite runs it, which every
// engine runs unchanged unless the entry gives that engine a text of its own (same meaning, same named
// parameters).
class Statement {
public:
    // The texts of the engines that cannot run the Oracle text; an empty one runs the Oracle text.
    struct OwnTexts {
        QString sqlite{};
        QString postgresql{};
    };

    // The same text on every engine.
    Statement(StatementList& list, const char* name, QString text)
        : Statement(list, name, std::move(text), {}) {}
    Statement(StatementList& list, const char* name, QString oracle, OwnTexts own)
        : name_(name), oracle_(std::move(oracle)), own_(std::move(own)) {
        list.entries_.append(this);
    }
    // Listed by address.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const char* name() const { return name_; }
    const QString& text(Dialect dialect) const {
        const QString& own = dialect == Dialect::SQLite       ? own_.sqlite
                             : dialect == Dialect::PostgreSQL ? own_.postgresql
                                                              : oracle_;
        return own.isEmpty() ? oracle_ : own;
    }

private:
    const char* name_;
    QString oracle_;
    OwnTexts own_;
};

} // namespace platform
