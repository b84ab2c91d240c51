#pragma once

#include "platform/sqlparameters.h"
#include "platform/statement.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

namespace platform {

// The type a parameter is declared with; the value is converted to it when the statement runs.
// Variant keeps the value's own type.
enum class ParamType { Integer, Decimal, Text, Date, DateTime, Variant };

Dialect dialectOf(const QSqlDatabase& db);

// A query bound to one connection, in the manner of the suite's query components: the statement is held as
// text lines, parameters are set by name (any letter case) with a declared type, open() runs a SELECT and
// keeps its whole result in memory (so no cursor stays open on the database), execute() runs a command.
// Columns are read by name without regard to letter case. Database failures throw DatabaseError with the
// driver's message.
class Query {
public:
    explicit Query(QSqlDatabase db);

    Dialect dialect() const { return dialect_; }
    const QSqlDatabase& database() const { return db_; }

    // Statement text, as lines. Changing the text closes the query and forgets the parameter values.
    QStringList& sql();
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    void setStatement(const Statement& statement); // the text of the connection's dialect
    void clear() { setSql(QStringList{}); }

    void setParam(const QString& name, ParamType type, const QVariant& value);
    void declareParam(const QString& name, ParamType type); // type now, value (null) until set
    QVariant param(const QString& name) const;
    QStringList paramNames() const; // upper case, in order of first occurrence

    void open();
    void execute();
    // Runs the command once for each of the values of one parameter, the others as set: one array
    // operation where the driver has them (Oracle's), one run per value elsewhere. An empty list runs
    // nothing.
    void executeBatch(const QString& name, ParamType type, const QVariantList& values);
    void close();
    bool isOpen() const { return open_; }
    int rowsAffected() const { return rowsAffected_; }

    // Navigation over the result in memory.
    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    bool eof() const { return row_ >= rows_.size(); }
    int recNo() const { return static_cast<int>(row_); } // zero-based
    void setRecNo(int row);
    void first() { row_ = 0; }
    void next();
    void prior();
    void last();
    // Moves to the first row whose column equals the value (numbers by value, texts exactly); stays put
    // and answers false when none does.
    bool locate(const QString& column, const QVariant& value);

    // Reading the current row. An unknown column throws; a null value reads as an invalid QVariant.
    QStringList fieldNames() const { return columns_; }
    int fieldCount() const { return static_cast<int>(columns_.size()); }
    bool hasField(const QString& column) const;
    QVariant value(const QString& column) const;
    QVariant value(int index) const;
    bool isNull(const QString& column) const { return !value(column).isValid(); }
    QString asString(const QString& column) const;
    qint32 asInteger(const QString& column) const;
    double asFloat(const QString& column) const;
    QDateTime asDateTime(const QString& column) const;

    // Changes a value of the result in memory only (nothing is written to the database).
    void setValue(const QString& column, const QVariant& value);

    // Whether the other query asks the same: the same text with the same values bound.
    bool asksSameAs(const Query& other) const;
    // Takes over the other query's answer (its rows, or the count of rows its command changed), as if it
    // had run itself; the other is left closed.
    void takeAnswerOf(Query& other);

private:
    friend class QueryBatch;
    // The statement as the driver gets it: the text with positional markers and a value for each.
    struct Bound {
        QString text;
        QVector<QVariant> values;
    };
    Bound bound();
    // What a batch brought back for the query: the columns (names as the driver gave them) and the rows
    // of a SELECT, already mapped, or the rows a command changed.
    void answered(QStringList columns, QVector<QVector<QVariant>> rows);
    void answeredCommand(int rowsAffected);

    struct Param {
        ParamType type = ParamType::Variant;
        QVariant value;
    };
    int columnIndex(const QString& column) const;
    QVariant bindValue(const QString& name, const Param& param) const;
    const PositionalSql& parsed();
    std::shared_ptr<QSqlQuery> run(); // the connection's prepared statement of the text, run
    void fetch();                     // runs the statement and keeps its rows
    [[noreturn]] void fail(QSqlQuery& prepared, const QString& text);

    QSqlDatabase db_;
    Dialect dialect_;
    QStringList lines_;
    QHash<QString, Param> params_;
    std::optional<PositionalSql> parsed_; // of lines_, until the text changes
    bool open_ = false;
    int rowsAffected_ = -1;
    QStringList columns_;
    QHash<QString, int> columnIndex_;
    QVector<QVector<QVariant>> rows_;
    qsizetype row_ = 0;
};

} // namespace platform
