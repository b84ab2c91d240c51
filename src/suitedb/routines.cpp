/*
 * Provides the SQL functions that let the embedded SQLite database answer like the Oracle server.
 * registerRoutines installs the table of routines on a connection; SQLite then calls each one
 * through guarded, which turns exceptions into statement errors. The session routines share one
 * SessionState, so a company set by one call is seen by the next, while the others depend on their
 * arguments alone. Arguments pass through common helpers that treat an empty text as NULL and
 * convert numbers and texts. setServerClockOffset works apart from these, on its own connection,
 * and changes the offset column that SYSDATE reads.
 */
#include "suitedb/routines.h"

#include "platform/error.h"
#include "suitedb/oraclesemantics.h"
#include "suitedb/schemadefinition.h"
#include "suitedb/sessionstate.h"
#include "suitedb/sqlite.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <new>

namespace suitedb {

namespace {

using StateBox = std::shared_ptr<SessionState>;
using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

// Works only in routines registered with usesSession; the others have a null user data pointer.
SessionState& stateOf(sqlite3_context* ctx) {
    return **static_cast<StateBox*>(sqlite3_user_data(ctx));
}

// ---- values ---------------------------------------------------------------------------------------------

QString textOf(sqlite3_value* value) {
    // The text must be fetched before its size: this call may convert the value, and
    // sqlite3_value_bytes then counts the bytes of the converted UTF-8.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

// Oracle has no empty text: '' is NULL.
bool isOraNull(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

// Looks at the stored type, so the text '12' is not numeric.
bool isNumeric(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A value as text, the way Oracle converts it.
QString oraText(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        // NULL adds no characters, which lets oraConcat append it without a test.
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return ora::numberText(sqlite3_value_double(value));
    // Two hexadecimal digits per byte, in upper case: the bytes 0A 1F become "0A1F".
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char*>(sqlite3_value_blob(value)),
                               sqlite3_value_bytes(value));
        return QString::fromLatin1(bytes.toHex().toUpper());
    }
    default:
        return textOf(value);
    }
}

// Whole numbers are kept as integers beside their double, which cannot tell neighbours apart
// beyond 2^53. When isInteger is false, only real has a meaning.
struct Number {
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
};

// A value as a number, the way Oracle converts it; a text that is no number fails with errorText.
Number numberOf(sqlite3_value* value, const char* errorText) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        const qint64 integer = sqlite3_value_int64(value);
        return {true, integer, static_cast<double>(integer)};
    }
    case SQLITE_FLOAT:
        return {false, 0, sqlite3_value_double(value)};
    default: {
        // A whole number is tried before a real one to keep all digits of large values: ' 42 '
        // gives the integer 42, '1.5' the real 1.5.
        const QString text = textOf(value).trimmed();
        bool ok = false;
        const qint64 integer = text.toLongLong(&ok);
        if (ok)
            return {true, integer, static_cast<double>(integer)};
        const double real = text.toDouble(&ok);
        if (!ok)
            throw platform::Error(QString::fromLatin1(errorText));
        return {false, 0, real};
    }
    }
}

// Two integers compare exactly: 9007199254740993 and 9007199254740992 differ, though as doubles
// they would be equal. A mixed pair compares as doubles, so 2 equals 2.0.
bool sameNumber(const Number& a, const Number& b) {
    if (a.isInteger && b.isInteger)
        return a.integer == b.integer;
    return a.real == b.real;
}

// The bound lies below 2^53, where a double still holds every whole number exactly, and it keeps
// the cast in range. NaN and the infinities give nothing.
std::optional<qint64> wholeNumber(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return static_cast<qint64>(value);
    return std::nullopt;
}

void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 ends with this
    // function. An empty text is stored as a text, not as NULL.
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultValue(sqlite3_context* ctx, sqlite3_value* value) {
    if (isOraNull(value))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, value);
}

// A whole result is returned as an integer, so a difference of two months comes out as 2, not 2.0.
void resultNumber(sqlite3_context* ctx, double value) {
    if (const std::optional<qint64> whole = wholeNumber(value))
        sqlite3_result_int64(ctx, *whole);
    else
        sqlite3_result_double(ctx, value);
}

// ---- session routines ------------------------------------------------------------------------------------

void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    // Declared before the statement, so it outlives it: locals are destroyed in reverse order.
    TrustedAccess trusted(stateOf(ctx));
    sqlite::Statement offset(sqlite3_context_db_handle(ctx),
                             "SELECT DESLOCAMENTO_SEGUNDOS FROM TULKO_PEC.RELOGIO_SERVIDOR WHERE ID = 1");
    // Without the clock row the offset is 0 and the machine's local time is returned. The format
    // used below is one that parseDateTime reads, so SYSDATE can go straight into MONTHS_BETWEEN.
    const qint64 seconds = offset.step() ? offset.int64(0) : 0;
    resultText(ctx,
               QDateTime::currentDateTime().addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void oraUser(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, stateOf(ctx).user);
}

