/*
 * Invents a plant's data from a seed and sends it row by row to a RowSink, without knowing how the
 * rows are stored. Reference data goes first; PlantWriter then works down from days to lots to
 * single carcasses, drawing each choice from one random generator and numbering rows with running
 * counters. While writing records it keeps a short note of each, and the anomaly history is built
 * from those notes, so it has to come last. The column lists at the top fix the order in which
 * each row gives its values.
 */
#include "suitedb/demoplant.h"

#include "platform/error.h"
#include "suitedb/demoreference.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <vector>

namespace suitedb::demo {

namespace {

template <size_t N> TableColumns table(const char* name, const std::array<const char*, N>& columns) {
    return {name, columns};
}

// The order of names is a contract with the row calls: the sink matches values to columns by
// position, so a column added or moved in one of these lists must be added or moved in the rows of
// that table too.
constexpr std::array kParametros{"CODIGO_EMPRESA",
                                 "METODO_IDENTIFICA_ANIMAL_ABATE",
                                 "ID_LAYOUT_ETQ_IDENTIFICA_ABATE",
                                 "MODO_DESCLASSIFICACAO_RASTREAB",
                                 "UTILIZA_TOLERANCIA_DESCL_IDADE",
                                 "TOLERANCIA_MES",
                                 "PONTO_DESCLASS_CRONOLOGIA",
                                 "ABATE_GENERO_NAO_NEGOCIADO"};
constexpr std::array kIdade{"ID_IDADE", "CODIGO_IDADE", "DESCRICAO", "MESES_INICIO", "MESES_FIM"};
constexpr std::array kGenero{"ID_GENERO", "DESCRICAO"};
constexpr std::array kGeneroIdade{"ID_GENERO", "ID_IDADE"};
constexpr std::array kEspecieGado{"ID_ESPECIE_GADO", "DESCRICAO", "ID_GENERO", "SEXO", "ATIVO"};
constexpr std::array kRaca{"ID_RACA", "CODIGO_RACA", "DESCRICAO"};
constexpr std::array kMotivo{"SIGLA", "DESCRICAO", "ATIVO"};
constexpr std::array kDestino{"ID_DESTINO_ABATE",
                              "SIGLA",
                              "DESCRICAO",
                              "EXIGENCIA_CRONOLOGIA",
                              "MES_MININO_CRONOLOGIA",
                              "MES_MAXIMO_CRONOLOGIA",
                              "MOTIVO_DESCLASS_CRONOLOGIA",
                              "ATIVO"};
constexpr std::array kDestinoMotivo{"ID_DESTINO_ABATE", "MOTIVO_DESCLASSIFICACAO", "DESCLASSIFICA"};
constexpr std::array kProxima{"ID_DESTINO_ABATE", "MOTIVO_DESCLASSIFICACAO", "ID_DESTINO_PROXIMO"};
constexpr std::array kSigla{"ID_SIGLA_IDENT_RASTREABILIDADE", "ID_DESTINO_PROCEDENCIA", "SIGLA",
                            "IDENTIFICACAO_SIGLA"};
constexpr std::array kDia{"ID_DIA", "DATA_NASCIMENTO", "IDADE_MESES", "ID_IDADE"};
constexpr std::array kOrdem{"ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA"};
constexpr std::array kItemOrdem{"ID_ITEM_ORDEM_COMPRA_GADO", "ID_ORDEM_COMPRA_GADO", "ID_ESPECIE_GADO",
                                "QUANTIDADE"};
constexpr std::array kRecebimento{"ID_RECEBIMENTO_GADO", "ID_ORDEM_COMPRA_GADO"};
constexpr std::array kItemRecebimento{"ID_ITEM_RECEBIMENTO_GADO", "ID_RECEBIMENTO_GADO"};
constexpr std::array kLote{"ID_LOTE_ABATE", "SEQUENCIA", "NUMERO_LOTE", "ID_ORDEM_COMPRA_GADO",
                           "ID_DESTINO_ABATE"};
constexpr std::array kCurral{"ID_LOTE_ABATE_CURRAL", "ID_ITEM_RECEBIMENTO_GADO", "ID_LOTE_ABATE",
                             "QUANTIDADE"};
constexpr std::array kRegistro{"ID_REGISTRO_ABATE",
                               "ID_LOTE_ABATE",
                               "ID_DIA",
                               "CRACHA",
                               "NUMERO_BRINCO",
                               "SEQUENCIA_ABATE",
                               "SEXO",
                               "DATA_ABATE",
                               "ID_IDADE",
                               "ID_RACA",
                               "ID_ESPECIE",
                               "PROCEDENCIA_CALHA",
                               "PROCEDENCIA_FINAL",
                               "ID_IDADE_PONTO1",
                               "ULTIMO_PONTO_ATUALIZADO",
                               "DATA_CRONOLOGIA",
                               "USUARIO_CRONOLOGIA"};
constexpr std::array kHistorico{"ID_HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE", "RESULTADO_CLASSIFICACAO",
                                "MOTIVO_DESCLASSIFICACAO", "PONTO_CONTROLE"};

// Indexed by the numeric value of demo::Table in columnsOf, so the entries must stand in the order
// of that enumeration. A swap would send rows to the wrong table.
const std::array<TableColumns, kTableCount> kTables{
    table("PARAMETROS", kParametros),
    table("IDADE", kIdade),
    table("GENERO", kGenero),
    table("GENERO_IDADE", kGeneroIdade),
    table("ESPECIE_GADO", kEspecieGado),
    table("RACA", kRaca),
    table("MOTIVO_DESCLASSIFICACAO", kMotivo),
    table("DESTINO_ABATE", kDestino),
    table("DESTINO_ABATE_MOTIVO", kDestinoMotivo),
    table("PROXIMA_PROCEDENCIA", kProxima),
    table("SIGLA_IDENT_RASTREABILIDADE", kSigla),
    table("DIA", kDia),
    table("ORDEM_COMPRA_GADO", kOrdem),
    table("ITEM_ORDEM_COMPRA_GADO", kItemOrdem),
    table("RECEBIMENTO_GADO", kRecebimento),
    table("ITEM_RECEBIMENTO_GADO", kItemRecebimento),
    table("LOTE_ABATE", kLote),
    table("LOTE_ABATE_CURRAL", kCurral),
    table("REGISTRO_ABATE", kRegistro),
    table("HISTORICO_ANOMALIA", kHistorico),
};

// A null pointer becomes an empty Value, which SqliteSink stores as NULL. This lets a missing text
// pass through a row without a special case.
Value text(const char* utf8) {
    return utf8 ? Value{QByteArray(utf8)} : Value{};
}

Value optional(const std::optional<qint64>& value) {
    return value ? Value{*value} : Value{};
}

constexpr int kStopAfter = 150;
constexpr int kStopSeconds = 20 * 60;
constexpr int kReliefFrom = 80;
constexpr int kReliefTo = 120;
constexpr char kReliefUser[] = "SUPLENTE";

// What the history needs to know of each record.
struct RecordNote {
    qint64 id;
    const char* chronologyMotive; // of its destination, or null
};

class PlantWriter {
public:
    // The options are kept by reference and must outlive the writer. Since one generator serves
    // all choices, adding, removing or reordering a draw changes everything drawn after it for the
    // same seed.
    PlantWriter(RowSink& sink, const DemoOptions& options)
        : sink_(sink), options_(options), random_(options.seed) {
        // Room for each record's note at once, at most 3650 * 9999 = 36,496,350 of them within the
        // limits of checkOptions.
        notes_.reserve(static_cast<size_t>(options.days) * static_cast<size_t>(options.headPerDay));
    }

