#pragma once

#include "station/nullable.h"
#include "station/operacao.h"
#include "station/parametros.h"
#include "station/registroabate.h"
#include "station/screen.h"
#include "station/siglarastreabilidade.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ConnectionLost;
class CommitOutcomeUnknown;
} // namespace platform

namespace session {
class TGlobal_Library;
} // namespace session

namespace station {

class RegistroAbateStore;

// Whether a step opens, or why not.
enum class AgeStep { Opens, NeedsReading, AgeLocked };
enum class GenreStep { Opens, NeedsAge, AgeNotRegistered };
enum class ConfirmationCheck { Passes, NoIdentification, NoAge, AgeNotRegistered, AgeNotForGenre };

// The operator's road through one carcass without its widgets: the state of the carcass on screen (the
// company's parameters, the record with its anomalies, the step, the traceability codes, the chronology
// motive chain's result, whether the last lookup found the record), the suite's routines that move it on,
// and what the screen must show of it (screen()). It is the only caller of the station's data. The window
// passes what the operator typed or read, calls a routine and renders the screen; the road never touches a
// widget, and it builds without the widget libraries.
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

    // What the screen shows; the requests in it go to the next render (takeRequests).
    const Screen& screen() const { return screen_; }
    Screen::Requests takeRequests();

    // Where the suite's routines let the user interface process pending messages (the end of a step, a
    // record found), the road calls this, so that the screen is drawn and queued keys and readings run
    // there; the road itself never does.
    void setPendingMessages(std::function<void()> processPendingMessages);

    // The station's data: its statements, the rows the lookup chose, the confirmation's writes.
    RegistroAbateStore& store() { return *store_; }

    // Whether the station identifies carcasses by badge ("C"), else by label.
    bool badgeStation() const;

    // ---- Start-up ----
    // The start-up sequence of a screen being shown: the server's date, the parameters, the texts of the
    // identification method, the legend and the identification step. An error of the server's clock or of
    // the company goes to the caller.
    void start();
    // Today on the database server's clock.
    QDate serverDate();
    // The session's company and its parameter row; a failure leaves the parameters loaded before it, and
    // the station works with them (label texts, no DIA age rule, no chronology window).
    void CarregaParametros();
    // The age class legend; left as it was when it cannot be read (it is a help for the operator).
    void CarregaLegendaIdade();
    // The slaughter date every lookup uses, and the answer of the date prompt: an impossible date gives the
    // server's date, an empty answer changes nothing.
    void setSlaughterDate(const QDate& date);
    void AlteraDataAbate(const QString& answer);

    // ---- The steps ----
    // The step dispatch: acts on operacaoTela.atalhoAcionado, which the caller sets first (or passes).
    void ProcessaAtalho();
    void ProcessaAtalho(qint32 atalho);
    // The identification opened, the other entries closed, the markers silver and the message white.
    void PreparaLeituraCracha();
    void HabilitaConfirma();
    void DestacaAtalho();
    // The step a key of the identification field goes on to once the field's code was taken: a stroke that
    // read a code never also confirms it (the code may be an age typed into this field, naming another
    // carcass), so F12 then only enables the confirmation.
    void afterTypedCode(bool read, qint32 atalho);
    // Whether the record on screen may be confirmed: found, and on a badge station read by a reading that
    // still stands.
    bool confirmEnabled() const;
    // The age step (F6): a badge station needs a reading that still stands once a record was found; an age
    // with a disqualification on file reopens only for the traceability codes that allow it.
    AgeStep ageStep() const;
    // The genre step (F9), for the age the field holds: it needs a registered age.
    GenreStep genreStep(const QString& ageText);

    // ---- What the operator types ----
    // The identification field edited: the reading no longer stands.
    void edtCrachaChange(const QString& text);
    void ageTyped(const QString& text);
    void sexTyped(const QString& text);
    // The sex field takes F or M (a lower-case letter raised) and backspace; the handler writes the letter.
    void edtSexoKeyPress(QChar& key);
    // Copies the sex field into the record.
    void AtualizaSexo();
    // The age field left: see ageLeftUnvalidated_.
    void edtIdadeExit();
    // The age the field holds, validated (ValidaIdade on its trimmed text).
    void validateAgeField();

    // ---- Readings ----
    // A code from the reader or the manual prompt, routed by the station's identification method and looked
    // up on the session, made anew when it was lost; keys typed ahead for a reading that found nothing are
    // dropped.
    void ProcessaLeitura(const QString& codigo);
    void ProcessaCracha(const QString& numero);
    void ProcessaEtiqueta(const QString& codigo);
    // The code typed into the identification field; answers whether it was read (looked up, or refused as
    // a label).
    bool ProcessaCodigoDigitado();
    // A read too long to be a code: nothing is looked up, the operator's entry stays as it was.
    void readingTooLong();
    // A message of the reader for the operator (it lost its port, its settings were not trusted).
    void showMessage(const QString& text);