// The role name is accepted in any case and with outer blanks. The flag is set only after both
// checks, so a failed call leaves the session as it was.
void setRole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    SessionState& state = stateOf(ctx);
    const QString role = textOf(argv[0]).trimmed().toUpper();
    if (role != QLatin1String(schema::kRoleName))
        throw platform::Error(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role));
    if (isOraNull(argv[1]) || !verifyPassword(textOf(argv[1]), state.rolePassword))
        throw platform::Error(QStringLiteral("ORA-01979: missing or invalid password for role 'TULKO_USER'"));
    state.roleEnabled = true;
    sqlite3_result_null(ctx);
}

// The session's language settings are those of the embedded database; nothing to change.
void setNlsParameters(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_null(ctx);
}

// NULL or '' clears the company. Numeric texts count as numbers: '12' sets 12 and 2.0 sets 2,
// while 2.5 fails and keeps the previous company.
void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    SessionState& state = stateOf(ctx);
    if (isOraNull(argv[0])) {
        state.empresa.reset();
    } else {
        constexpr char invalid[] = "ORA-06502: PL/SQL: numeric or value error";
        const Number number = numberOf(argv[0], invalid);
        const std::optional<qint64> code = number.isInteger ? number.integer : wholeNumber(number.real);
        if (!code)
            throw platform::Error(QString::fromLatin1(invalid));
        state.empresa = *code;
    }
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    const SessionState& state = stateOf(ctx);
    if (state.empresa)
        sqlite3_result_int64(ctx, *state.empresa);
    else
        sqlite3_result_null(ctx);
}

// Arguments: record, control point, motive, 0, "AB", current destination. The next destination depends on
// the current destination and the motive only.
void nextDestination(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* motive = argv[2];
    sqlite3_value* destination = argv[5];
    // No next destination can be found without both values, so the query is spared.
    if (isOraNull(motive) || isOraNull(destination)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Number from = numberOf(destination, "ORA-06502: PL/SQL: numeric or value error");
    TrustedAccess trusted(stateOf(ctx));
    sqlite::Statement next(sqlite3_context_db_handle(ctx),
                           "SELECT ID_DESTINO_PROXIMO FROM TULKO_PEC.PROXIMA_PROCEDENCIA "
                           "WHERE ID_DESTINO_ABATE = ?1 AND MOTIVO_DESCLASSIFICACAO = ?2");
    // A real is bound unchanged instead of rounded: 2.0 still matches an integer 2 in SQLite's
    // comparison, and 2.5 matches no integer id.
    if (from.isInteger)
        next.bind(1, from.integer);
    else
        next.bind(1, from.real);
    next.bind(2, textOf(motive));
    // With the demo's rows, destination 2 and motive CRO#UE give 3. A pair without a row gives
    // NULL.
    if (next.step())
        sqlite3_result_int64(ctx, next.int64(0));
    else
        sqlite3_result_null(ctx);
}

// ---- Oracle functions ------------------------------------------------------------------------------------

bool decodeMatches(sqlite3_value* expr, sqlite3_value* search, bool numeric) {
    const bool exprNull = isOraNull(expr);
    const bool searchNull = isOraNull(search);
    // Unlike SQL's =, two NULLs match each other here.
    if (exprNull || searchNull)
        return exprNull && searchNull;
    if (numeric) {
        constexpr char invalid[] = "ORA-01722: invalid number";
        return sameNumber(numberOf(expr, invalid), numberOf(search, invalid));
    }
    return oraText(expr) == oraText(search);
}

// DECODE(expr, search1, result1, ..., [default]). As in Oracle, the values compare as numbers when the
// first search value is a number, as texts otherwise.
void decode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3)
        throw platform::Error(QStringLiteral("ORA-00938: not enough arguments for function"));
    sqlite3_value* expr = argv[0];
    // The kind of comparison is fixed once for all pairs; when the first search value is NULL, the
    // expression's type decides. DECODE('10.0', 10, 'a') compares numbers and gives 'a', while
    // DECODE('10.0', '10', 'a') compares texts and gives NULL.
    const bool numeric = isNumeric(isOraNull(argv[1]) ? expr : argv[1]);
    // Walks the complete pairs and stops at the first match, so a later search value that is no
    // number raises no error. With four arguments only i = 1 runs, and argv[3] is left as the
    // default.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (decodeMatches(expr, argv[i], numeric)) {
            resultValue(ctx, argv[i + 1]);
            return;
        }
    }
    // An even count means that one argument remains after the expression and the pairs: the
    // default.
    if (argc % 2 == 0)
        resultValue(ctx, argv[argc - 1]);
    else
        sqlite3_result_null(ctx);
}

void nvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultValue(ctx, isOraNull(argv[0]) ? argv[1] : argv[0]);
}

