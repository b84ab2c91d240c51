#include "suitedb/demo.h"

#include "platform/error.h"
#include "suitedb/demoreference.h"
#include "suitedb/sqlite.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace suitedb {

namespace {

using demo::Species;

void checkOptions(const DemoOptions& o) {
    if (o.days < 1 || o.days > 3650)
        throw platform::Error(QStringLiteral("The number of slaughter days must be between 1 and 3650"));
    if (o.headPerDay < 0 || o.headPerDay > 9999)
        throw platform::Error(
            QStringLiteral("The head per day must be between 0 and 9999 (a label carries four "
                           "digits of sequence)"));
    if (o.historyRows < 0)
        throw platform::Error(QStringLiteral("The number of history rows must not be negative"));
    if (o.historyRows > 0 && o.headPerDay == 0)
        throw platform::Error(QStringLiteral("History rows need slaughter records (head per day is 0)"));
    if (o.company < 1)
        throw platform::Error(QStringLiteral("The company must be a positive number"));
}

QByteArray utf8(const char* text) {
    return QByteArray(text);
}

// What the history needs to know of each record.
struct RecordNote {
    qint64 id;
    const char* chronologyMotive; // of its destination, or null
};

class DemoWriter {
public:
    DemoWriter(sqlite3* db, const DemoOptions& options)
        : options_(options), random_(options.seed),
          order_(db, "INSERT INTO ORDEM_COMPRA_GADO VALUES (?1, ?2)"),
          orderItem_(db, "INSERT INTO ITEM_ORDEM_COMPRA_GADO VALUES (?1, ?2, ?3, ?4)"),
          receipt_(db, "INSERT INTO RECEBIMENTO_GADO VALUES (?1, ?2)"),
          receiptItem_(db, "INSERT INTO ITEM_RECEBIMENTO_GADO VALUES (?1, ?2)"),
          lot_(db, "INSERT INTO LOTE_ABATE VALUES (?1, ?2, ?3, ?4, ?5)"),
          pen_(db, "INSERT INTO LOTE_ABATE_CURRAL VALUES (?1, ?2, ?3, ?4)"),
          dia_(db, "INSERT INTO DIA VALUES (?1, ?2, ?3, ?4)"),
          record_(db, "INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, ID_DIA, CRACHA, "
                      "NUMERO_BRINCO, SEQUENCIA_ABATE, SEXO, DATA_ABATE, ID_IDADE, ID_RACA, ID_ESPECIE, "
                      "PROCEDENCIA_CALHA, PROCEDENCIA_FINAL, ID_IDADE_PONTO1, ULTIMO_PONTO_ATUALIZADO, "
                      "DATA_CRONOLOGIA, USUARIO_CRONOLOGIA) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)"),
          history_(db, "INSERT INTO HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, "
                       "MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) VALUES (?1, 'NE', ?2, ?3)") {
        notes_.reserve(static_cast<size_t>(options.days) * static_cast<size_t>(options.headPerDay));
    }

    void writeDays() {
        const QDate first = options_.firstDate.isValid() ? options_.firstDate
                                                         : QDate::currentDate().addDays(1 - options_.days);
        for (int day = 0; day < options_.days; ++day)
            writeDay(first.addDays(day), day == options_.days - 1);
    }

    // History rows spread evenly over the records, in record order.
    void writeHistory() {
        const auto records = static_cast<qint64>(notes_.size());
        for (qint64 i = 0; i < options_.historyRows; ++i) {
            const RecordNote& note = notes_[static_cast<size_t>(i * records / options_.historyRows)];
            const char* motive = "I#D.I.A.";
            const char* point = "CRO";
            switch (i % 3) {
            case 1:
                motive = note.chronologyMotive ? note.chronologyMotive : "S#D.I.A.";
                point = note.chronologyMotive ? "CRO" : "CAL";
                break;
            case 2:
                motive = "R#D.I.A.";
                point = "CAL";
                break;
            default:
                break;
            }
            history_.bind(1, note.id).bindUtf8(2, utf8(motive)).bindUtf8(3, utf8(point)).run();
        }
    }

private:
    int below(int bound) { return static_cast<int>(random_.bounded(bound)); }
    bool chance(int percent) { return below(100) < percent; }

