#include "platform/sqlerror.h"

#include "platform/error.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace platform {

namespace {

// The server engine's driver hands over the server's whole report: "ERROR:  <message>", then a line per
// field (DETAIL, HINT, the statement's LINE, the routine's CONTEXT, ...), then the error code in
// parentheses. The operator reads the message and its detail, as the other engines give them; the rest
// names the server's own routines and statements.
QString serverMessage(const QString& report) {
    static const QRegularExpression severity(QStringLiteral("^(?:ERROR|FATAL|PANIC):  "));
    static const QRegularExpression field(QStringLiteral("^(?:([A-Z]+):  |LINE [0-9]+: )(.*)$"));
    static const QRegularExpression code(QStringLiteral("^\\([0-9A-Z]{5}\\)$"));
    const QRegularExpressionMatch first = severity.match(report);
    if (!first.hasMatch())
        return report;
    QStringList message;
    QString detail;
    bool inMessage = true;
    const QStringList lines = report.mid(first.capturedLength()).split(u'\n');
    for (const QString& line : lines) {
        const QRegularExpressionMatch labelled = field.match(line);
        if (labelled.hasMatch()) {
            inMessage = false;
            if (labelled.captured(1) == QLatin1String("DETAIL"))
                detail = labelled.captured(2);
        } else if (inMessage && !code.match(line).hasMatch()) {
            message << line;
        }
    }
    const QString text = message.join(u'\n').trimmed();
    return detail.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, detail);
}

// What the operator can meet from the server engine, in the station's words; the server's own text goes
// under them for the people who support the line.
QString operatorWords(const QString& code) {
    static const QHash<QString, QString> words{
        {QStringLiteral("53100"), QStringLiteral("O servidor do banco de dados está sem espaço em disco.")},
        {QStringLiteral("53200"), QStringLiteral("O servidor do banco de dados está sem memória.")},
        {QStringLiteral("53300"), QStringLiteral("O servidor do banco de dados não aceita mais conexões.")},
        {QStringLiteral("57014"), QStringLiteral("O comando foi cancelado no servidor do banco de dados.")},
        {QStringLiteral("55P03"), QStringLiteral("O registro está em uso por outra estação.")},
        {QStringLiteral("40P01"),
         QStringLiteral("O registro está em uso por outra estação (bloqueio mútuo).")},
        {QStringLiteral("58030"), QStringLiteral("Erro de disco no servidor do banco de dados.")},
    };
    return words.value(code);
}

} // namespace

// The server engine's codes of a session it ended: a connection failure (class 08), or an administrator's
// command, a crash of another server process or a server shutting down (57P01 to 57P03). The driver may
// still hold its socket as open then: the server's last word came before its close. Oracle's driver keeps
// its connection open whatever became of it; its codes of a session gone are those of a session killed or
// timed out, of a link lost, and of the network timeouts its client's settings bound a wait with
// (SQLNET.RECV_TIMEOUT, SQLNET.SEND_TIMEOUT).
bool sessionEnded(const QString& driver, const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    if (driver == QLatin1String("QOCI")) {
        static const QSet<QString> sessionGone{
            QStringLiteral("28"),    QStringLiteral("1012"),  QStringLiteral("2396"),
            QStringLiteral("3113"),  QStringLiteral("3114"),  QStringLiteral("3135"),
            QStringLiteral("12537"), QStringLiteral("12547"), QStringLiteral("12571"),
            QStringLiteral("12608"), QStringLiteral("12609")};
        return sessionGone.contains(code);
    }
    if (!error.driverText().startsWith(QLatin1String("QPSQL:")))
        return false;
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

QString driverText(const QSqlError& error) {
    if (error.databaseText().isEmpty())
        return error.text();
    if (error.driverText().startsWith(QLatin1String("QPSQL:"))) {
        const QString server = serverMessage(error.databaseText());
        const QString words = operatorWords(error.nativeErrorCode());
        return words.isEmpty() ? server : words + u'\n' + server;
    }
    return error.databaseText();
}

void throwDatabaseError(const QSqlError& error, const QString& fallback) {
    const QString text = driverText(error);
    throw DatabaseError(text.isEmpty() ? fallback : text);
}

void throwStatementError(const QSqlDatabase& db, const QSqlError& error, const QString& fallback) {
    // The driver's account of a lost connection runs over several lines of the client library's advice;
    // its first line says what happened.
    if (!db.isOpen() || sessionEnded(db.driverName(), error))
        throw ConnectionLost(driverText(error).section(u'\n', 0, 0).trimmed());
    throwDatabaseError(error, fallback);
}

} // namespace platform