// Takes only values that are not NULL; a NULL would read as an empty text and fail as a bad date.
ora::DateTime dateArgument(sqlite3_value* value) {
    const std::optional<ora::DateTime> date = ora::parseDateTime(textOf(value));
    if (!date)
        throw platform::Error(QStringLiteral("ORA-01861: literal does not match format string"));
    return *date;
}

void monthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isOraNull(argv[0]) || isOraNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultNumber(ctx, ora::monthsBetween(dateArgument(argv[0]), dateArgument(argv[1])));
}

// Oracle's ||; a result without characters is NULL, as Oracle's empty text is.
void oraConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString text;
    for (int i = 0; i < argc; ++i)
        text += oraText(argv[i]);
    if (text.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, text);
}

// Replaces SQLite's own UPPER, which changes ASCII letters only; with Qt's conversion 'ção'
// becomes 'ÇÃO'. An empty text stays empty rather than turning into NULL.
void upper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textOf(argv[0]).toUpper());
}

void lower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textOf(argv[0]).toLower());
}

// ---- registration ----------------------------------------------------------------------------------------

// No exception may cross into SQLite: errors become the statement's error.
template <Body body> void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        body(ctx, argc, argv);
    } catch (const platform::Error& e) {
        const QByteArray message = e.message().toUtf8();
        sqlite3_result_error(ctx, message.constData(), static_cast<int>(message.size()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "unexpected error in a routine", -1);
    }
}

struct Routine {
    const char* name;
    int arguments; // -1: any number
    Body body;
    bool usesSession; // reads or changes the session's state (and so is not deterministic)
};

// SQLite refuses a call whose argument count differs from the one given here, so the bodies may
// index argv without checking. With -1 the body has to cope with any count, as decode does.
const Routine kRoutines[] = {
    {"SYSDATE", 0, guarded<sysdate>, true},
    {"ORA_USER", 0, guarded<oraUser>, true},
    {"TULKO_SET_ROLE", 2, guarded<setRole>, true},
    {"TULKO_SET_NLS_PARAMETERS", 0, guarded<setNlsParameters>, true},
    {"TULKO_SET_EMPRESA", 1, guarded<setEmpresa>, true},
    {"TULKO_GET_EMPRESA", 0, guarded<getEmpresa>, true},
    {"RETORNA_PROXIMA_PROCEDENCIA", 6, guarded<nextDestination>, true},
    {"DECODE", -1, guarded<decode>, false},
    {"NVL", 2, guarded<nvl>, false},
    {"MONTHS_BETWEEN", 2, guarded<monthsBetween>, false},
    {"ORA_CONCAT", -1, guarded<oraConcat>, false},
    {"UPPER", 1, guarded<upper>, false},
    {"LOWER", 1, guarded<lower>, false},
};

void deleteStateBox(void* box) {
    delete static_cast<StateBox*>(box);
}

} // namespace

void registerRoutines(sqlite3* db, const std::shared_ptr<SessionState>& state) {
    for (const Routine& routine : kRoutines) {
        int rc = SQLITE_OK;
        // A function marked deterministic may be evaluated once and its result reused, so only
        // routines that depend on nothing but their arguments belong in the other branch.
        if (routine.usesSession) {
            // Each function holds its own share of the state, released by SQLite when the function goes.
            rc = sqlite3_create_function_v2(db, routine.name, routine.arguments, SQLITE_UTF8,
                                            new StateBox(state), routine.body, nullptr, nullptr,
                                            deleteStateBox);
        } else {
            rc = sqlite3_create_function_v2(db, routine.name, routine.arguments,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, routine.body,
                                            nullptr, nullptr, nullptr);
        }
        // The box needs no cleanup on failure: SQLite calls the destructor itself when the
        // registration fails.
        if (rc != SQLITE_OK)
            sqlite::fail(db,
                         QStringLiteral("Cannot register the routine %1").arg(QLatin1String(routine.name)));
    }
}

void setServerClockOffset(const QString& path, qint64 seconds) {
    if (!QFileInfo(path).isFile())
        throw platform::DatabaseError(QStringLiteral("The suite database %1 does not exist").arg(path));
    try {
        sqlite::Connection db(path, SQLITE_OPEN_READWRITE);
        // Waits up to 5 seconds for a lock held by another connection before failing.
        sqlite3_busy_timeout(db.get(), 5000);
        sqlite::Statement update(db.get(),
                                 "UPDATE RELOGIO_SERVIDOR SET DESLOCAMENTO_SEGUNDOS = ?1 WHERE ID = 1");
        update.bind(1, seconds).run();
        // An UPDATE that matches no row still succeeds, so the count of changed rows is what
        // reveals a missing clock row. This error passes through the catch below and gains the
        // path too.
        if (sqlite3_changes(db.get()) != 1)
            throw platform::DatabaseError(QStringLiteral("the server clock row is missing"));
    } catch (const platform::DatabaseError& e) {
        throw platform::DatabaseError(
            QStringLiteral("Cannot set the server clock of %1: %2").arg(path, e.message()));
    }
}

} // namespace suitedb
