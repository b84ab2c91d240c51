#pragma once

#include "platform/answersahead.h"
#include "platform/error.h"
#include "station/componenteconsulta.h"
#include "station/desclassificacao.h"
#include "station/nullable.h"
#include "station/parametros.h"
#include "station/registroabate.h"
#include "station/siglarastreabilidade.h"
#include "station/statements.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace station {

// The confirmation's save failed once its transaction had begun; the transaction is already rolled back.
// The message is the database's (or the refusal's) own.
class FalhaGravacao : public platform::Error {
public:
    using Error::Error;
};

// The station's data on the session's connection: every statement the classification point runs, the
// mapping of their rows to the station's records, the key table's valid genres and the confirmation's
// writes. It knows no widgets: the window asks, shows and decides. Its query components keep their
// results, so that the rows a lookup chose (the record, the genre) stand for the steps after it. Database
// errors go through with the driver's message.
class RegistroAbateStore {
public:
    // The key of the key table under which the genres valid for the age class are kept.
    static constexpr int chaveGenerosValidos = 10;

    // ---- Start-up ----
    // Today on the database server's clock.
    QDate dataServidor();
    // The session's company into defaultCompany; the row's fields null and portaImpressora "TSPRN".
    void iniciaParametros(TParametros& parametros);
    // The company's parameter row into its fields (left null without a row). A failure leaves the fields
    // copied before it.
    void carregaParametros(TParametros& parametros);
    // One line per age class, at most seven, by first month.
    QStringList ageLegend();
    // On the server, every question a carcass asks, asked once alone and once sent with the others, with
    // values that match nothing: a session plans a statement, and loads what it reads, the first time it runs
    // it (tens of milliseconds for the first lookup), which the first carcass of a shift would otherwise wait
    // for. Nothing on the other engines; the writes are left alone.
    void warmUp();

    // ---- Questions asked ahead ----
    // The questions of a step that wait on no answer are asked together before the step asks them one by
    // one (one round trip on the server engine); the step's own calls below then take the answers. What a
    // step does not take goes when the holder it got here goes: hold it for the step's length.
    [[nodiscard]] platform::AnswersAhead::Held holdAnswersAhead() {
        return platform::AnswersAhead::Held(ahead_);
    }
    // What the found record's lookup asks next: its lot's traceability codes and order, its DIA, the valid
    // genres of its class, and whether its destination disqualifies under its motives.
    void askAheadOfRecord(const TRegistroAbate& registro);
    // What the confirmation asks: the DIA again, and whether the class of the age code (as last looked up)
    // goes with the genre.
    void askAheadOfConfirmation(const QString& codigoIdade, const Nullable& idEspecieGado);

    // ---- The slaughter record lookup ----
    // The record of a badge (tipo "C") or of a label's slaughter sequence (tipo "E") on the slaughter date,
    // for the company. True when found: its row is then the lookup's record until the next lookup.
    bool buscaRegistroAbate(const QDate& dataAbate, const QString& cracha, const QString& tipo,
                            qint32 sequencia, const Nullable& empresa);
    // The found record's columns, field by field, into the record; its DIA, genre and disqualification state
    // are loaded apart.
    void copiaRegistro(TRegistroAbate& registro) const;
    // Of the found record: the age class key (0 without one), the species key (0 without one) and the DIA key
    // (null without one, and when no record was found).
    double idIdadeLida() const;
    double idEspecieLida() const;
    Nullable idDiaLido() const;

    // The traceability codes of a lot's destination; without any, "NR", "SB" and "SB-EX". A code no row
    // carries keeps what it had.
    void carregaSiglaRastreabilidade(double idLoteAbate, TSiglaRastreabilidade& siglas);
    // The record's place, from 1, among its lot's records by key; after them when it is not among them.
    qint32 buscaOrdemLote(double idLoteAbate, double idRegistroAbate);
    // The DIA record of a key into a fresh TDia: idDIA, idade.meses and idade.idFaixa; idDIA null when none.
    void carregaDIA(const Nullable& idDia, TDia& dia);

    // ---- Age class and genres ----
    // The class of a typed code: idFaixa, faixaInicial and faixaFinal, all null when no class has it (a code
    // that is not a number has none). True when found.
    bool buscaIdade(const Nullable& codigo, TIdade& idade);
    bool existeIdade(const QString& codigo);

