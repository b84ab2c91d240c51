#pragma once

#include <QString>
#include <QVector>

#include <utility>

namespace platform {

enum class Dialect { Oracle, SQLite };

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
        QString sqlite;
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
        return dialect == Dialect::SQLite && !own_.sqlite.isEmpty() ? own_.sqlite : oracle_;
    }

private:
    const char* name_;
    QString oracle_;
    OwnTexts own_;
};

} // namespace platform
