/*
 * Fills one Figures from four statements, run in turn on a single query object with the same
 * company and dates. The lots come first, because the class rows are then added to the lots they
 * belong to, and the purchase orders are summed from the lots only after that. The
 * disqualifications and the pace come from rows of their own and need nothing from the earlier
 * steps. The readers add to what they find, so they expect figures that start at zero.
 */
#include "report/figures.h"

#include "platform/query.h"
#include "report/statements.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace report {

namespace {

constexpr int kQuarterSeconds = 15 * 60;

void run(platform::Query& q, const platform::Statement& statement, qint64 company, const QDate& from,
         const QDate& to) {
    q.setStatement(statement);
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), platform::ParamType::Decimal, company);
    q.setParam(QStringLiteral("DATA_INICIAL"), platform::ParamType::Date, from);
    q.setParam(QStringLiteral("DATA_FINAL"), platform::ParamType::Date, to);
    q.open();
}

// The cast drops any fraction, and a key stays exact only as far as the type asFloat returns holds
// whole numbers (2^53 for a double).
qint64 asKey(const platform::Query& q, const QString& column) {
    return static_cast<qint64>(q.asFloat(column));
}

// The period's totals are sums over the lots: lots of 40 and 60 carcasses with 35 and 50
// classified give 100, 85 and 15 waiting.
void readLots(platform::Query& q, Figures& f) {
    for (q.first(); !q.eof(); q.next()) {
        LotFigures lot;
        lot.id = asKey(q, QStringLiteral("ID_LOTE_ABATE"));
        lot.number = q.asString(QStringLiteral("NUMERO_LOTE"));
        lot.sequence = asKey(q, QStringLiteral("SEQUENCIA_LOTE"));
        lot.order = asKey(q, QStringLiteral("ID_ORDEM_COMPRA_GADO"));
        lot.destination = q.asString(QStringLiteral("SIGLA_DESTINO"));
        lot.carcasses = q.asInteger(QStringLiteral("CARCACAS"));
        lot.classified = q.asInteger(QStringLiteral("CLASSIFICADAS"));
        lot.changed = q.asInteger(QStringLiteral("ALTERADAS"));
        lot.disqualified = q.asInteger(QStringLiteral("DESCLASSIFICADAS"));
        f.carcasses += lot.carcasses;
        f.classified += lot.classified;
        f.changed += lot.changed;
        f.disqualified += lot.disqualified;
        f.lots << lot;
    }
    f.waiting = f.carcasses - f.classified;
}

void readClasses(platform::Query& q, Figures& f) {
    QHash<qint64, qsizetype> lotIndex;
    for (qsizetype i = 0; i < f.lots.size(); ++i)
        lotIndex.insert(f.lots[i].id, i);
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = asKey(q, QStringLiteral("ID_IDADE"));
        // Tested before the count is added, since operator[] creates the key and the class would
        // then never be listed. Classes keep the order in which the rows first name them.
        if (!f.byClass.contains(id))
            f.classes << AgeClass{id, q.asString(QStringLiteral("CODIGO_IDADE")),
                                  q.asString(QStringLiteral("DESCRICAO"))};
        const int count = q.asInteger(QStringLiteral("QUANTIDADE"));
        f.byClass[id] += count;
        const auto lot = lotIndex.constFind(asKey(q, QStringLiteral("ID_LOTE_ABATE")));
        // A count whose lot is not among those read still enters the period's total for its class.
        if (lot != lotIndex.cend())
            f.lots[*lot].byClass[id] += count;
    }
}

// A purchase order's figures are its lots'.
void sumOrders(Figures& f) {
    QHash<qint64, qsizetype> orderIndex;
    for (const LotFigures& lot : f.lots) {
        auto at = orderIndex.constFind(lot.order);
        if (at == orderIndex.cend()) {
            // The new order's position is the size before the append. Positions are kept rather
            // than pointers, as an append can move the elements.
            at = orderIndex.insert(lot.order, f.orders.size());
            f.orders << OrderFigures{lot.order, 0, 0, 0, {}};
        }
        OrderFigures& order = f.orders[*at];
        order.carcasses += lot.carcasses;
        order.classified += lot.classified;
        order.disqualified += lot.disqualified;
        for (auto c = lot.byClass.cbegin(); c != lot.byClass.cend(); ++c)
            order.byClass[c.key()] += c.value();
    }
    // Sorting makes the positions in orderIndex stale, so it waits until the last lot is added.
    std::sort(f.orders.begin(), f.orders.end(),
              [](const OrderFigures& a, const OrderFigures& b) { return a.order < b.order; });
}

// Stable, so equal counts keep the order in which they were first met: 3, 5, 3 becomes 5, then the
// two 3s as they stood.
template <typename T> void mostFirst(QVector<T>& counts) {
    std::stable_sort(counts.begin(), counts.end(),
                     [](const T& a, const T& b) { return a.carcasses > b.carcasses; });
}

