#pragma once

#include "station/nullable.h"
#include "station/operacao.h"
#include "station/parametros.h"
#include "station/registroabate.h"
#include "station/siglarastreabilidade.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include <memory>

namespace station {

class RegistroAbateStore;

// Whether a step opens, or why not.
enum class AgeStep { Opens, NeedsReading, AgeLocked };
enum class GenreStep { Opens, NeedsAge, AgeNotRegistered };
enum class ConfirmationCheck { Passes, NoIdentification, NoAge, AgeNotRegistered, AgeNotForGenre };

// The operator's road through one carcass without its widgets: the state of the carcass on screen (the
// company's parameters, the record with its anomalies, the step, the traceability codes, the chronology
// motive chain's result, whether the last lookup found the record) and the routines that decide on it
// from the station's data. It builds without the widget libraries; the window shows what it holds.
class Road {
public:
    Road();
    ~Road();
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // The road's state, in this order.
    TParametros Parametros;
    TRegistroAbate RegistroAbate;
    TOperacao operacaoTela;
    TSiglaRastreabilidade SiglaRastreabilidade;
    QString vMotivoRecurssivo;
    double vIdIdadeOld = 0; // the class the lookup read (0: none)
    bool encontrado = false;

    // The station's data: its statements, the rows the lookup chose, the confirmation's writes.
    RegistroAbateStore& store() { return *store_; }

    // Whether the station identifies carcasses by badge ("C"), else by label.
    bool badgeStation() const;

    // ---- The steps ----
    // Whether the record on screen may be confirmed: found, and on a badge station read by a reading that
    // still stands.
    bool confirmEnabled() const;
    // The age step (F6): a badge station needs a reading that still stands once a record was found; an age
    // with a disqualification on file reopens only for the traceability codes that allow it.
    AgeStep ageStep() const;
    // The genre step (F9), for the age the field holds: it needs a registered age.
    GenreStep genreStep(const QString& ageText);

    // ---- Start-up ----
    // Today on the database server's clock.
    QDate serverDate();
    // The session's company and its parameter row; a failure leaves the parameters loaded before it, and
    // the station works with them (label texts, no DIA age rule, no chronology window).
    void CarregaParametros();
    // The age class legend, one class a line; empty when it cannot be read (it is a help for the operator).
    QString ageLegend();

    // ---- The lookup ----
    // The record of a badge (tipo "C") or of a label's slaughter sequence (tipo "E") on the slaughter date,
    // for the company; operacaoTela.achouProxSequencia says whether it was found.
    void BuscaRegistroAbate(const QDate& dataAbate, const QString& cracha, const QString& tipo,
                            qint32 sequencia);
    // The record found, into RegistroAbate with what goes with it: its traceability codes and DIA, the genres
    // valid for its class, the genre list of its lot and sex standing on its genre, and what its
    // destination validates. Answers the record's place in its lot.
    qint32 loadFoundRecord();
    // A lookup that failed or found nothing leaves no record that could be confirmed: back to identification.
    void abandonLookup();

    // ---- What the lookup loads with the record ----
    void CarregaGenerosValidos(double idIdade, double idEspecie);
    void CarregaSiglaRastreabilidade(double idLoteAbate);
    qint32 BuscaOrdemLote(double idLoteAbate, double idRegistroAbate);
    void CarregaDIA(const Nullable& idDia, TDia& dia);
    // The record's fields emptied, nothing found or read.
    void LimpaRegistro();

    // ---- Age class and genre ----
    // The class of the typed code into the record, the valid genres of that class under the key, and the
    // DIA and chronology rules on it.
    void ValidaIdade(const QString& codigo);
    bool ExisteIdade(const QString& codigo);
    // The genre list of the record's lot and of a sex (empty: both), standing on the record's genre when the
    // list has it (else the record has none).
    void CarregaGeneros(const QString& sexo);
    // The genre list: its rows, the current one, a move to a key (false when the list has none), closed.
    QList<TEspecieGado> genres();
    std::optional<TEspecieGado> currentGenre() const;
    bool locateGenre(const Nullable& idEspecieGado);
    bool genresOpen() const;
    void closeGenres();
    // Whether the record's genre is valid for its age class; no genre is compatible with nothing.
    bool IdadeCompativelGenero();

    // ---- Disqualification rules ----
    // What the record's destination asks to validate.
    void VerificaDesclassificacao();
    // The DIA age rule on the record's class.
    void VerificaIdadeDIA();
    // The destination's chronology window on the record's class.
    void VerificaJanelaCronologia();
    // The chronology motive chain from a motive: its result in vMotivoRecurssivo.
    void ValidaMotivoCronologia(const QString& motivo, double idRegistroAbate, double idProcedencia);
    // The chronology motive the confirmation records: the chain's when the record is out of its window,
    // else the window's own.
    void chooseChronologyMotive();

    // ---- The confirmation ----
    // The genre the list stands on and the record's DIA, taken again for the checks and the save, the age
    // the field holds validated, and whether it fits the genre.
    void takeScreenValues(const QString& ageText);
    // What stops the confirmation of the values taken, for the age the field holds.
    ConfirmationCheck checkConfirmation(const QString& ageText) const;
    // Writes the classification in one transaction (see RegistroAbateStore::gravaClassificacao).
    void saveClassification();
    // After a commit whose answer was lost, on a new session: whether the record holds what it wrote.
    bool lastSaveRecorded();

private:
    std::unique_ptr<RegistroAbateStore> store_;
    bool ageFitsGenre_ = false; // of the values the confirmation under way took
};

} // namespace station
