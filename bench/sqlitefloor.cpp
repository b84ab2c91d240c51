/*
 * Measures what the station's SQL costs without the station around it. While recording is on, a
 * trace on the station's connection stores each statement twice, as written and with its values
 * filled in. Replay walks the two texts side by side to get the values back, then binds and steps
 * the same statements, in the same order, on the floor's own connection. Recording has to be
 * started for a step before its statements run, and replay empties that step's list. The costs
 * gathered while replaying are what the query plans are later looked up for.
 */
#include "sqlitefloor.h"

#include "suitedb/sqlite.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// One statement as the station ran it: its text and the text with the bound values written in.
struct Ran {
    QByteArray sql;
    // Empty when SQLite could not produce the expanded text; run() then counts the statement as
    // unreadable.
    QByteArray expanded;
};

// A bound value read back from the expanded text.
struct Binding {
    QByteArray name; // ":x", "?NNN" or "?" (next number)
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    // For numbers the digits as written, for text the content with quotes undone, for blobs the
    // decoded bytes; empty for Null.
    QByteArray data;
};

// Bytes from 0x80 up count as name characters, so a parameter name holding UTF-8 letters is not
// cut in the middle.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Reads the literal SQLite wrote for a parameter at exp[j]; advances j.
bool readLiteral(const QByteArray& exp, qsizetype& j, Binding& b) {
    if (exp.mid(j, 4) == "NULL") {
        j += 4;
        b.kind = Binding::Null;
        return true;
    }
    if (j < exp.size() && exp[j] == '\'') {
        QByteArray text;
        for (++j; j < exp.size(); ++j) {
            if (exp[j] == '\'') {
                // A doubled quote stands for one quote inside the text: 'a''b' gives a'b. A single
                // quote ends the literal, and j is left just behind it.
                if (j + 1 < exp.size() && exp[j + 1] == '\'') {
                    text += '\'';
                    ++j;
                    continue;
                }
                ++j;
                b.kind = Binding::Text;
                b.data = text;
                return true;
            }
            text += exp[j];
        }
        return false;
    }
    if (exp.mid(j, 2) == "x'") {
        const qsizetype end = exp.indexOf('\'', j + 2);
        if (end < 0)
            return false;
        b.kind = Binding::Blob;
        // The digits between the quotes are pairs of hex: x'0aff' gives two bytes, and j moves
        // past the closing quote.
        b.data = QByteArray::fromHex(exp.mid(j + 2, end - j - 2));
        j = end + 1;
        return true;
    }
    const qsizetype start = j;
    bool real = false;
    while (j < exp.size() && (std::isdigit(static_cast<unsigned char>(exp[j])) || exp[j] == '-' ||
                              exp[j] == '+' || exp[j] == '.' || exp[j] == 'e' || exp[j] == 'E')) {
        // A point or an exponent makes the value a real: -3 is bound as an integer, 2.5 and 1e3 as
        // doubles, so the replay binds the same type the station did.
        real = real || exp[j] == '.' || exp[j] == 'e' || exp[j] == 'E';
        ++j;
    }
    // No character was consumed, so what stands here is no literal and the whole statement is
    // given up.
    if (j == start)
        return false;
    b.kind = real ? Binding::Real : Binding::Integer;
    b.data = exp.mid(start, j - start);
    return true;
}

// Walks the statement's text and its expanded text together; every parameter of the first is a literal
// in the second, the rest is the same.
bool bindingsOf(const Ran& ran, std::vector<Binding>& out) {
    const QByteArray& s = ran.sql;
    const QByteArray& e = ran.expanded;
    qsizetype i = 0, j = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Quoted text and quoted names are compared as a block, because a ? or :x inside them is
        // no parameter. With "a = ? AND b = '?'" against "a = 7 AND b = '?'" only the 7 becomes a
        // binding. A doubled quote inside is taken as two quoted pieces side by side.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            qsizetype end = i + 1;
            while (end < s.size() && s[end] != close)
                ++end;
            const qsizetype n = end + 1 - i;
            if (e.mid(j, n) != s.mid(i, n))
                return false;
            i += n;
            j += n;
        } else if (c == '?' ||
                   ((c == ':' || c == '@' || c == '$') && i + 1 < s.size() && isNameChar(s[i + 1]))) {
            qsizetype end = i + 1;
            while (end < s.size() && isNameChar(s[end]))
                ++end;
            Binding b;
            b.name = s.mid(i, end - i);
            if (!readLiteral(e, j, b))
                return false;
            out.push_back(b);
            i = end;
        } else {
            if (j >= e.size() || e[j] != c)
                return false;
            ++i;
            ++j;
        }
    }
    // Text left over in the expanded form means the two walks went out of step, so the bindings
    // are not to be used.
    return j == e.size();
}

// The floor: statements prepared once per text, bound by name or number, stepped to the end.
class SqliteFloor : public Floor {
public:
    SqliteFloor(sqlite3* station, sqlite3* floor) : station_(station), db_(floor) {
        // SQLite keeps this object's address as the trace context, so the object must stay where
        // it is until the destructor takes the trace off.
        sqlite3_trace_v2(station_, SQLITE_TRACE_STMT, trace, this);
    }
    ~SqliteFloor() override {
        // Both connections must still be open here: the trace is removed from one, and the
        // prepared statements belong to the other.
        sqlite3_trace_v2(station_, 0, nullptr, nullptr);
        for (auto& [sql, stmt] : prepared_)
            sqlite3_finalize(stmt);
    }
    SqliteFloor(const SqliteFloor&) = delete;
    SqliteFloor& operator=(const SqliteFloor&) = delete;