    // Without a first date the run ends today: for 3 days it starts at today minus 2.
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
            // With 600 records and 150 rows, row 0 takes record 0, row 1 takes record 4 and row
            // 149 takes record 596. With more rows than records, neighbouring rows share a record.
            // At least one record must exist, which checkOptions demands when history is asked
            // for.
            const RecordNote& note = notes_[static_cast<size_t>(i * records / options_.historyRows)];
            const char* motive = "I#D.I.A.";
            const char* point = "CRO";
            // The rows take three kinds of anomaly in turn. The second uses the motive of the
            // record's own destination where it has one, and otherwise falls back to a motive of
            // the CAL point.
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
            sink_.row(Table::HistoricoAnomalia, {i + 1, note.id, text("NE"), text(motive), text(point)});
        }
    }

private:
    // Gives 0 to bound - 1, so the bound must be positive; chance(70) is therefore true for the
    // draws 0 to 69.
    int below(int bound) { return static_cast<int>(random_.bounded(bound)); }
    bool chance(int percent) { return below(100) < percent; }

    // The date serves the birth calculations; its text is made once and shared by the day's
    // records.
    struct Day {
        QDate date;
        QByteArray text; // as stored
    };

    void writeDay(const QDate& date, bool lastDay) {
        const Day day{date, date.toString(Qt::ISODate).toUtf8()};
        // Badges are plates hung on the carcasses, handed out in no particular order.
        std::vector<qint64> badges(static_cast<size_t>(options_.headPerDay));
        // Shuffling the numbers 1 to headPerDay keeps each badge unique within its day. The same
        // numbers come back on the next day.
        std::iota(badges.begin(), badges.end(), qint64{1});
        std::shuffle(badges.begin(), badges.end(), random_);
        // Records are classified in sequence order, so with 600 head on the last day the first 200
        // are done and 201 to 600 wait.
        const int classifiedToday = lastDay ? options_.headPerDay / 3 : options_.headPerDay;

        int sequence = 0;
        int lotOfDay = 0;
        while (sequence < options_.headPerDay) {
            // Lots hold 8 to 60 head; the day's last one is cut to what remains and may be
            // smaller. With no head per day the loop does not run.
            const int size = std::min(options_.headPerDay - sequence, 8 + below(53));
            ++lotOfDay;
            writeLot(lotOfDay, size, [&](qint64 lot, const Destination* destination, const Species& s) {
                // The sequence advances here and not in the outer loop, which therefore relies on
                // writeLot calling this once per animal, size times in all.
                ++sequence;
                writeRecord(day, lot, destination, s, sequence, badges[static_cast<size_t>(sequence - 1)],
                            sequence <= classifiedToday);
            });
        }
    }

