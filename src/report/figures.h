#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// What the supervisor's report shows of a company's slaughter between two dates, as the report's
// statements give it. "Classified" is classified at the chronology point (its time is stamped); a
// disqualified carcass is one with a disqualification ("NE") in the anomaly history, of any control point.
namespace report {

struct AgeClass {
    qint64 id = 0;
    QString code;
    QString description;
};

struct LotFigures {
    qint64 id = 0;
    QString number;
    qint64 sequence = 0; // the lot's place in its day
    qint64 order = 0;    // purchase order (the supplier's)
    QString destination; // the lot's, empty when it has none
    int carcasses = 0;
    int classified = 0;
    int changed = 0; // class changed at this point from the first point's
    int disqualified = 0;
    QMap<qint64, int> byClass; // classified carcasses per age class key
};

struct OrderFigures {
    qint64 order = 0;
    int carcasses = 0;
    int classified = 0;
    int disqualified = 0;
    QMap<qint64, int> byClass;
};

// One disqualified carcass with every motive of its disqualifications.
struct DisqualifiedCarcass {
    QDate date;
    QString lot;
    qint64 sequence = 0;
    QString badge;
    QString ageClass;
    QString destination;
    QStringList motives;
};

struct MotiveCount {
    QString motive;
    QString description;
    QString kind; // IDADE, DIA, CRONOLOGIA or OUTRO
    int carcasses = 0;
};

struct Count {
    QString name;
    int carcasses = 0;
};

struct PaceSlot {
    QDateTime start; // of the quarter of an hour
    int carcasses = 0;
};

struct Figures {
    qint64 company = 0;
    QDate from;
    QDate to;

    int carcasses = 0;
    int classified = 0;
    int waiting = 0;
    int changed = 0;
    int disqualified = 0;

    QVector<AgeClass> classes; // those classified in the period, youngest first
    QMap<qint64, int> byClass;
    QVector<LotFigures> lots; // by day, then place in the day
    QVector<OrderFigures> orders;
    QVector<DisqualifiedCarcass> disqualifiedCarcasses; // by day, lot, sequence
    QVector<MotiveCount> byMotive;                      // most carcasses first
    QVector<Count> byDestination;                       // most carcasses first; "" for none
    // Per user, every quarter of an hour from the first classification of the period to its last, with
    // those where the user classified nothing as 0, so that a stop shows.
    QMap<QString, QVector<PaceSlot>> pace;

    bool empty() const { return carcasses == 0; }
};

// Reads the figures of the company's slaughter from `from` to `to` (both included) on a session's
// connection. Throws platform::DatabaseError with the driver's message.
Figures loadFigures(const QSqlDatabase& db, qint64 company, const QDate& from, const QDate& to);

} // namespace report