    struct Day {
        QDate date;
        QByteArray text; // as stored
    };

    void writeDay(const QDate& date, bool lastDay) {
        const Day day{date, date.toString(Qt::ISODate).toUtf8()};
        // Badges are plates hung on the carcasses, handed out in no particular order.
        std::vector<qint64> badges(static_cast<size_t>(options_.headPerDay));
        std::iota(badges.begin(), badges.end(), qint64{1});
        std::shuffle(badges.begin(), badges.end(), random_);
        const int classifiedToday = lastDay ? options_.headPerDay / 3 : options_.headPerDay;

        int sequence = 0;
        int lotOfDay = 0;
        while (sequence < options_.headPerDay) {
            const int size = std::min(options_.headPerDay - sequence, 8 + below(53));
            ++lotOfDay;
            writeLot(lotOfDay, size, [&](qint64 lot, const demo::Destination* destination, const Species& s) {
                ++sequence;
                writeRecord(day, lot, destination, s, sequence, badges[static_cast<size_t>(sequence - 1)],
                            sequence <= classifiedToday);
            });
        }
    }

    const demo::Destination* pickDestination() {
        int roll = below(100);
        for (const demo::Destination& d : demo::destinations()) {
            if (roll < d.lotShare)
                return &d;
            roll -= d.lotShare;
        }
        return nullptr; // a lot whose destination is not decided yet
    }

    // One purchase order per lot: its items, its receipt, the pens the lot came from and the animals.
    template <typename WriteAnimal> void writeLot(int lotOfDay, int size, WriteAnimal writeAnimal) {
        const auto profiles = demo::orderProfiles();
        const auto kinds = profiles[static_cast<size_t>(below(static_cast<int>(profiles.size())))];
        std::vector<int> counts(kinds.size(), size);
        if (kinds.size() == 2) {
            counts[0] = size * (40 + below(41)) / 100;
            counts[1] = size - counts[0];
        }

        const qint64 order = ++ids_.order;
        order_.bind(1, order).bind(2, options_.company).run();
        const qint64 receipt = ++ids_.receipt;
        receipt_.bind(1, receipt).bind(2, order).run();
        const qint64 lot = ++ids_.lot;
        const demo::Destination* destination = pickDestination();
        // Lot numbers of four to six digits, as wide as the column; a plant of many years starts them again.
        lot_.bind(1, lot).bind(2, lotOfDay).bind(3, 1000 + lot % 999000).bind(4, order);
        if (destination)
            lot_.bind(5, destination->id);
        else
            lot_.bindNull(5);
        lot_.run();

        for (size_t k = 0; k < kinds.size(); ++k) {
            orderItem_.bind(1, ++ids_.orderItem).bind(2, order).bind(3, kinds[k]).bind(4, counts[k]).run();
            const qint64 item = ++ids_.receiptItem;
            receiptItem_.bind(1, item).bind(2, receipt).run();
            // Larger groups waited in two pens.
            const int firstPen = counts[k] > 20 ? counts[k] / 2 : counts[k];
            pen_.bind(1, ++ids_.pen).bind(2, item).bind(3, lot).bind(4, firstPen).run();
            if (firstPen < counts[k])
                pen_.bind(1, ++ids_.pen).bind(2, item).bind(3, lot).bind(4, counts[k] - firstPen).run();
        }

        for (size_t k = 0; k < kinds.size(); ++k) {
            const Species& s = speciesById(kinds[k]);
            for (int i = 0; i < counts[k]; ++i)
                writeAnimal(lot, destination, s);
        }
    }

    static const Species& speciesById(qint64 id) {
        for (const Species& s : demo::species()) {
            if (s.id == id)
                return s;
        }
        throw platform::Error(QStringLiteral("Unknown species in the demo plant"));
    }

