/*
 * Listens to the statements sent on the station's connection, keeps each as text and values under
 * the current step, and later runs them through libpq on the floor's connection. startRecording()
 * chooses the list that sent() fills, and replay() runs that list in order and empties it. Each
 * run reuses a statement prepared for its text and adds its time to the costs under that text. The
 * time spent on recording is kept apart, so that a caller can subtract it.
 */
#include "serverfloor.h"

#include "platform/statementobserver.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

// One statement as the station sent it: the text with libpq's markers, the values as text (nullopt: NULL).
struct Sent {
    QByteArray sql;
    std::vector<std::optional<QByteArray>> values;
};

// The station's "?" markers as the server's $1, $2, ..., outside quoted texts and names, as Qt's driver
// writes them when it prepares the text.
QByteArray numberedMarkers(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    // The bytes can be walked singly: in UTF-8 no byte of a longer character equals a quote or a
    // question mark.
    const QByteArray in = text.toUtf8();
    char quote = 0;
    int next = 0;
    for (const char c : in) {
        if (quote) {
            // Only the quote that opened a text closes it. A doubled one closes and reopens it, so
            // a = ? AND b = 'it''s ?' becomes a = $1 AND b = 'it''s ?'.
            quote = c == quote ? 0 : quote;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++next);
        } else {
            out += c;
        }
    }
    return out;
}

// A value as the server reads it in text form. A date-time goes in the station's own time, which is the
// session's time zone on both connections.
std::optional<QByteArray> textOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::Double:
        // 17 significant digits bring a double back exactly.
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "true" : "false");
    case QMetaType::QByteArray:
        // The server's hex form for bytea: the bytes 01 and ff go as \x01ff.
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

// The variant holds the connection pointer itself, so its data is a pointer to that pointer, cast
// only after the type name matched. The connection still belongs to the driver. Null makes run()
// count each statement as unreadable.
PGconn* connectionOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    const char* type = handle.typeName();
    if (!db.isOpen() || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

class PostgresFloor : public ServerFloor, public platform::StatementObserver {
public:
    PostgresFloor(const QSqlDatabase& station, const QSqlDatabase& floor)
        : stationName_(station.connectionName()), conn_(connectionOf(floor)) {
        platform::StatementObserver::install(this);
    }
    ~PostgresFloor() override { platform::StatementObserver::install(nullptr); }
    PostgresFloor(const PostgresFloor&) = delete;
    PostgresFloor& operator=(const PostgresFloor&) = delete;

    void startRecording(Step step) override { into_ = &steps_[step]; }
    void stopRecording() override { into_ = nullptr; }
    qint64 takeRecordingNs() override { return std::exchange(ownNs_, 0); }

    void sent(const QSqlDatabase& db, const QString& text, const QVector<QVariant>& values) override {
        // Connections are told apart by name, so statements sent on others are not recorded even
        // while a step is.
        if (!into_ || db.connectionName() != stationName_)
            return;
        QElapsedTimer own;
        own.start();
        Sent s{numberedMarkers(text), {}};
        s.values.reserve(static_cast<size_t>(values.size()));
        for (const QVariant& v : values)
            s.values.push_back(textOf(v));
        into_->push_back(std::move(s));
        ++recorded;
        ownNs_ += own.nsecsElapsed();
    }

    double replay(Step step) override {
        QElapsedTimer t;
        t.start();
        for (const Sent& s : steps_[step])
            run(s);
        // The list is emptied but stays in the map, so into_ remains valid if it points to it.
        steps_[step].clear();
        return static_cast<double>(t.nsecsElapsed()) / 1e6;
    }

    // A plan needs the values on the server; the lookup's plans are checked by the schema's tests.
    void explain() override {}

    // Only the first run can include preparing the text; the median, element 100 of the 200 sorted
    // times, keeps such an outlier out.
    double roundTripUs() override {
        const Sent nothing{"SELECT 1", {}};
        std::vector<double> us;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            run(nothing, false);
            us.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
        }
        std::sort(us.begin(), us.end());
        return us[us.size() / 2];
    }

private:
    void run(const Sent& s, bool counted = true) {
        if (!conn_) {
            ++unreadable;
            return;
        }
        // The lookup has already added the entry when size() is read, so the first name is
        // floor_1. A refused text is erased, which ends this reference and lets the next run try
        // to prepare it again.
        QByteArray& name = prepared_[s.sql];
        if (name.isEmpty()) {
            name = "floor_" + QByteArray::number(prepared_.size());
            PGresult* made = PQprepare(conn_, name.constData(), s.sql.constData(), 0, nullptr);
            const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
            PQclear(made);
            if (!ok) {
                report(s.sql);
                prepared_.erase(s.sql);
                return;
            }
        }
        std::vector<const char*> values;
        values.reserve(s.values.size());
        // A null pointer sends NULL. With no lengths or formats given, libpq takes the values as
        // zero-terminated text.
        for (const auto& v : s.values)
            values.push_back(v ? v->constData() : nullptr);
        // Started after the preparing, so a text's cost covers running it, reading its rows and
        // freeing the result, while the time replay() answers includes the preparing too.
        QElapsedTimer t;
        t.start();
        PGresult* result = PQexecPrepared(conn_, name.constData(), static_cast<int>(values.size()),
                                          values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK)
            readRows(result);
        else if (status != PGRES_COMMAND_OK)
            report(s.sql);
        PQclear(result);
        if (!counted)
            return;
        Cost& cost = costs[s.sql];
        cost.ns += t.nsecsElapsed();
        ++cost.count;
    }

    // Every value of every row read, as the station must to show or use it.
    void readRows(const PGresult* result) {
        // A NULL has length 0 and points to an empty string, so its first byte can still be read.
        // The sum gives the reading a lasting effect.
        for (int r = 0, rows = PQntuples(result); r < rows; ++r)
            for (int c = 0, columns = PQnfields(result); c < columns; ++c)
                sink_ += PQgetlength(result, r, c) + *PQgetvalue(result, r, c);
    }

    void report(const QByteArray& sql) {
        // Every refusal is counted, but only the first five are printed.
        if (failed++ < 5)
            std::fprintf(stderr, "floor: %s in %s\n", PQerrorMessage(conn_), sql.constData());
    }

    QString stationName_;
    PGconn* conn_;
    std::map<Step, std::vector<Sent>> steps_;
    // Points into steps_, whose entries stay in place as others are added; null while nothing is
    // recorded.
    std::vector<Sent>* into_ = nullptr;
    qint64 ownNs_ = 0;
    std::map<QByteArray, QByteArray> prepared_; // text, statement name
    qint64 sink_ = 0;
};

} // namespace

// The floor's connection must stay open as long as the result is used, since its handle is taken
// here once and kept.
std::unique_ptr<ServerFloor> makeServerFloor(const QSqlDatabase& station, const QSqlDatabase& floor) {
    return std::make_unique<PostgresFloor>(station, floor);
}
