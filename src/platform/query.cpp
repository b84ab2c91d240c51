/*
 * Runs SQL statements over one connection and holds a SELECT's rows in memory, where a row index
 * walks them. The text is turned into positional form when first needed, and parameters keep the
 * values they were given until bindValue() converts them for the dialect, once per marker. What
 * open(), execute() and executeBatch() send goes out inside bounded(), and is counted and shown to
 * the observer before a failure is thrown. Set the text before the parameters: setSql() clears
 * them, and setParam() refuses a name the text lacks.
 */
#include "platform/query.h"

#include "platform/error.h"
#include "platform/fieldvalue.h"
#include "platform/preparedstatements.h"
#include "platform/sqlerror.h"
#include "platform/statementcount.h"
#include "platform/statementdeadline.h"
#include "platform/statementobserver.h"
#include "platform/typemapping.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <cmath>
#include <utility>

namespace platform {

// Any driver name other than these two, an empty one included, counts as Oracle.
Dialect dialectOf(const QSqlDatabase& db) {
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return Dialect::SQLite;
    if (driver == QLatin1String("QPSQL"))
        return Dialect::PostgreSQL;
    return Dialect::Oracle;
}

// The dialect is read from db_, not from db, which has been moved from by then; this relies on db_
// being declared before dialect_.
Query::Query(QSqlDatabase db) : db_(std::move(db)), dialect_(dialectOf(db_)) {}

// The cached parse is dropped when this is called, before the caller edits the lines, so call it
// again for each later edit instead of keeping the reference. Parameter values survive here;
// setSql() is what clears them.
QStringList& Query::sql() {
    close();
    parsed_.reset();
    return lines_;
}

void Query::setSql(const QStringList& lines) {
    sql() = lines;
    params_.clear();
}

void Query::setSql(const QString& text) {
    setSql(QStringList{text});
}

void Query::setStatement(const Statement& statement) {
    setSql(statement.text(dialect_));
}

// The reference points into parsed_, so it is good only until sql() resets the cache.
const PositionalSql& Query::parsed() {
    if (!parsed_)
        parsed_ = toPositional(lines_.join(u'\n'));
    return *parsed_;
}

// Being const, this cannot fill the cache, so it parses the text again at each call.
QStringList Query::paramNames() const {
    return toPositional(lines_.join(u'\n')).names;
}

void Query::setParam(const QString& name, ParamType type, const QVariant& value) {
    const QString key = name.toUpper();
    // Only the name is checked here. The value is stored unconverted, so one that does not fit its
    // type throws when the statement is bound.
    if (!parsed().names.contains(key))
        throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
    params_[key] = Param{type, value};
}

void Query::declareParam(const QString& name, ParamType type) {
    setParam(name, type, QVariant{});
}

// A name that was never set answers an invalid QVariant instead of throwing.
QVariant Query::param(const QString& name) const {
    return params_.value(name.toUpper()).value;
}

QVariant Query::bindValue(const QString& name, const Param& param) const {
    const QVariant& v = param.value;
    // A null keeps its own type where it has one; an invalid value has none to give and goes as a
    // null text.
    if (!v.isValid() || v.isNull())
        return QVariant(v.metaType().isValid() ? v.metaType() : QMetaType(QMetaType::QString));
    const bool sqlite = dialect_ == Dialect::SQLite;
    auto failure = [&](const char* kind) {
        return Error(QStringLiteral("Could not convert the value '%1' of parameter '%2' to %3")
                         .arg(v.toString(), name, QLatin1String(kind)));
    };
    switch (param.type) {
    case ParamType::Integer: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok && !isNumberType(v.metaType()))
            throw failure("an integer");
        // Fractions are rounded, halves away from zero: "2.5" goes as 3 and "-2.5" as -3. A number
        // whose text does not parse is converted directly.
        return QVariant(static_cast<qlonglong>(std::llround(ok ? d : v.toDouble())));
    }
    case ParamType::Decimal: {
        bool ok = true;
        const double d = isNumberType(v.metaType()) ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw failure("a number");
        // Whole numbers go as integers so that they compare and print as the suite's NUMBER columns do.
        if (sqlite && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QVariant(static_cast<qlonglong>(d));
        // On SQLite 3.0 has already left as the integer 3, while 2.5 arrives here, as do values of
        // 9.0e15 or more. The other dialects get a double for whole numbers too.
        return QVariant(d);
    }
    case ParamType::Text: {
        const QString s = v.toString();
        if (s.isEmpty()) // the suite's database treats an empty text as null
            return QVariant(QMetaType(QMetaType::QString));
        return s;
    }
    case ParamType::Date: {
        // A time of day is dropped: 2024-03-05 14:30 is bound as 2024-03-05.
        const QDate d = v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (!d.isValid())
            throw failure("a date");
        return sqlite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d);
    }
    case ParamType::DateTime: {
        const QDateTime t = v.toDateTime();
        if (!t.isValid())
            throw failure("a date and time");
        // The SQLite text stops at whole seconds, so milliseconds are not kept there; its fixed
        // width makes texts sort in time order.
        return sqlite ? QVariant(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant(t);
    }
    // No conversion can fail here, but dates take the same SQLite texts as the typed cases and an
    // empty text still becomes null, so both ways of declaring a value match the same rows.
    case ParamType::Variant:
        if (sqlite && v.metaType().id() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        if (sqlite && v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
            return QVariant(QMetaType(QMetaType::QString));
        return v;
    }
    return v;
}

Query::Bound Query::bound() {
    const PositionalSql& p = parsed();
    Bound statement{p.text, {}};
    statement.values.reserve(p.occurrences.size());
    // A name used at two markers is converted and listed twice, in marker order. One that was
    // never set gets a default Param and so binds as null.
    for (const QString& name : p.occurrences)
        statement.values << bindValue(name, params_.value(name));
    return statement;
}

std::shared_ptr<QSqlQuery> Query::run() {
    // Conversion comes first, so a value that cannot be bound throws before anything is prepared,
    // counted or observed.
    const auto [text, values] = bound();
    std::shared_ptr<QSqlQuery> prepared = PreparedStatements::of(db_, text);
    for (qsizetype i = 0; i < values.size(); ++i)
        prepared->bindValue(static_cast<int>(i), values[i]);
    const bool ran = prepared->exec();
    // Counting and notifying come before the check of ran, so failed statements are reported as
    // well.
    StatementCount::add(db_);
    StatementObserver::notify(db_, text, values);
    if (!ran)
        fail(*prepared, text);
    // The statement is still active: the caller reads what it needs and then calls finish().
    return prepared;
}

void Query::fail(QSqlQuery& prepared, const QString& text) {
    // The error is copied before finish(), which can reset it.
    const QSqlError error = prepared.lastError();
    prepared.finish();
    // Prepared anew next time: a statement that failed may be one its connection no longer holds.
    PreparedStatements::forget(db_, text);
    // fail() is declared noreturn, so this call has to throw.
    throwStatementError(db_, error);
}

void Query::open() {
    close();
    // fetch() appends to the columns and rows, hence the close() before it. If it throws, open_
    // stays false.
    bounded(db_, [this] { fetch(); });
    open_ = true;
    row_ = 0;
}

void Query::fetch() {
    const std::shared_ptr<QSqlQuery> statement = run();
    QSqlQuery& q = *statement;
    const QSqlRecord record = q.record();
    QVector<QSqlField> fields; // read once: a field is a copy of the column's description
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        fields << record.field(i);
        columns_ << fields.back().name();
        // When two columns differ only in case or not at all, the later one wins by name: with ID
        // and id, "ID" reads index 1. The earlier one can still be read by index.
        columnIndex_.insert(columns_.back().toUpper(), i);
    }
    while (q.next()) {
        QVector<QVariant> row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << mappedValue(fields[i], q.value(i));
        rows_ << std::move(row);
    }
    // next() answers false both at the end and on a failure, so only the error tells a complete
    // result from one cut short.
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        throwStatementError(db_, error);
}

void Query::execute() {
    close();
    bounded(db_, [this] {
        const std::shared_ptr<QSqlQuery> statement = run();
        QSqlQuery& q = *statement;
        // The count must be read before finish(), since an inactive query reports -1.
        rowsAffected_ = q.numRowsAffected();
        q.finish();
    });
}

void Query::executeBatch(const QString& name, ParamType type, const QVariantList& values) {
    close();
    const QString key = name.toUpper();
    const PositionalSql& p = parsed();
    if (!p.names.contains(key))
        throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
    // An empty list therefore leaves a count of 0, not that of an earlier command.
    rowsAffected_ = 0;
    if (values.isEmpty())
        return;
    // Every marker takes a list of one value per run: the varying parameter's values, or its own value
    // repeated.
    QVector<QVariantList> columns;
    columns.reserve(p.occurrences.size());
    for (const QString& occurrence : p.occurrences) {
        QVariantList column;
        column.reserve(values.size());
        if (occurrence == key) {
            // All values are converted before the statement is prepared, so one bad value means
            // none is sent. With values 1, 2, 3 and another parameter set to 7, the columns are
            // [1, 2, 3] and [7, 7, 7].
            for (const QVariant& value : values)
                column << bindValue(occurrence, Param{type, value});
        } else {
            column.fill(bindValue(occurrence, params_.value(occurrence)), values.size());
        }
        columns << std::move(column);
    }
    bounded(db_, [&] {
        const std::shared_ptr<QSqlQuery> prepared = PreparedStatements::of(db_, p.text);
        for (qsizetype i = 0; i < columns.size(); ++i)
            prepared->bindValue(static_cast<int>(i), columns[i]);
        const bool ran = prepared->execBatch();
        const bool oneOperation = db_.driver()->hasFeature(QSqlDriver::BatchOperations);
        // Three values count as one statement where the driver sends the array whole, and as three
        // where it runs them singly.
        StatementCount::add(db_, oneOperation ? 1 : values.size());
        StatementObserver::notifyBatch(db_, p.text, columns, oneOperation);
        if (!ran)
            fail(*prepared, p.text);
        rowsAffected_ = prepared->numRowsAffected();
        prepared->finish();
    });
}

// Leaves the state open() would: close() puts row_ at 0, and names are indexed as in fetch(). The
// rows are stored as given, so they must be mapped already.
void Query::answered(QStringList columns, QVector<QVector<QVariant>> rows) {
    close();
    columns_ = std::move(columns);
    for (qsizetype i = 0; i < columns_.size(); ++i)
        columnIndex_.insert(columns_[i].toUpper(), static_cast<int>(i));
    rows_ = std::move(rows);
    open_ = true;
}

void Query::answeredCommand(int rowsAffected) {
    close();
    rowsAffected_ = rowsAffected;
}

bool Query::asksSameAs(const Query& other) const {
    // Lines are compared one by one, so the same text split differently counts as different.
    if (db_.connectionName() != other.db_.connectionName() || lines_ != other.lines_)
        return false;
    // The values as they would be bound: a value's declared type decides what the database gets. Only the
    // text's own parameters can be set, and one never set binds as null.
    QStringList names = params_.keys();
    names << other.params_.keys();
    try {
        for (const QString& name : names) {
            const QVariant mine = bindValue(name, params_.value(name));
            const QVariant theirs = other.bindValue(name, other.params_.value(name));
            // Type and nullness are compared too, because QVariant's own equality holds an integer
            // 1 and a double 1.0 to be the same.
            if (mine.metaType() != theirs.metaType() || mine.isNull() != theirs.isNull() || mine != theirs)
                return false;
        }
    } catch (const Error&) {
        return false; // a value that cannot be bound fails where the query runs, not here
    }
    return true;
}

// The other must be a different object, since close() empties this one before anything is taken.
// Text and parameters stay where they are.
void Query::takeAnswerOf(Query& other) {
    close();
    columns_ = std::exchange(other.columns_, {});
    columnIndex_ = std::exchange(other.columnIndex_, {});
    rows_ = std::exchange(other.rows_, {});
    rowsAffected_ = other.rowsAffected_;
    open_ = std::exchange(other.open_, false);
    row_ = 0;
    other.close();
}

// rowsAffected_, the text and the parameters are kept, so the query can run again and its last
// count can still be read.
void Query::close() {
    open_ = false;
    columns_.clear();
    columnIndex_.clear();
    rows_.clear();
    row_ = 0;
}

void Query::setRecNo(int row) {
    // The upper bound is one past the last row, which is eof(): with 3 rows, 7 becomes 3 and -1
    // becomes 0.
    row_ = qBound(qsizetype{0}, qsizetype{row}, rows_.size());
}

void Query::next() {
    if (row_ < rows_.size())
        ++row_;
}

void Query::prior() {
    // From eof() this lands on the last row.
    if (row_ > 0)
        --row_;
}

void Query::last() {
    // On an empty result 0 equals the row count, so eof() holds.
    row_ = rows_.isEmpty() ? 0 : rows_.size() - 1;
}

bool Query::locate(const QString& column, const QVariant& value) {
    // Looked up before the loop, so an unknown column throws even when there are no rows. The
    // search starts at row 0, wherever the current row is.
    const int c = columnIndex(column);
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        const QVariant& v = rows_[r][c];
        const bool numbers = isNumberType(v.metaType()) && isNumberType(value.metaType());
        // Two numbers compare as doubles, so 5 matches 5.0; an invalid value matches only another
        // invalid one; a number and a text compare as texts.
        const bool same = numbers                              ? v.toDouble() == value.toDouble()
                          : (!v.isValid() || !value.isValid()) ? (!v.isValid() && !value.isValid())
                                                               : v.toString() == value.toString();
        if (same) {
            row_ = r;
            return true;
        }
    }
    return false;
}

