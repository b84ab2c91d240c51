#include "platform/serverbatch.h"

#include "platform/error.h"
#include "platform/preparedstatements.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <libpq-fe.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace platform {

namespace {

// The server's type keys the driver tells apart.
enum Oid : unsigned {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    AbstimeOid = 702,
    ReltimeOid = 703,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    BitOid = 1560,
    VarbitOid = 1562,
    NumericOid = 1700,
    VoidOid = 2278,
};

constexpr int kVarlenaHeader = 4;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The type the driver gives a column of the server's type.
QMetaType typeOf(Oid type) {
    switch (type) {
    case BoolOid:
        return QMetaType(QMetaType::Bool);
    case Int8Oid:
        return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
    case VoidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType(QMetaType::Int);
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType(QMetaType::Double);
    case AbstimeOid:
    case ReltimeOid:
    case DateOid:
        return QMetaType(QMetaType::QDate);
    case TimeOid:
    case TimeTzOid:
        return QMetaType(QMetaType::QTime);
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType(QMetaType::QDateTime);
    case ByteaOid:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// A column as the driver describes it: a number's length is its precision and its precision its scale, a
// time stamp's precision milliseconds, a text's length its declared size.
QSqlField fieldOf(const PGresult* result, int column) {
    const auto type = static_cast<Oid>(PQftype(result, column));
    QSqlField field(QString::fromUtf8(PQfname(result, column)), typeOf(type));
    int length = PQfsize(result, column);
    int precision = PQfmod(result, column);
    switch (type) {
    case TimestampOid:
    case TimestampTzOid:
        precision = 3;
        break;
    case NumericOid:
        if (precision != -1) {
            length = precision >> 16;
            precision = (precision - kVarlenaHeader) & 0xffff;
        }
        break;
    case BitOid:
    case VarbitOid:
        length = precision;
        precision = -1;
        break;
    default:
        if (length == -1 && precision >= kVarlenaHeader) {
            length = precision - kVarlenaHeader;
            precision = -1;
        }
    }
    field.setLength(length);
    field.setPrecision(precision);
    return field;
}

// A value as the driver hands it over, under its default numeric precision (numbers as doubles).
QVariant valueOf(const PGresult* result, int row, int column, QMetaType type) {
    if (PQgetisnull(result, row, column))
        return QVariant(type, nullptr);
    const char* text = PQgetvalue(result, row, column);
    const QByteArray raw = QByteArray::fromRawData(text, static_cast<qsizetype>(qstrlen(text)));
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(text[0] == 't');
    case QMetaType::QString:
        return QString::fromUtf8(raw);
    case QMetaType::LongLong:
        return text[0] == '-' ? QVariant(raw.toLongLong()) : QVariant(raw.toULongLong());
    case QMetaType::Int:
        return raw.toInt();
    case QMetaType::Double: {
        bool ok = false;
        const double number = raw.toDouble(&ok);
        if (ok)
            return number;
        if (qstricmp(text, "NaN") == 0)
            return std::numeric_limits<double>::quiet_NaN();
        if (qstricmp(text, "Infinity") == 0)
            return std::numeric_limits<double>::infinity();
        if (qstricmp(text, "-Infinity") == 0)
            return -std::numeric_limits<double>::infinity();
        return {};
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QDateTime: {
        // The session's wall-clock time; an offset the server adds goes, as the driver drops it.
        QString stamp = QString::fromLatin1(raw);
        const qsizetype sign = stamp.size() - 3;
        if (sign > 10 && (stamp.at(sign) == u'+' || stamp.at(sign) == u'-'))
            stamp.chop(3);
        return QDateTime::fromString(stamp, Qt::ISODate);
    }
    case QMetaType::QByteArray: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return value;
    }
    default:
        return {};
    }
}

// The positional markers as the server's numbered ones, outside quoted texts and names, as the driver
// turns them when it prepares a statement.
QByteArray numberedMarkers(const QString& text) {
    QString numbered;
    numbered.reserve(text.size() + 16);
    QChar quote;
    int marker = 0;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            numbered += u'$' + QString::number(++marker);
            continue;
        }
        numbered += c;
    }
    return numbered.toUtf8();
}

// A bound value in the server's text form, as the driver would write it into its statement: a date-time as
// the session's wall-clock time (the driver sends it with its offset, which the server turns into the
// session's zone for a column without one).
std::optional<QByteArray> serverText(const QVariant& value, const QTimeZone& sessionZone) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "true" : "false");
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime()
            .toTimeZone(sessionZone)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            .toLatin1();
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isnan(number))
            return QByteArray("NaN");
        if (std::isinf(number))
            return QByteArray(number < 0 ? "-Infinity" : "Infinity");
        return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return value.toString().toUtf8();
    }
}

