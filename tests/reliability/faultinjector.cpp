/*
 * Shares one heap-allocated State between callbacks on a single SQLite handle. While counting is
 * on, the trace numbers the statements as they start, and the other callbacks compare the armed
 * fault with what is running to decide whether to fail. A caller uses start() and arm(), runs its
 * work, then asks fired(); a number from an earlier run fits only if the work issues the same
 * statements in the same order. The connection must still be open when the injector is destroyed.
 */
#include "reliability/faultinjector.h"

#include "platform/error.h"
#include "suitedb/sqlite.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

struct FaultInjector::State {
    sqlite3* db = nullptr;
    bool counting = false;
    QStringList statements;
    QSet<int> writers;
    int current = -1;
    int target = -1;
    Fault fault = Fault::Interrupted;
    bool armed = false;
    bool fired = false;

    // Numbers start at 0, so target 2 hits the third statement counted. fired makes the fault a
    // single event: later callbacks pass until arm() clears it.
    bool strikes(Fault kind) const {
        return counting && armed && !fired && fault == kind && current == target;
    }
};

namespace {

using State = FaultInjector::State;

State& stateOf(void* data) {
    return *static_cast<State*>(data);
}

// Counts the statements that start; a trigger's body comes as a comment ("-- TRIGGER name") and belongs to
// the statement that fired it.
int traced(unsigned type, void* data, void* statement, void* text) {
    State& s = stateOf(data);
    const char* sql = static_cast<const char*>(text);
    if (type != SQLITE_TRACE_STMT || !s.counting || (sql && sql[0] == '-' && sql[1] == '-'))
        return 0;
    s.statements << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    s.current = static_cast<int>(s.statements.size()) - 1;
    return 0;
}

int progressed(void* data) {
    State& s = stateOf(data);
    if (!s.strikes(Fault::Interrupted))
        return 0;
    // Set before the nonzero return, which makes SQLite end the statement with an interrupt error;
    // the statements after it then run undisturbed.
    s.fired = true;
    return 1;
}

int committing(void* data) {
    State& s = stateOf(data);
    if (!s.strikes(Fault::CommitUndone))
        return 0;
    // A nonzero answer from the commit hook turns the COMMIT into a rollback, so no transaction is
    // left open.
    s.fired = true;
    return 1;
}

// FAULT_ROW(): the WHEN of the BEFORE triggers; 1 refuses the row.
void rowReached(sqlite3_context* context, int, sqlite3_value**) {
    State& s = stateOf(sqlite3_user_data(context));
    // Noted whether or not a fault is armed. An UPDATE of three rows inserts the same number three
    // times and leaves one entry.
    if (s.counting)
        s.writers.insert(s.current);
    const bool refuse = s.strikes(Fault::Refused);
    s.fired = s.fired || refuse;
    sqlite3_result_int(context, refuse ? 1 : 0);
}

// FAULT_DEFERRED(): the WHEN of the AFTER triggers; 1 plants a row that breaks a deferred constraint, so
// that the commit is refused. Only inside a transaction: in autocommit the statement itself would fail.
void rowWritten(sqlite3_context* context, int, sqlite3_value**) {
    State& s = stateOf(sqlite3_user_data(context));
    // The target number plays no part: the first row written in a transaction after arming plants
    // the violation, which shows up at the commit. A row written in autocommit leaves the fault
    // armed.
    const bool plant =
        s.counting && s.armed && !s.fired && s.fault == Fault::CommitRefused && !sqlite3_get_autocommit(s.db);
    s.fired = s.fired || plant;
    sqlite3_result_int(context, plant ? 1 : 0);
}

void freeState(void* data) {
    delete static_cast<State*>(data);
}

void run(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw platform::DatabaseError(q.lastError().text() + QStringLiteral(" in ") + sql);
}

QStringList tablesOf(const QSqlDatabase& db, const QString& schema) {
    QSqlQuery q(db);
    const QString sql = QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT "
                                       "LIKE 'sqlite%' ORDER BY name")
                            .arg(schema);
    if (!q.exec(sql))
        throw platform::DatabaseError(q.lastError().text() + QStringLiteral(" in ") + sql);
    QStringList names;
    while (q.next())
        names << schema + u'.' + q.value(0).toString();
    return names;
}

} // namespace