    // The pointer stays good while other steps are added, since a std::map does not move its
    // elements. Null means not recording.
    void startRecording(Step step) override { into_ = &steps_[step]; }
    void stopRecording() override { into_ = nullptr; }
    // Hands over the time spent inside the trace and sets it back to zero, so that each
    // measurement subtracts only its own share.
    qint64 takeRecordingNs() override { return std::exchange(ownNs_, 0); }

    double replay(Step step) override {
        QElapsedTimer t;
        t.start();
        // The time returned also covers reading the values back and first-time preparing, which
        // the per-statement costs leave out.
        for (const Ran& s : steps_[step])
            run(s);
        steps_[step].clear();
        return static_cast<double>(t.nsecsElapsed()) / 1e6;
    }

    void explain() override {
        for (const auto& [sql, cost] : costs) {
            sqlite3_stmt* plan = nullptr;
            if (sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).constData(), -1, &plan, nullptr) ==
                SQLITE_OK) {
                while (sqlite3_step(plan) == SQLITE_ROW) {
                    const QString step =
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
                    // Column 3 of a plan row is its description; only steps that walk a table or
                    // index from end to end are kept.
                    if (step.startsWith(QStringLiteral("SCAN")))
                        plans[sql] << step;
                }
            }
            sqlite3_finalize(plan);
        }
    }

private:
    static int trace(unsigned type, void* context, void* p, void* x) {
        auto* floor = static_cast<SqliteFloor*>(context);
        const char* text = static_cast<const char*>(x);
        if (type != SQLITE_TRACE_STMT || !floor->into_ || (text && text[0] == '-' && text[1] == '-'))
            return 0; // triggers' statements run inside their statement
        QElapsedTimer own;
        own.start();
        auto* stmt = static_cast<sqlite3_stmt*>(p);
        char* expanded = sqlite3_expanded_sql(stmt);
        const QByteArray sql(sqlite3_sql(stmt));
        floor->into_->push_back(Ran{sql, expanded ? QByteArray(expanded) : QByteArray()});
        sqlite3_free(expanded);
        int& runs = floor->stationReuse[sql];
        // The counter is read without resetting it, so it grows over a statement's life. Several
        // prepared statements may share one text; the highest count is kept.
        runs = std::max(runs, sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_RUN, 0));
        ++floor->recorded;
        floor->ownNs_ += own.nsecsElapsed();
        return 0;
    }

    void run(const Ran& ran) {
        std::vector<Binding> bindings;
        if (ran.expanded.isEmpty() || !bindingsOf(ran, bindings)) {
            ++unreadable;
            return;
        }
        // A reference into the map: a successful prepare is kept for later runs, a failed one
        // leaves null and is tried again next time.
        sqlite3_stmt*& stmt = prepared_[ran.sql];
        if (!stmt && sqlite3_prepare_v2(db_, ran.sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            report(ran.sql);
            return;
        }
        QElapsedTimer t;
        t.start();
        int next = 0;
        for (const Binding& b : bindings) {
            int index = 0;
            if (b.name == "?")
                index = ++next;
            else
                index = sqlite3_bind_parameter_index(stmt, b.name.constData());
            // A bare ? takes the number after the highest one used so far. In "?5, ?" the first
            // sets next to 5 and the second is bound at 6; a repeated :x gets the same index again
            // and changes nothing.
            next = std::max(next, index);
            switch (b.kind) {
            case Binding::Null:
                sqlite3_bind_null(stmt, index);
                break;
            case Binding::Integer:
                sqlite3_bind_int64(stmt, index, b.data.toLongLong());
                break;
            case Binding::Real:
                sqlite3_bind_double(stmt, index, b.data.toDouble());
                break;
            case Binding::Text:
                sqlite3_bind_text(stmt, index, b.data.constData(), static_cast<int>(b.data.size()),
                                  SQLITE_TRANSIENT);
                break;
            case Binding::Blob:
                sqlite3_bind_blob(stmt, index, b.data.constData(), static_cast<int>(b.data.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            readRow(stmt);
        // Reported before the reset, as the message is that of the connection's latest call.
        if (rc != SQLITE_DONE)
            report(ran.sql);
        sqlite3_reset(stmt);
        // A reset alone keeps the bound values, so they are cleared separately.
        sqlite3_clear_bindings(stmt);
        Cost& cost = costs[ran.sql];
        cost.ns += t.nsecsElapsed();
        ++cost.count;
    }

    // Every value of the row read as its own type, as the station must to show or use it.
    void readRow(sqlite3_stmt* stmt) {
        for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sink_ += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                sink_ += static_cast<qint64>(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                // The first byte can be read even for empty text, because SQLite ends it with a
                // zero byte.
                sink_ += qsizetype{sqlite3_column_bytes(stmt, c)} + *sqlite3_column_text(stmt, c);
                break;
            case SQLITE_BLOB:
                sink_ += sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
    }

    void report(const QByteArray& sql) {
        // Every failure is counted, but only the first five are printed.
        if (failed++ < 5)
            std::fprintf(stderr, "floor: %s in %s\n", sqlite3_errmsg(db_), sql.constData());
    }
    sqlite3* station_;
    sqlite3* db_;
    std::map<Step, std::vector<Ran>> steps_;
    std::vector<Ran>* into_ = nullptr;
    qint64 ownNs_ = 0;
    std::map<QByteArray, sqlite3_stmt*> prepared_;
    qint64 sink_ = 0;
};

} // namespace

// The floor borrows both handles and closes neither, so it must be destroyed before either
// connection is closed.
std::unique_ptr<Floor> makeSqliteFloor(const QSqlDatabase& station, const QSqlDatabase& floor) {
    return std::make_unique<SqliteFloor>(suitedb::sqlite::handleOf(station.driver()->handle()),
                                         suitedb::sqlite::handleOf(floor.driver()->handle()));
}
