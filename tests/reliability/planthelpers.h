#pragma once

// Helpers of the reliability tests: a demo plant database with the test login, the state of every slaughter
// record read back to compare two databases, and run sizes taken from the environment. The databases are on
// the test's engine.

#include "support/suitedbfixture.h"

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QStringList>

namespace plant {

// A whole number from the environment, or the fallback when unset or not a positive number.
int sizeFromEnvironment(const char* name, int fallback);

// The demo plant (badge station, company 1) over `days` days of `head` records, the test login and a
// second login "ESTACAO2" with the same password.
suitedb::DemoOptions demo(int days, int head);
inline const QString secondUser = QStringLiteral("ESTACAO2");
void addSecondUser(const SuiteDbFixture& db);

// The last slaughter day of the database.
QDate lastDay(const SuiteDbFixture& db);

// A connection named `name` to the database a SERVER NAME names, on which the suite's tables need no schema:
// the file (embedded), or the server's superuser through the socket. The caller removes it.
QSqlDatabase openDatabase(const QString& name, const QString& serverName);

// Every slaughter record of the database a SERVER NAME names as one text, by record id: its columns except
// the clock stamp (and the first point's class when told), then its anomaly history rows as
// "MOTIVO/PONTO/RESULTADO", sorted.
enum class Ponto1 { Included, Left };
QMap<qint64, QString> records(const QString& serverName, Ponto1 ponto1 = Ponto1::Included);

// Writes the lines "BADGE AGE-CODE" of a station's list; answers the file's path.
QString writeList(const QString& folder, const QString& name, const QStringList& lines);

} // namespace plant
