#pragma once

#include "forms/singleform.h"
#include "station/lookupbox.h"
#include "station/nullable.h"
#include "station/operacao.h"
#include "station/parametros.h"
#include "station/registroabate.h"
#include "station/road.h"
#include "station/siglarastreabilidade.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDate;
class QDateEdit;
class QFrame;
class QHideEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace platform {
class ComDataPacket;
class ComLed;
class ComPort;
class ConnectionLost;
class CommitOutcomeUnknown;
} // namespace platform

// The chronology classification point: the screen of a station on the slaughter line where each carcass
// is identified by its badge or label and classified by age class and genre.
//
// Every control carries its name as objectName. The entries sit in nested panels: the outer panel
// (pnlCracha, pnlSexo, pnlIdade, pnlRaca, Panel2) frames the entry, the inner one (pnlEdtCracha,
// pnlEdtSexo, pnlEdtIdade, pnlEdtRaca, pnlEdtGenero) is what the workflow enables to open the entry and
// disables to close it; record values stay readable in a closed entry.
class TF_ClassificacaoCronologia : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit TF_ClassificacaoCronologia(QWidget* parent = nullptr);
    ~TF_ClassificacaoCronologia() override;

    // The road's state and its decisions, which this window shows.
    station::Road& road() { return road_; }

    // The message line.
    QString mensagem() const;
    void setMensagem(const QString& text);
    QColor corMensagem() const;
    void setCorMensagem(const QColor& color);
    int tamanhoMensagem() const; // in points
    void setTamanhoMensagem(int points);

    // Paints a step marker (pnlAtalhoCracha, pnlAtalhoIdade, pnlAtalhoGenero, pnlAtalhoConfirma) in the
    // highlight colour or silver.
    void pintaAtalho(QLabel* marcador, bool destacado);
    bool atalhoDestacado(const QLabel* marcador) const;

    // The slaughter date every lookup uses; invalid while none is set.
    QDate dataAbate() const;
    void setDataAbate(const QDate& date);

    // The genre box: the genre list's rows (id_especie_gado, descricao) in the list's order, and the key
    // of the genre shown (null: none).
    void preencheGeneros(const QList<TEspecieGado>& generos);
    station::Nullable chaveGenero() const;
    void setChaveGenero(const station::Nullable& chave);

    // Start-up (startup.cpp; the reader's port in readerinput.cpp). The legend and reader loads swallow
    // their errors.
    void CarregaLegendaIdade();
    void AbrePortaLeitor();

    // Step dispatch (workflow.cpp): acts on operacaoTela.atalhoAcionado, which the caller sets first.
    void ProcessaAtalho();
    void PreparaLeituraCracha();
    void HabilitaConfirma();
    // Copies the sex field into the record.
    void AtualizaSexo();

    // The slaughter record lookup (lookup.cpp). Database errors go to the caller, which is an event
    // handler; a lookup that fails leaves the screen in the identification step with no record loaded.
    void BuscaRegistroAbate(const QString& cracha, const QString& tipo, qint32 sequencia);
    // The road's record emptied, the genre box with it, and the identification field focused.
    void LimpaRegistro();
    void DestacaAtalho();

    // The reader (readerinput.cpp). A packet is routed as a badge or a label; errors go to the default
    // error display. A packet that arrives while a dialog is open waits until the dialog closed.
    void ComDataPacketPacket(const QString& packet);
    // Codes read by the reader or the manual prompt, or typed into the identification field: routed by
    // the station's identification method and looked up.
    void ProcessaLeitura(const QString& codigo);
    void ProcessaCracha(const QString& numero);
    void ProcessaEtiqueta(const QString& codigo);
    // Answers whether the typed code was read (looked up, or refused as a label).
    bool ProcessaCodigoDigitado();
    void edtCrachaChange();
    // The reader's set-up: closes the port, shows its dialog, rewrites "PORT.INI" and reopens the port.
    void B_PortaClick();

    // Validation (validation.cpp): the age class of the typed code, the valid genres under key 10, the
    // genre list of the lot and sex.
    void ValidaIdade();
    void CarregaGeneros();
    void DBLkGeneroCloseUp();

    // The confirmation (confirmation.cpp; the button's click and step 123): checks, then writes in one
    // transaction. A connection lost on the way ends it with its own box.
    void btnConfirmaClick();

protected:
    // The screen's creation does nothing, so the base's wiring of the search menu does not run: its items
    // stay visible and do nothing.
    void FormCreate() override;
    // The start-up sequence (startup.cpp).
    void FormShow() override;
    // The station's shortcut keys; runs only while the key preview is on.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // A lost session clears the screen; a database's refusal is shown in the station's box
    // (connectionloss.cpp).
    void handlerFailed(const std::exception& error) override;
    // Stops opening a lost reader again (readerinput.cpp).
    void hideEvent(QHideEvent* event) override;