    // ---- The lookup ----
    // The record of a badge (tipo "C") or of a label's slaughter sequence (tipo "E") on the slaughter date,
    // for the company, loaded and shown, and the age step; or, when nothing is found, the identification
    // step with a message. Database errors go to the caller; a lookup that fails leaves the identification
    // step with no record loaded.
    void BuscaRegistroAbate(const QString& cracha, const QString& tipo, qint32 sequencia);
    // What the lookup loads with the record found.
    void CarregaGenerosValidos(double idIdade, double idEspecie);
    void CarregaSiglaRastreabilidade(double idLoteAbate);
    qint32 BuscaOrdemLote(double idLoteAbate, double idRegistroAbate);
    void CarregaDIA(const Nullable& idDia, TDia& dia);
    // The record's fields emptied, nothing found or read, no genre shown, the identification focused.
    void LimpaRegistro();

    // ---- Age class and genre ----
    // The class of the typed code into the record, the valid genres of that class under the key, and the
    // DIA and chronology rules on it.
    void ValidaIdade(const QString& codigo);
    bool ExisteIdade(const QString& codigo);
    // The genre list of the record's lot and of the sex field (empty: both), standing on the record's genre
    // when the list has it (else the record has none), shown in the genre box.
    void CarregaGeneros();
    // The genre list: its rows and the current one.
    QList<TEspecieGado> genres();
    std::optional<TEspecieGado> currentGenre() const;
    bool genresOpen() const;
    // The operator chose a genre in the box (its key): the genre list stands on it.
    void DBLkGeneroSelect(const Nullable& chosen);
    // The box's drop-down closed, showing the key given: the list is reloaded on it.
    void DBLkGeneroCloseUp(const Nullable& shown);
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
    // Checks, then writes in one transaction; ends with the identification step of the next carcass, but
    // for a refusal of its own checks. A connection lost on the way ends it with its own box.
    void btnConfirmaClick();
    // The genre the list stands on and the record's DIA, taken again for the checks and the save, the age
    // the field holds validated, and whether it fits the genre.
    void takeScreenValues(const QString& ageText);
    // What stops the confirmation of the values taken, for the age the field holds.
    ConfirmationCheck checkConfirmation(const QString& ageText) const;

    // ---- A session lost ----
    // Clears the screen and says so, with a box only for a save it interrupted.
    void reportLostConnection(const platform::ConnectionLost& loss, bool duringSave);

    // ---- The screen's own values (the window's seams) ----
    void setMessageColour(Screen::MessageColour colour);
    void setMessagePoints(int points);
    void lightMarker(Screen::Marker marker, bool on);
    void showGenres(const QList<TEspecieGado>& rows);
    void showGenre(const Nullable& key);

private:
    // The steps of the dispatch.
    void identificationStep();
    void ageStepEntered();
    void genreStepEntered();

    // The lookup's two ends, the lot summary, and a lookup that leaves no record.
    void loadFoundRecord();
    void showRecordNotFound();
    void showLotSummary(const QString& orderInLot);
    void abandonLookup();
    void setIdentification(const QString& text);
    void focusAndSelect(Screen::Field field);
    void processPendingMessages();

    // The genre box from the genre list.
    void showGenreList();
    void showListGenre();
    // The age the field held when the operator left it, validated once a step reads what it sets.
    void settleAgeValidation();

    // The confirmation's parts.
    void confirmClassification();
    bool takeScreenValuesOrRefuse();
    void refuseIdentification();
    bool passesChecks();
    void saveClassification();
    // The carcass a save is for, as the station log tells it: its record and identification, the class and
    // genre, and the chronology motive when there is one.
    QString classificationForLog() const;
    void clearScreen(const QString& finalMessage);
    void clearScreenAfterFailure();
    void restartCycle();
    QString waitingForReading() const;

    // A session lost mid-shift, and a new one in its place.
    void renewSession(session::TGlobal_Library& library, int connectTimeoutSeconds);
    void readOnSession(const std::function<void()>& reading);
    void reportLostCommit(const platform::CommitOutcomeUnknown& loss);
    void warnOfLoss(const platform::ConnectionLost& loss, const QString& outcome);
    QString readAgainPrompt() const;
    bool reportingLoss_ = false;

    std::unique_ptr<RegistroAbateStore> store_;
    Screen screen_;
    Screen::Requests requests_;
    std::function<void()> processPendingMessages_;
    bool ageFitsGenre_ = false; // of the values the confirmation under way took
    // Leaving the age field validates what it holds, but nothing reads that validation's result before a
    // step that validates again (the age field's keys, the confirmation) or reads the key or the class (the
    // genre list, the next lookup, the reset): it waits for the first of them. So the focus passing over
    // an unchanged age (the Enter that confirmed a typed code) asks nothing, as the reader's road does.
    std::optional<QString> ageLeftUnvalidated_;
};

} // namespace station