    void writeRecord(const Day& day, qint64 lot, const demo::Destination* destination, const Species& s,
                     int sequence, qint64 badge, bool classified) {
        const bool buffalo = s.genre == 6;
        const double months = s.youngestMonths + below((s.oldestMonths - s.youngestMonths) * 10 + 1) / 10.0;

        std::optional<qint64> dia;
        QByteArray earTag;
        if (!buffalo && chance(70)) {
            earTag =
                "105" + QByteArray::number(random_.bounded(Q_INT64_C(1000000000000))).rightJustified(12, '0');
            if (chance(85)) {
                // The DIA was issued some days before the slaughter.
                const double monthsAtIssue =
                    std::max(0.0, std::round((months - below(30) / 30.44) * 10) / 10);
                const QDate birth = day.date.addDays(-static_cast<qint64>(months * 30.44));
                dia = ++ids_.dia;
                dia_.bind(1, *dia).bind(2, birth.toString(Qt::ISODate)).bind(3, monthsAtIssue);
                dia_.bind(4, demo::ageClassOf(monthsAtIssue).id).run();
            }
        }

        const qint64 record = ++ids_.record;
        record_.bind(1, record).bind(2, lot);
        bindOptional(3, dia);
        if (chance(99))
            record_.bind(4, badge);
        else
            record_.bindNull(4); // the badge fell off
        if (earTag.isEmpty())
            record_.bindNull(5);
        else
            record_.bindUtf8(5, earTag);
        record_.bind(6, sequence).bindUtf8(7, QByteArray(s.sex)).bindUtf8(8, day.text);
        const auto breeds = demo::breeds();
        record_.bind(10, buffalo ? demo::kBuffaloBreed
                                 : breeds[static_cast<size_t>(below(static_cast<int>(breeds.size())))]);
        record_.bind(11, s.id);

        // Some carcasses are moved to the domestic market at the gutter.
        const bool movedAtGutter = destination && destination->id != demo::kDomesticMarket && chance(3);
        if (movedAtGutter)
            record_.bind(12, demo::kDomesticMarket).bind(13, demo::kDomesticMarket);
        else if (destination)
            record_.bindNull(12).bind(13, destination->id);
        else
            record_.bindNull(12).bindNull(13);

        if (classified) {
            const qint64 age = judgedAgeClass(months);
            // The shift starts at six; a carcass every 45 seconds.
            const QTime time = QTime(0, 0).addSecs(std::min(6 * 3600 + sequence * 45, 86399));
            const QByteArray stamp = day.text + ' ' + time.toString(QStringLiteral("HH:mm:ss")).toUtf8();
            record_.bind(9, age).bind(14, age).bindUtf8(15, "CRO").bindUtf8(16, stamp);
            record_.bind(17, options_.credentials.user.toUpper());
        } else {
            record_.bindNull(9).bindNull(14).bindNull(15).bindNull(16).bindNull(17);
        }
        record_.run();

        const demo::Destination* finalDestination = movedAtGutter ? &demo::destinations()[0] : destination;
        notes_.push_back({record, finalDestination ? finalDestination->motive : nullptr});
    }

    // The class an operator gives by the teeth: mostly the class of the true age, sometimes the next one.
    qint64 judgedAgeClass(double months) {
        const qint64 age = demo::ageClassOf(months).id;
        if (!chance(4))
            return age;
        const auto last = static_cast<qint64>(demo::ageClasses().size());
        return age < last ? age + 1 : age - 1;
    }

    void bindOptional(int index, const std::optional<qint64>& value) {
        if (value)
            record_.bind(index, *value);
        else
            record_.bindNull(index);
    }

    struct Ids {
        qint64 order = 0, orderItem = 0, receipt = 0, receiptItem = 0, lot = 0, pen = 0, record = 0, dia = 0;
    };

    const DemoOptions& options_;
    QRandomGenerator random_;
    Ids ids_;
    std::vector<RecordNote> notes_;
    sqlite::Statement order_, orderItem_, receipt_, receiptItem_, lot_, pen_, dia_, record_, history_;
};

} // namespace

void generateDemo(const QString& path, const DemoOptions& options) {
    checkOptions(options);
    create(path, options.credentials);
    try {
        sqlite::Connection db(path, SQLITE_OPEN_READWRITE);
        // A failed fill deletes the file, so the fill needs no journal: pages go straight to the file once.
        db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536;");
        db.exec("BEGIN");
        demo::insertReferenceData(db.get(), options.company);
        {
            DemoWriter writer(db.get(), options);
            writer.writeDays();
            writer.writeHistory();
        }
        db.exec("COMMIT");
        db.exec("PRAGMA journal_mode = WAL");
    } catch (...) {
        sqlite::removeDatabaseFiles(path);
        throw;
    }
}

} // namespace suitedb
