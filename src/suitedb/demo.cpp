/*
 * Creates a demo database and fills it, or shifts an existing one to a later day. For the fill,
 * demo::writePlant produces rows and hands them to a sink, which turns them into prepared inserts
 * on one connection and in one transaction. The shift works in SQL alone, on the slaughter and
 * birth dates.
 */
#include "suitedb/demo.h"

#include "suitedb/demoplant.h"
#include "suitedb/sqlite.h"

#include <algorithm>
#include <array>
#include <memory>

namespace suitedb {

namespace {

// Writes each row at once through a prepared INSERT of its table.
class SqliteSink : public demo::RowSink {
public:
    explicit SqliteSink(sqlite3* db) : db_(db) {}

    // Values are bound by position, counted from 1 as SQLite does, so a row must follow the column
    // order of demo::columnsOf.
    void row(demo::Table table, std::initializer_list<demo::Value> values) override {
        sqlite::Statement& insert = statementOf(table);
        int index = 0;
        for (const demo::Value& value : values) {
            ++index;
            if (const auto* integer = std::get_if<qint64>(&value))
                insert.bind(index, *integer);
            else if (const auto* real = std::get_if<double>(&value))
                insert.bind(index, *real);
            else if (const auto* text = std::get_if<QByteArray>(&value))
                insert.bindUtf8(index, *text);
            else
                insert.bindNull(index);
        }
        insert.run();
    }

private:
    // Prepared at the table's first row and kept for the rest. For GENERO_IDADE the text is INSERT
    // INTO GENERO_IDADE (ID_GENERO, ID_IDADE) VALUES (?1, ?2).
    sqlite::Statement& statementOf(demo::Table table) {
        std::unique_ptr<sqlite::Statement>& insert = statements_[static_cast<size_t>(table)];
        if (!insert) {
            const demo::TableColumns& t = demo::columnsOf(table);
            QByteArray sql = QByteArrayLiteral("INSERT INTO ") + t.table + " (";
            QByteArray parameters;
            for (size_t i = 0; i < t.columns.size(); ++i) {
                sql += (i ? ", " : "") + QByteArray(t.columns[i]);
                parameters += (i ? ", ?" : "?") + QByteArray::number(i + 1);
            }
            sql += ") VALUES (" + parameters + ')';
            insert = std::make_unique<sqlite::Statement>(db_, sql.constData());
        }
        return *insert;
    }

    sqlite3* db_;
    std::array<std::unique_ptr<sqlite::Statement>, demo::kTableCount> statements_;
};

} // namespace

void generateDemo(const QString& path, const DemoOptions& options) {
    demo::checkOptions(options);
    // Stands outside the try, so when create itself throws, the files at path are not removed
    // here.
    create(path, options.credentials);
    try {
        sqlite::Connection db(path, SQLITE_OPEN_READWRITE);
        // A failed fill deletes the file, so the fill needs no journal: pages go straight to the file once.
        db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536;");
        db.exec("BEGIN");
        {
            // The inner scope destroys the prepared statements before the commit.
            SqliteSink sink(db.get());
            demo::writePlant(sink, options);
        }
        db.exec("COMMIT");
        // Comes after the commit, since SQLite cannot switch to WAL inside a transaction.
        db.exec("PRAGMA journal_mode = WAL");
    } catch (...) {
        // The connection has already been closed by the unwinding of the try block.
        sqlite::removeDatabaseFiles(path);
        throw;
    }
}

int moveDemoToToday(const QString& path, const QDate& today) {
    sqlite::Connection db(path, SQLITE_OPEN_READWRITE);
    // Takes the write lock before the last day is read, so no other connection can change it
    // before the updates.
    db.exec("BEGIN IMMEDIATE");
    try {
        sqlite::Statement last(db.get(), "SELECT MAX(DATA_ABATE) FROM REGISTRO_ABATE");
        const QDate lastDay =
            last.step() && !last.isNull(0) ? QDate::fromString(last.text(0), Qt::ISODate) : QDate();
        // An empty table gives a NULL maximum and so 0 days. With a last day of March 10 and today
        // March 15, the shift is +5 days.
        const qint64 days = lastDay.isValid() ? lastDay.daysTo(today) : 0;
        if (days > 0) {
            const QString shift = QStringLiteral("+%1 days").arg(days);
            sqlite::Statement(db.get(), "UPDATE REGISTRO_ABATE SET DATA_ABATE = DATE(DATA_ABATE, ?1)")
                .bind(1, shift)
                .run();
            sqlite::Statement(db.get(), "UPDATE DIA SET DATA_NASCIMENTO = DATE(DATA_NASCIMENTO, ?1) "
                                        "WHERE DATA_NASCIMENTO IS NOT NULL")
                .bind(1, shift)
                .run();
        }
        db.exec("COMMIT");
        return static_cast<int>(std::max<qint64>(days, 0));
    } catch (...) {
        sqlite::exec(db.get(), "ROLLBACK");
        throw;
    }
}

} // namespace suitedb