// Rows come one per disqualification, a carcass's together; a carcass counts once per motive and once
// per destination.
void readDisqualifications(platform::Query& q, Figures& f) {
    qint64 current = -1;
    QHash<QString, qsizetype> motiveIndex;
    QHash<QString, qsizetype> destinationIndex;
    QSet<QString> motivesOfCurrent;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 record = asKey(q, QStringLiteral("ID_REGISTRO_ABATE"));
        // The empty test opens the first carcass even if its key equals the starting -1. Rows 7 A,
        // 7 B, 7 A, 8 A give two carcasses, with A counted twice and B once.
        if (record != current || f.disqualifiedCarcasses.isEmpty()) {
            current = record;
            motivesOfCurrent.clear();
            DisqualifiedCarcass c;
            c.date = q.asDateTime(QStringLiteral("DATA_ABATE")).date();
            c.lot = q.asString(QStringLiteral("NUMERO_LOTE"));
            c.sequence = asKey(q, QStringLiteral("SEQUENCIA_ABATE"));
            c.badge = q.asString(QStringLiteral("CRACHA"));
            c.ageClass = q.asString(QStringLiteral("CODIGO_IDADE"));
            c.destination = q.asString(QStringLiteral("SIGLA_DESTINO"));
            auto d = destinationIndex.constFind(c.destination);
            if (d == destinationIndex.cend()) {
                d = destinationIndex.insert(c.destination, f.byDestination.size());
                f.byDestination << Count{c.destination, 0};
            }
            ++f.byDestination[*d].carcasses;
            f.disqualifiedCarcasses << c;
        }
        const QString motive = q.asString(QStringLiteral("MOTIVO_DESCLASSIFICACAO"));
        if (motivesOfCurrent.contains(motive))
            continue;
        motivesOfCurrent.insert(motive);
        f.disqualifiedCarcasses.last().motives << motive;
        auto m = motiveIndex.constFind(motive);
        if (m == motiveIndex.cend()) {
            m = motiveIndex.insert(motive, f.byMotive.size());
            f.byMotive << MotiveCount{motive, q.asString(QStringLiteral("DESCRICAO_MOTIVO")),
                                      q.asString(QStringLiteral("TIPO_MOTIVO")), 0};
        }
        ++f.byMotive[*m].carcasses;
    }
    // Sorted last, because motiveIndex and destinationIndex hold positions from before the sort.
    mostFirst(f.byMotive);
    mostFirst(f.byDestination);
}

// Works in two passes, because the first and last quarter over all users are known only after the
// last row.
void readPace(platform::Query& q, Figures& f) {
    QMap<QString, QMap<QDateTime, int>> counts;
    QDateTime first;
    QDateTime last;
    for (q.first(); !q.eof(); q.next()) {
        // In UTC, so that the quarters follow one another evenly whatever the local clock does.
        const QDateTime read = QDateTime::fromString(q.asString(QStringLiteral("QUARTO_HORA")),
                                                     QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!read.isValid())
            continue;
        const QDateTime start(read.date(), read.time(), Qt::UTC);
        // Reached only with a valid time, so whenever counts holds a user, first and last are
        // valid too.
        counts[q.asString(QStringLiteral("USUARIO_CRONOLOGIA"))][start] +=
            q.asInteger(QStringLiteral("QUANTIDADE"));
        if (!first.isValid() || start < first)
            first = start;
        if (!last.isValid() || start > last)
            last = start;
    }
    for (auto user = counts.cbegin(); user != counts.cend(); ++user) {
        QVector<PaceSlot>& quarters = f.pace[user.key()];
        // All users share the same span, and value() gives 0 for a quarter without a row: counts
        // of 4 at 08:00 and 2 at 08:30, with another user's last at 08:45, become 4, 0, 2, 0.
        for (QDateTime t = first; t <= last; t = t.addSecs(kQuarterSeconds))
            quarters << PaceSlot{t, user.value().value(t)};
    }
}

} // namespace

Figures loadFigures(const QSqlDatabase& db, qint64 company, const QDate& from, const QDate& to) {
    Figures f;
    f.company = company;
    f.from = from;
    f.to = to;
    platform::Query q(db);
    run(q, statements::RelatorioLotes, company, from, to);
    readLots(q, f);
    run(q, statements::RelatorioClassesLote, company, from, to);
    readClasses(q, f);
    sumOrders(f);
    run(q, statements::RelatorioDesclassificacoes, company, from, to);
    readDisqualifications(q, f);
    run(q, statements::RelatorioRitmo, company, from, to);
    readPace(q, f);
    return f;
}

} // namespace report