    // Walks the shares as one line of 100 points. With shares of, say, 50 and 30, a roll of 65
    // passes the first, becomes 15 and falls in the second. Points left over by the shares give a
    // lot with no destination.
    const Destination* pickDestination() {
        int roll = below(100);
        for (const Destination& d : destinations()) {
            if (roll < d.lotShare)
                return &d;
            roll -= d.lotShare;
        }
        return nullptr; // a lot whose destination is not decided yet
    }

    // One purchase order per lot: its items, its receipt, the pens the lot came from and the animals.
    template <typename WriteAnimal> void writeLot(int lotOfDay, int size, WriteAnimal writeAnimal) {
        const auto profiles = orderProfiles();
        const auto kinds = profiles[static_cast<size_t>(below(static_cast<int>(profiles.size())))];
        // Right as it stands for a single kind, which takes the whole lot. Two kinds are split
        // below; a profile with three would leave each at the full size and break the count
        // writeDay relies on.
        std::vector<int> counts(kinds.size(), size);
        if (kinds.size() == 2) {
            // The first kind takes 40 to 80 percent, rounded down, and the second the rest, so the
            // sum stays exact: 33 head at 50 percent give 16 and 17.
            counts[0] = size * (40 + below(41)) / 100;
            counts[1] = size - counts[0];
        }

        // The counters run on across lots and days, so ids stay unique, and a parent row is
        // written before the rows that refer to it.
        const qint64 order = ++ids_.order;
        sink_.row(Table::OrdemCompraGado, {order, options_.company});
        const qint64 receipt = ++ids_.receipt;
        sink_.row(Table::RecebimentoGado, {receipt, order});
        // The number shown for the lot comes from this id: id 1 gives 1001, and id 999000 starts
        // again at 1000.
        const qint64 lot = ++ids_.lot;
        const Destination* destination = pickDestination();
        // Lot numbers of four to six digits, as wide as the column; a plant of many years starts them again.
        sink_.row(Table::LoteAbate, {lot, qint64{lotOfDay}, 1000 + lot % 999000, order,
                                     destination ? Value{destination->id} : Value{}});

        for (size_t k = 0; k < kinds.size(); ++k) {
            sink_.row(Table::ItemOrdemCompraGado, {++ids_.orderItem, order, kinds[k], qint64{counts[k]}});
            const qint64 item = ++ids_.receiptItem;
            sink_.row(Table::ItemRecebimentoGado, {item, receipt});
            // Larger groups waited in two pens.
            const int firstPen = counts[k] > 20 ? counts[k] / 2 : counts[k];
            sink_.row(Table::LoteAbateCurral, {++ids_.pen, item, lot, qint64{firstPen}});
            if (firstPen < counts[k])
                sink_.row(Table::LoteAbateCurral, {++ids_.pen, item, lot, qint64{counts[k] - firstPen}});
        }

        // Animals come after all items and pens of the lot, kind by kind, so the carcasses of one
        // species have consecutive sequence numbers.
        for (size_t k = 0; k < kinds.size(); ++k) {
            const Species& s = speciesById(kinds[k]);
            for (int i = 0; i < counts[k]; ++i)
                writeAnimal(lot, destination, s);
        }
    }