private:
    // The controls, each with its name as objectName (tests find them by it).
    // Tool bar.
    QToolButton* B_Porta;
    QToolButton* B_Impressora;
    platform::ComLed* ComLed1; // lit while the reader's port is open

    // Lot summary and slaughter date.
    QLabel* lblTopoLote;
    QLabel* lblTopoDataAbate;
    QFrame* Panel1;
    QLabel* lblDescricaoSeqLote;
    QLabel* lblDescricaoLote;
    QLabel* lblDescricaoQtd;
    QLabel* lblDescricaoDestino;
    QFrame* pnlDataAbate;
    QDateEdit* edtDataAbate;

    // Message line.
    QFrame* pnlMensagem;
    QLabel* lblMensagem;

    // Identification.
    QLabel* lblTopoCracha;
    QLabel* pnlAtalhoCracha;
    QFrame* pnlCracha;
    QFrame* pnlEdtCracha;
    QLineEdit* edtCracha;
    QLabel* lblTopoSequenciaAbate;
    QLabel* pnlSequenciaAbate;
    QLabel* lblDescricaoSeqAbate;

    // Sex.
    QLabel* lblTopoSexo;
    QFrame* pnlSexo;
    QFrame* pnlEdtSexo;
    QLineEdit* edtSexo;
    QPlainTextEdit* mmLegendaSexo;

    // Age class.
    QLabel* lblTopoIdade;
    QLabel* Label1;
    QLabel* pnlAtalhoIdade;
    QFrame* pnlIdade;
    QFrame* pnlEdtIdade;
    QLineEdit* edtIdade;
    QPlainTextEdit* mmLegendaIdade;

    // Breed and genre.
    QLabel* lblTopoRaca;
    QFrame* pnlRaca;
    QFrame* pnlEdtRaca;
    QComboBox* cbRaca;
    QLabel* Label3;
    QFrame* Panel2;
    QFrame* pnlEdtGenero;
    station::LookupBox* DBLkGenero;
    QLabel* pnlAtalhoGenero;

    // Confirmation.
    QLabel* pnlAtalhoConfirma;
    QPushButton* btnConfirma;

    // The serial reader (readerinput.cpp): its port, the splitter of its carriage-return-ended packets, and
    // the lamp ComLed1 that follows the port.
    platform::ComPort* ComPort;
    platform::ComDataPacket* ComDataPacket;

    // Layout (classificacaocronologia.cpp).
    void criaBarraFerramentas();
    void criaResumoLote();
    void criaMensagem();
    void criaIdentificacao();
    void criaSexoIdade();
    void criaRacaGenero();

    // The reader (readerinput.cpp): its components, a read too long to be a code, and a lost reader on the
    // message line, with the message the notice covered.
    void criaLeitor();
    void ligaLeitor();
    void processaLeituraRetida();
    std::optional<QString> leituraRetida_; // the newest packet that arrived while a dialog was open
    void ComDataPacketOverflow();
    void avisaLeitorParado();
    void avisaLeitorDeVolta();
    QString mensagemCobertaPeloAviso_;
    // The reader's settings from "PORT.INI"; a file not the user's own is replaced by the defaults.
    void carregaConfiguracaoLeitor();

    // The lookup (lookup.cpp).
    void mostraRegistroEncontrado();
    void abandonaBusca();
    void mostraRegistroNaoEncontrado();
    // The lot summary of the record in memory, with the record's order in its lot as given.
    void mostraResumoLote(const QString& ordemNoLote);

    // The operator's road (workflow.cpp).
    void ligaRoteiro();
    bool estacaoCracha() const;
    void passoIdentificacao();
    void passoIdade();
    void passoGenero();
    void edtCrachaEnter();
    void edtCrachaExit();
    void edtCrachaKeyDown(int& key, Qt::KeyboardModifiers shift);
    void edtSexoEnter();
    void edtSexoExit();
    void edtSexoKeyPress(QChar& key);
    void edtIdadeEnter();
    void edtIdadeExit();
    void edtIdadeKeyDown(int& key, Qt::KeyboardModifiers shift);
    void edtIdadeKeyPress(QChar& key);
    void AlteraDataAbate();
    void CodigoBarrasManual();

    // The genre box and the genre list (validation.cpp).
    void ligaGeneros();
    void mostraListaGeneros();
    void mostraGeneroDaLista();
    void DBLkGeneroSelect();

    // The confirmation (confirmation.cpp).
    bool assumeValoresTela();
    void recusaIdentificacao();
    bool confereClassificacao();
    void confirmClassification();
    void gravaClassificacao();
    // The screen after the confirmation's writes: the record cleared, "?" in the identification field and
    // the given message (the waiting message once saved).
    void limpaTela(const QString& mensagemFinal);
    void limpaTelaAposFalha();
    void reiniciaCiclo();
    QString aguardandoLeitura() const;

    // A session lost mid-shift (connectionloss.cpp).
    void readOnSession(const std::function<void()>& reading);
    void reportLostConnection(const platform::ConnectionLost& loss, bool duringSave);
    void reportLostCommit(const platform::CommitOutcomeUnknown& loss);
    void warnOfLoss(const platform::ConnectionLost& loss, const QString& outcome);
    QString readAgainPrompt() const;
    bool reportingLoss_ = false;

    station::Road road_;
};
