#include "platform/sqlerror.h"

#include "platform/error.h"

#include <QRegularExpression>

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

} // namespace

QString driverText(const QSqlError& error) {
    if (error.databaseText().isEmpty())
        return error.text();
    if (error.driverText().startsWith(QLatin1String("QPSQL:")))
        return serverMessage(error.databaseText());
    return error.databaseText();
}

void throwDatabaseError(const QSqlError& error, const QString& fallback) {
    const QString text = driverText(error);
    throw DatabaseError(text.isEmpty() ? fallback : text);
}

} // namespace platform