FaultInjector::FaultInjector(const QSqlDatabase& connection)
    : db_(suitedb::sqlite::handleOf(connection.driver()->handle())), state_(new State) {
    state_->db = db_;
    // The first function owns the state and frees it with the connection.
    if (sqlite3_create_function_v2(db_, "FAULT_ROW", 0, SQLITE_UTF8, state_, rowReached, nullptr, nullptr,
                                   freeState) != SQLITE_OK ||
        sqlite3_create_function_v2(db_, "FAULT_DEFERRED", 0, SQLITE_UTF8, state_, rowWritten, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        suitedb::sqlite::fail(db_, QStringLiteral("registering the fault functions"));
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, traced, state_);
    sqlite3_commit_hook(db_, committing, state_);

    // The parent table stays empty, so a child row with ID 1 refers to nothing. Its insert passes
    // and the COMMIT fails, provided foreign key enforcement is on for the connection.
    run(connection, QStringLiteral("CREATE TEMP TABLE FAULT_PARENT (ID INTEGER PRIMARY KEY)"));
    run(connection, QStringLiteral("CREATE TEMP TABLE FAULT_CHILD (ID INTEGER REFERENCES FAULT_PARENT (ID) "
                                   "DEFERRABLE INITIALLY DEFERRED)"));
    int n = 0;
    for (const QString& table :
         tablesOf(connection, QStringLiteral("TULKO_PEC")) + tablesOf(connection, QStringLiteral("TULKO"))) {
        for (const char* operation : {"INSERT", "UPDATE", "DELETE"}) {
            // One number serves a BEFORE and an AFTER trigger and keeps the names unique across
            // both schemas: 1 to 3 for the first table, 4 to 6 for the second.
            ++n;
            // RAISE(ABORT) undoes the current statement but leaves the transaction open.
            run(connection,
                QStringLiteral("CREATE TEMP TRIGGER FAULT_BEFORE_%1 BEFORE %2 ON %3 WHEN FAULT_ROW() "
                               "BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(n)
                    .arg(QLatin1String(operation), table, QLatin1String(refusalText)));
            run(connection, QStringLiteral("CREATE TEMP TRIGGER FAULT_AFTER_%1 AFTER %2 ON %3 WHEN "
                                           "FAULT_DEFERRED() BEGIN INSERT INTO FAULT_CHILD VALUES (1); END")
                                .arg(n)
                                .arg(QLatin1String(operation), table));
        }
    }
}

FaultInjector::~FaultInjector() {
    // The connection outlives the injector; its hooks must not reach the state of a finished test.
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    sqlite3_commit_hook(db_, nullptr, nullptr);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    // The functions and triggers stay on the connection and still read the state when rows are
    // written later; with these flags off they answer 0.
    state_->counting = false;
    state_->armed = false;
}

void FaultInjector::start() {
    // An armed fault and the fired mark carry over, so arm() may come before or after start().
    state_->statements.clear();
    state_->writers.clear();
    state_->current = -1;
    state_->counting = true;
}

void FaultInjector::stop() {
    state_->counting = false;
}

QStringList FaultInjector::statements() const {
    return state_->statements;
}

QSet<int> FaultInjector::writers() const {
    return state_->writers;
}

void FaultInjector::arm(int index, Fault fault) {
    state_->target = index;
    state_->fault = fault;
    state_->armed = true;
    state_->fired = false;
    // Every step of the virtual machine, so that the interruption comes before the statement's first
    // change.
    if (fault == Fault::Interrupted)
        sqlite3_progress_handler(db_, 1, progressed, state_);
}

void FaultInjector::disarm() {
    // fired keeps its value, so the outcome can be read after disarming.
    state_->armed = false;
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

bool FaultInjector::fired() const {
    return state_->fired;
}

bool FaultInjector::inTransaction() const {
    return !sqlite3_get_autocommit(db_);
}