    static const Species& speciesById(qint64 id) {
        for (const Species& s : species()) {
            if (s.id == id)
                return s;
        }
        // Reached when an order profile names an id that species() lacks; the exception ends the
        // fill, and generateDemo then removes the file.
        throw platform::Error(QStringLiteral("Unknown species in the demo plant"));
    }

    void writeRecord(const Day& day, qint64 lot, const Destination* destination, const Species& s,
                     int sequence, qint64 badge, bool classified) {
        const bool buffalo = s.genre == 6;
        // An age in tenths of a month with both ends included: from 24 to 30 months the draw is 0
        // to 60, giving 24.0 to 30.0.
        const double months = s.youngestMonths + below((s.oldestMonths - s.youngestMonths) * 10 + 1) / 10.0;

        std::optional<qint64> dia;
        Value earTag;
        if (!buffalo && chance(70)) {
            // Gives 15 digits: the draw has at most 12 and is padded with zeros, so 42 becomes
            // 105000000000042.
            earTag =
                "105" + QByteArray::number(random_.bounded(Q_INT64_C(1000000000000))).rightJustified(12, '0');
            // Drawn inside the ear tag's branch, so a record with a DIA has a tag as well, while a
            // tag may stand alone.
            if (chance(85)) {
                // The DIA was issued some days before the slaughter.
                const double monthsAtIssue =
                    std::max(0.0, std::round((months - below(30) / 30.44) * 10) / 10);
                // Counted back from the slaughter day with the true age, not the age at issue:
                // 24.0 months are 730 days. The DIA row itself states the younger age, so 24.0
                // months with an issue 15 days earlier is written as 23.5, and its age class
                // follows that figure.
                const QDate birth = day.date.addDays(-static_cast<qint64>(months * 30.44));
                dia = ++ids_.dia;
                sink_.row(Table::Dia, {*dia, birth.toString(Qt::ISODate).toUtf8(), monthsAtIssue,
                                       ageClassOf(monthsAtIssue).id});
            }
        }

        const qint64 record = ++ids_.record;
        const Value cracha = chance(99) ? Value{badge} : Value{}; // or the badge fell off
        const auto cattleBreeds = breeds();
        const qint64 breed =
            buffalo ? kBuffaloBreed
                    : cattleBreeds[static_cast<size_t>(below(static_cast<int>(cattleBreeds.size())))];

        // Some carcasses are moved to the domestic market at the gutter.
        const bool movedAtGutter = destination && destination->id != kDomesticMarket && chance(3);
        // Gutter stays NULL unless the carcass was moved there. Final holds the destination in
        // force, and is NULL when the lot has none yet.
        Value gutter;
        Value final;
        if (movedAtGutter) {
            gutter = kDomesticMarket;
            final = kDomesticMarket;
        } else if (destination) {
            final = destination->id;
        }

        // These five are filled together or not at all; a record still waiting for the station has
        // NULL in each of them.
        Value age, pointAge, point, stamp, user;
        if (classified) {
            // The first point gives the class of the true age; this point, by the teeth, sometimes another.
            pointAge = ageClassOf(months).id;
            age = judgedAgeClass(months);
            // The shift starts at six; a carcass every 45 seconds, and the line stops for 20 minutes after
            // the 150th. A relief operator takes the station for the 81st to the 120th.
            const int seconds = 6 * 3600 + sequence * 45 + (sequence > kStopAfter ? kStopSeconds : 0);
            // Sequence 1 is stamped 06:00:45, and 151, the first after the stop, 08:13:15. From
            // sequence 1414 on the sum passes the end of the day and is held at 23:59:59; without
            // the limit QTime would wrap past midnight and stamp late carcasses in the early
            // morning.
            const QTime time = QTime(0, 0).addSecs(std::min(seconds, 86399));
            point = text("CRO");
            stamp = day.text + ' ' + time.toString(QStringLiteral("HH:mm:ss")).toUtf8();
            const bool relief = sequence > kReliefFrom && sequence <= kReliefTo;
            user = relief ? QByteArray(kReliefUser) : options_.credentials.user.toUpper().toUtf8();
        }
        sink_.row(Table::RegistroAbate,
                  {record, lot, optional(dia), cracha, earTag, qint64{sequence}, text(s.sex), day.text, age,
                   breed, s.id, gutter, final, pointAge, point, stamp, user});

        // Takes the first entry of destinations() for the domestic market, so that destination
        // must stay at the head of the list.
        const Destination* finalDestination = movedAtGutter ? &destinations()[0] : destination;
        // The note keeps the pointer to the motive, not a copy, so the text must still exist when
        // writeHistory reads it.
        notes_.push_back({record, finalDestination ? finalDestination->motive : nullptr});
    }