bool Query::hasField(const QString& column) const {
    return columnIndex_.contains(column.toUpper());
}

int Query::columnIndex(const QString& column) const {
    const auto it = columnIndex_.constFind(column.toUpper());
    if (it == columnIndex_.constEnd())
        throw Error(QStringLiteral("Field '%1' not found").arg(column));
    return *it;
}

QVariant Query::value(int index) const {
    // The index is checked before the row, so a closed query, having no columns, throws, while an
    // open one past its last row answers an invalid value like a null.
    if (index < 0 || index >= columns_.size())
        throw Error(QStringLiteral("Field index %1 out of range").arg(index));
    if (row_ >= rows_.size())
        return {};
    return rows_[row_][index];
}

QVariant Query::value(const QString& column) const {
    return value(columnIndex(column));
}

QString Query::asString(const QString& column) const {
    // The qualifier is needed: inside the class the member's name hides the free function. The
    // same goes for the three readers below.
    return platform::asString(value(column));
}

qint32 Query::asInteger(const QString& column) const {
    return platform::asInteger(value(column));
}

double Query::asFloat(const QString& column) const {
    return platform::asFloat(value(column));
}

QDateTime Query::asDateTime(const QString& column) const {
    return platform::asDateTime(value(column));
}

void Query::setValue(const QString& column, const QVariant& value) {
    const int c = columnIndex(column);
    // Past the last row nothing is changed, though an unknown column has already thrown. The value
    // is stored as given, without mappedValue().
    if (row_ < rows_.size())
        rows_[row_][c] = value;
}

} // namespace platform
