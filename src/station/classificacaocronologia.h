#pragma once

#include "forms/singleform.h"
#include "session/statements_station.h"
#include "station/componenteconsulta.h"
#include "station/lookupbox.h"
#include "station/nullable.h"
#include "station/operacao.h"
#include "station/parametros.h"
#include "station/registroabate.h"
#include "station/siglarastreabilidade.h"

#include <QList>
#include <QString>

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

    // The screen's state, in this order.
    TParametros Parametros;
    TRegistroAbate RegistroAbate;
    TOperacao operacaoTela;
    TSiglaRastreabilidade SiglaRastreabilidade;
    QString vMotivoRecurssivo;
    double vIdIdadeOld = 0;
    bool encontrado = false;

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

    // The serial reader (leitor.cpp): its port, the splitter of its carriage-return-ended packets, and the
    // lamp ComLed1 that follows the port.
    platform::ComPort* ComPort;
    platform::ComDataPacket* ComDataPacket;

    // Query components: each runs its statement on the session's connection and keeps its result, so the
    // row chosen by the lookup (record, genre) is there for the steps after it.
    station::ComponenteConsulta Q_RegistroAbate{session::catalog::station::Q_RegistroAbate};
    station::ComponenteConsulta Q_SiglaRastreabilidade{session::catalog::station::Q_SiglaRastreabilidade};
    station::ComponenteConsulta qryBuscaOrdemAbate{session::catalog::station::qryBuscaOrdemAbate};
    station::ComponenteConsulta Q_DIA{session::catalog::station::Q_DIA};
    station::ComponenteConsulta Q_ValidaIdadeGenero{session::catalog::station::Q_ValidaIdadeGenero};
    station::ComponenteConsulta Q_Genero{session::catalog::station::Q_Genero};
    station::ComponenteConsulta Q_MotivoDesclassifica{session::catalog::station::Q_MotivoDesclassifica};
    station::ComponenteConsulta Q_ValidaMotivoCronologia{session::catalog::station::Q_ValidaMotivoCronologia};

    // Start-up (startup.cpp). The parameter, legend and reader loads swallow their errors.
    void CarregaParametros();
    void CarregaLegendaIdade();
    void AbrePortaLeitor();

    // Step dispatch (workflow.cpp): acts on operacaoTela.atalhoAcionado, which the caller sets first.
    void ProcessaAtalho();
    void PreparaLeituraCracha();
    void HabilitaConfirma();

    // The slaughter record lookup (lookup.cpp). Database errors go to the caller, which is an event
    // handler; a lookup that fails leaves the screen in the identification step with no record loaded.
    void BuscaRegistroAbate(const QString& cracha, const QString& tipo, qint32 sequencia);
    void CarregaGenerosValidos(double idIdade, double idEspecie);
    void CarregaSiglaRastreabilidade(double idLoteAbate);
    qint32 BuscaOrdemLote(double idLoteAbate, double idRegistroAbate);
    void CarregaDIA(const station::Nullable& idDia, TDia& dia);
    void LimpaRegistro();
    void DestacaAtalho();

    // Disqualification rules (rules.cpp).
    void VerificaDesclassificacao();
    void VerificaIdadeDIA();
    void VerificaJanelaCronologia();
    void ValidaMotivoCronologia(const QString& motivo, double idRegistroAbate, double idProcedencia);

    // A packet of the reader (readerinput.cpp): routed as a badge or a label; errors go to the default
    // error display. A packet that arrives while a dialog is open waits until the dialog closed.
    void ComDataPacketPacket(const QString& packet);

protected:
    // The screen's creation does nothing, so the base's wiring of the search menu does not run: its items
    // stay visible and do nothing.
    void FormCreate() override;
    // The start-up sequence (startup.cpp).
    void FormShow() override;
    // Stops opening a lost reader again (leitor.cpp).
    void hideEvent(QHideEvent* event) override;

private:
    // The reader (leitor.cpp): its components, a read too long to be a code, and a lost reader on the
    // message line, with the message the notice covered.
    void criaLeitor();
    void processaLeituraRetida();
    std::optional<QString> leituraRetida_; // the newest packet that arrived while a dialog was open
    void ComDataPacketOverflow();
    void avisaLeitorParado();
    void avisaLeitorDeVolta();
    QString mensagemCobertaPeloAviso_;
    // The reader's settings from "PORT.INI"; a file not the user's own is replaced by the defaults.
    void carregaConfiguracaoLeitor();

    void mostraRegistroEncontrado();
    void abandonaBusca();
    void mostraRegistroNaoEncontrado();
    void abreListaGeneros(double idEspecie);
    void fechaListaGeneros();

    void criaBarraFerramentas();
    void criaResumoLote();
    void criaMensagem();
    void criaIdentificacao();
    void criaSexoIdade();
    void criaRacaGenero();

    // ---- The operator's road: workflow.cpp, readerinput.cpp, validation.cpp, confirmation.cpp ----
public:
    // Copies the sex field into the record.
    void AtualizaSexo();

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

    // The age class of the typed code, the valid genres under key 10, the genre list of the lot and sex.
    station::ComponenteConsulta Q_Idade{session::catalog::station::Q_Idade};
    void ValidaIdade();
    bool ExisteIdade(const QString& codigo);
    void CarregaGeneros();
    void DBLkGeneroCloseUp();
    // The age-genre compatibility check: whether the record's genre is valid for its age class.
    bool IdadeCompativelGenero();

    // The confirmation (the button's click and step 123): checks, then writes in one transaction.
    void btnConfirmaClick();

protected:
    // The station's shortcut keys; runs only while the key preview is on.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    void ligaRoteiro();
    void ligaLeitor();
    void ligaGeneros();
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

    void mostraListaGeneros();
    void mostraGeneroDaLista();
    void DBLkGeneroSelect();

    bool assumeValoresTela();
    void recusaIdentificacao();
    bool confereClassificacao();
    void escolheMotivoCronologia();
    void gravaClassificacao();
    // The screen after the confirmation's writes: the record cleared, "?" in the identification field and
    // the given message (the waiting message once saved).
    void limpaTela(const QString& mensagemFinal);
    void limpaTelaAposFalha();
    QString aguardandoLeitura() const;
    bool idadeCompativel_ = false; // the compatibility check of the confirmation under way
};