    // The class an operator gives by the teeth: mostly the class of the true age, sometimes the next one.
    qint64 judgedAgeClass(double months) {
        const qint64 age = ageClassOf(months).id;
        if (!chance(4))
            return age;
        // Class ids are taken to run from 1 to the number of classes without gaps. With five
        // classes a misjudged 3 becomes 4, and a misjudged 5, having no next class, becomes 4 too.
        const auto last = static_cast<qint64>(ageClasses().size());
        return age < last ? age + 1 : age - 1;
    }

    // Each counter holds the last id given and is raised before use, so the first id of each table
    // is 1.
    struct Ids {
        qint64 order = 0, orderItem = 0, receipt = 0, receiptItem = 0, lot = 0, pen = 0, record = 0, dia = 0;
    };

    RowSink& sink_;
    const DemoOptions& options_;
    QRandomGenerator random_;
    Ids ids_;
    std::vector<RecordNote> notes_;
};

} // namespace

const TableColumns& columnsOf(Table table) {
    return kTables[static_cast<size_t>(table)];
}

// generateDemo calls this before it creates anything, so refused options leave no file behind. The
// later arithmetic leans on these limits: sizes are converted to unsigned types without another
// test.
void checkOptions(const DemoOptions& o) {
    if (o.days < 1 || o.days > 3650)
        throw platform::Error(QStringLiteral("The number of slaughter days must be between 1 and 3650"));
    if (o.headPerDay < 0 || o.headPerDay > 9999)
        throw platform::Error(
            QStringLiteral("The head per day must be between 0 and 9999 (a label carries four "
                           "digits of sequence)"));
    if (o.historyRows < 0)
        throw platform::Error(QStringLiteral("The number of history rows must not be negative"));
    // writeHistory picks its record from the notes by index and would have nothing to pick from.
    if (o.historyRows > 0 && o.headPerDay == 0)
        throw platform::Error(QStringLiteral("History rows need slaughter records (head per day is 0)"));
    if (o.company < 1)
        throw platform::Error(QStringLiteral("The company must be a positive number"));
}

// Opens no transaction of its own; generateDemo wraps the call in one. The reference rows come
// first because lots and records carry their ids.
void writePlant(RowSink& sink, const DemoOptions& options) {
    writeReferenceData(sink, options.company);
    PlantWriter writer(sink, options);
    writer.writeDays();
    writer.writeHistory();
}

} // namespace suitedb::demo