    // The genres valid for an age class (0: any) and a species (0: any), added under the key; the key is
    // not cleared first.
    void carregaGenerosValidos(double idIdade, double idEspecie);
    void limpaGenerosValidos();
    // The key holds the genres valid for the class (any species) and nothing else; nothing without a class.
    // Asks nothing when it already does since this carcass's lookup.
    void keepOnlyValidGenresOf(const Nullable& idIdade);
    // Whether the genre is valid for the age class (null: the class-free genres only); no genre (null or
    // not above 0) is valid for none.
    bool idadeCompativelGenero(const Nullable& idIdade, const Nullable& idEspecie);

    // The genre list of a lot (null: none, so an empty list) and a sex (empty: both), on its first row.
    void abreGeneros(const Nullable& idLoteAbate, const QString& sexo);
    void fechaGeneros();
    bool generosAbertos() const { return Q_Genero_.isOpen(); }
    // Moves to the genre of that key; stays put and answers false when the list has none.
    bool localizaGenero(const Nullable& idEspecieGado);
    // The list's rows in order; the current one stays current. Empty when the list is closed.
    QList<TEspecieGado> generos();
    // The current row; nothing when the list is closed or empty.
    std::optional<TEspecieGado> generoAtual() const;

    // ---- Disqualification ----
    // The destination's setting for an active motive; nothing when it has no row for it.
    std::optional<bool> desclassifica(const QString& siglaDestino, const QString& motivo);
    // One step of the chronology motive chain: where the record moves under the motive from the destination,
    // when that destination refuses the class's last month too.
    std::optional<desclassificacao::ProximoDestino>
    proximoDestino(const QString& motivo, double idRegistroAbate, const Nullable& idDestino, qint32 mesFinal);

    // ---- The confirmation ----
    // Writes the record's class, genre and control-point marks, stamped with the server's clock and the
    // database user, and rewrites this point's anomaly history, in one transaction. idIdadeLida is the class
    // the lookup read: when another station changed the class on file since, nothing is written. A failure
    // to begin the transaction goes through as it is; any failure after it is rolled back and thrown as
    // FalhaGravacao.
    void gravaClassificacao(const TRegistroAbate& registro, double idIdadeLida,
                            const QString& motivoCronologia);

    // After a save whose commit was sent and whose answer was lost, on a new session: whether the record
    // holds what that save wrote (its class, genre, user and clock stamp). It waits for the lost session's
    // transaction to end (the record's row lock), so the answer is the commit's outcome. False when no save
    // got as far as its writes.
    bool lastSaveRecorded();

    // The lookup's record row and the genre list, as they stand (for tests).
    const ComponenteConsulta& Q_RegistroAbate() const { return Q_RegistroAbate_; }
    const ComponenteConsulta& Q_Genero() const { return Q_Genero_; }

private:
    // Runs the query, or takes the answer asked ahead for it.
    void openOrTake(platform::Query& query);
    platform::AnswersAhead ahead_;

    // An age class lookup of this carcass: the code asked (null or its text) and the class found.
    struct AgeClassAsked {
        std::optional<QString> codigo;
        bool achou = false;
        TIdade idade;
    };

    void gravaNaTransacao(const TRegistroAbate& registro, double idIdadeLida,
                          const QString& motivoCronologia);
    // What the latest save wrote to the record's row.
    struct Save {
        double idRegistro = 0;
        double idIdade = 0;
        double idEspecie = 0;
        QDateTime dataCronologia;
        QString usuario;
    };
    std::optional<Save> lastSave_;

    ComponenteConsulta Q_RegistroAbate_{statements::Q_RegistroAbate};
    ComponenteConsulta Q_SiglaRastreabilidade_{statements::Q_SiglaRastreabilidade};
    ComponenteConsulta qryBuscaOrdemAbate_{statements::qryBuscaOrdemAbate};
    ComponenteConsulta Q_DIA_{statements::Q_DIA};
    ComponenteConsulta Q_Idade_{statements::Q_Idade};
    ComponenteConsulta Q_ValidaIdadeGenero_{statements::Q_ValidaIdadeGenero};
    ComponenteConsulta Q_Genero_{statements::Q_Genero};
    ComponenteConsulta Q_MotivoDesclassifica_{statements::Q_MotivoDesclassifica};
    ComponenteConsulta Q_ValidaMotivoCronologia_{statements::Q_ValidaMotivoCronologia};

    // What this carcass already asked, so that a step run again (the age field's Enter, its exit and the
    // confirmation each validate the age) asks nothing again when nothing it depends on changed: the last
    // age class looked up, and the class whose valid genres alone the key holds (null: none; unknown
    // after the key was added to, or a write to it failed). Forgotten at every lookup.
    std::optional<AgeClassAsked> ageClassAsked_;
    std::optional<Nullable> keyHoldsOnly_;
};

} // namespace station
