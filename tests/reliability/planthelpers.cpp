/*
 * Sets up demo plant databases and reads them back on either engine, the embedded file or the
 * server. records() flattens each slaughter record and its history into one text under the
 * record's id, so that two databases can be compared map against map. It reads through a
 * short-lived connection of its own, made by openDatabase().
 */
#include "planthelpers.h"

#include "platform/error.h"
#include "suitedb/schema.h"
#include "suitedb/server.h"
#include "support/testserver.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace plant {

int sizeFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // An unset variable, "3x", 0 and -4 all give the fallback.
    return ok && value > 0 ? value : fallback;
}

suitedb::DemoOptions demo(int days, int head) {
    suitedb::DemoOptions options;
    options.credentials = SuiteDbFixture::testCredentials();
    options.days = days;
    options.headPerDay = head;
    // Integer division: 3 days of 5 head give 7 history rows.
    options.historyRows = days * head / 2;
    options.seed = 11;
    return options;
}

void addSecondUser(const SuiteDbFixture& db) {
    if (db.engine() == Engine::Server)
        suitedb::server::addUser(db.raw(), secondUser, db.credentials().password);
    else
        suitedb::addUser(db.path(), secondUser, db.credentials().password);
}

QDate lastDay(const SuiteDbFixture& db) {
    return QDate::fromString(
        db.scalar(QStringLiteral("SELECT MAX(DATA_ABATE) FROM REGISTRO_ABATE")).toString(), Qt::ISODate);
}

QSqlDatabase openDatabase(const QString& name, const QString& serverName) {
    if (currentEngine() == Engine::Server) {
        // The database is what follows the last slash: "host:5432/banco" opens "banco".
        const QSqlDatabase db = testserver::openAsSuperuser(name, serverName.section(u'/', -1));
        testserver::exec(db, QStringLiteral("SET search_path TO tulko_pec"));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // On the embedded engine the server name is the path of the file itself.
    db.setDatabaseName(serverName);
    if (!db.open())
        throw platform::DatabaseError(db.lastError().text());
    return db;
}

QMap<qint64, QString> records(const QString& serverName, Ponto1 ponto1) {
    QMap<qint64, QString> state;
    // A random name keeps this connection apart from others open at the time. The inner block
    // destroys the database and query objects before removeDatabase(), which needs them gone.
    const QString name = QUuid::createUuid().toString();
    {
        const QSqlDatabase db = openDatabase(name, serverName);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM REGISTRO_ABATE")))
            throw platform::DatabaseError(q.lastError().text());
        while (q.next()) {
            const QSqlRecord r = q.record();
            QString text;
            for (int i = 0; i < r.count(); ++i) {
                const QString column = r.fieldName(i).toUpper();
                if (column == QLatin1String("DATA_CRONOLOGIA") ||
                    (ponto1 == Ponto1::Left && column == QLatin1String("ID_IDADE_PONTO1")))
                    continue;
                // NULL gets a mark of its own, so that it does not compare equal to an empty text.
                text +=
                    column + u'=' + (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString()) + u';';
            }
            state.insert(r.value(QStringLiteral("ID_REGISTRO_ABATE")).toLongLong(), text);
        }
        QMap<qint64, QStringList> history;
        if (!q.exec(QStringLiteral("SELECT ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE, "
                                   "RESULTADO_CLASSIFICACAO FROM HISTORICO_ANOMALIA")))
            throw platform::DatabaseError(q.lastError().text());
        while (q.next())
            history[q.value(0).toLongLong()]
                << q.value(1).toString() + u'/' + q.value(2).toString() + u'/' + q.value(3).toString();
        for (auto it = history.begin(); it != history.end(); ++it) {
            // The query asks for no order; without sorting, equal rows in two databases could give
            // different texts.
            it->sort();
            // A history row whose record is missing creates an entry here, so it still shows in a
            // comparison.
            state[it.key()] += QStringLiteral(" history: ") + it->join(QStringLiteral(", "));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

QString writeList(const QString& folder, const QString& name, const QStringList& lines) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // The last line ends in a newline too, and an empty list gives a file of one newline.
    // Characters outside Latin-1 are not kept.
    const QByteArray text = lines.join(u'\n').toLatin1() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw platform::Error(QStringLiteral("Cannot write %1").arg(path));
    return path;
}

} // namespace plant