QTimeZone sessionZoneOf(const PGconn* connection) {
    const char* zone = PQparameterStatus(connection, "TimeZone");
    const QTimeZone session = zone ? QTimeZone(QByteArray(zone)) : QTimeZone();
    return session.isValid() ? session : QTimeZone::systemTimeZone();
}

// The error as the driver reports a statement's: the server's report with its code.
QSqlError statementError(const PGresult* result) {
    const QString code = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    const QString report = QString::fromUtf8(PQresultErrorMessage(result));
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                     report + QStringLiteral("(%1)").arg(code), QSqlError::StatementError, code);
}

[[noreturn]] void broken(PGconn* connection) {
    const QString detail = QString::fromUtf8(PQerrorMessage(connection)).section(u'\n', 0, 0).trimmed();
    throw ConnectionLost(detail);
}

// One command sent: a statement's preparation or its run.
struct Sent {
    std::size_t statement;
    bool preparation;
    QByteArray name;
};

} // namespace

std::vector<BatchAnswer> sendTogether(const QSqlDatabase& db, pg_conn* connection,
                                      const std::vector<BatchStatement>& statements) {
    std::vector<BatchAnswer> answers(statements.size());
    if (statements.empty())
        return answers;
    // What a statement of the driver's left unread goes, as the driver itself drops it before it sends one.
    while (PGresult* left = PQgetResult(connection))
        PQclear(left);
    if (PQpipelineStatus(connection) != PQ_PIPELINE_OFF || !PQenterPipelineMode(connection))
        broken(connection);
    const QTimeZone zone = sessionZoneOf(connection);
    std::vector<Sent> sent;
    QHash<QString, QByteArray> preparing;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const BatchStatement& statement = statements[i];
        std::vector<std::optional<QByteArray>> texts;
        texts.reserve(static_cast<std::size_t>(statement.values.size()));
        for (const QVariant& value : statement.values)
            texts.push_back(serverText(value, zone));
        std::vector<const char*> values;
        values.reserve(texts.size());
        for (const auto& text : texts)
            values.push_back(text ? text->constData() : nullptr);
        const int count = static_cast<int>(values.size());
        QByteArray name = PreparedStatements::batchNameOf(db, statement.text);
        if (name.isEmpty())
            name = preparing.value(statement.text);
        if (name.isEmpty()) {
            name = PreparedStatements::newBatchName(db);
            preparing.insert(statement.text, name); // a text twice in the batch is prepared once
            if (!PQsendPrepare(connection, name.constData(), numberedMarkers(statement.text).constData(),
                               count, nullptr))
                broken(connection);
            sent.push_back(Sent{i, true, name});
        }
        if (!PQsendQueryPrepared(connection, name.constData(), count, values.data(), nullptr, nullptr, 0))
            broken(connection);
        sent.push_back(Sent{i, false, name});
    }
    if (!PQpipelineSync(connection))
        broken(connection);

    for (const Sent& command : sent) {
        BatchAnswer& answer = answers[command.statement];
        // A command's answer is one result, or one result a row and an empty one at the end (single-row
        // mode); then no result.
        while (PGresult* next = PQgetResult(connection)) {
            const Result result(next, &PQclear);
            const ExecStatusType status = PQresultStatus(result.get());
            if (status == PGRES_PIPELINE_ABORTED)
                continue;
            if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR ||
                status == PGRES_BAD_RESPONSE) {
                if (PQstatus(connection) != CONNECTION_OK)
                    broken(connection);
                answer.error = statementError(result.get());
                continue;
            }
            if (command.preparation) {
                PreparedStatements::setBatchName(db, statements[command.statement].text, command.name);
                continue;
            }
            answer.ran = true;
            if (status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE) {
                answer.rowsAffected = QByteArray(PQcmdTuples(result.get())).toInt();
                continue;
            }
            const int columns = PQnfields(result.get());
            if (answer.fields.isEmpty())
                for (int c = 0; c < columns; ++c)
                    answer.fields << fieldOf(result.get(), c);
            const int rows = PQntuples(result.get());
            for (int r = 0; r < rows; ++r) {
                QVector<QVariant> row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row << valueOf(result.get(), r, c, answer.fields[c].metaType());
                answer.rows << std::move(row);
            }
        }
        if (PQstatus(connection) != CONNECTION_OK)
            broken(connection);
    }
    Result sync(PQgetResult(connection), &PQclear);
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || !PQexitPipelineMode(connection))
        broken(connection);
    return answers;
}

} // namespace platform
