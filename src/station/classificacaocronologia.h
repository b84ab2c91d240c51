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

#include <array>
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

    // The screen drawn again from what the road says it shows. Every widget write of the road goes through
    // here; a handler calls it once its road routine returned (or failed).
    void render();

    // The message line.
    QString mensagem() const;
    void setMensagem(const QString& text);
    QColor corMensagem() const;
    void setCorMensagem(const QColor& color);
    int tamanhoMensagem() const; // in points
    void setTamanhoMensagem(int points);

    // Lights a step marker (pnlAtalhoCracha, pnlAtalhoIdade, pnlAtalhoGenero, pnlAtalhoConfirma) in the
    // highlight colour, or paints it silver.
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

    // The road's routines as the screen's handlers run them, then drawn. Database errors go to the caller.
    void BuscaRegistroAbate(const QString& cracha, const QString& tipo, qint32 sequencia);
    void ValidaIdade();
    void LimpaRegistro();
    void HabilitaConfirma();

    // The reader (readerinput.cpp). A packet is routed as a badge or a label; errors go to the default
    // error display. A packet that arrives while a dialog is open waits until the dialog closed.
    void ComDataPacketPacket(const QString& packet);
    // The reader's set-up: closes the port, shows its dialog, rewrites "PORT.INI" and reopens the port.
    void B_PortaClick();
    // (Re)opens the reader's port from "PORT.INI"; a port that cannot be opened leaves the lamp dark.
    void AbrePortaLeitor();

protected:
    // The screen's creation does nothing, so the base's wiring of the search menu does not run: its items
    // stay visible and do nothing.
    void FormCreate() override;
    // The start-up sequence, then the reader's port (handlers.cpp).
    void FormShow() override;
    // The station's shortcut keys; runs only while the key preview is on.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // A lost session clears the screen; a database's refusal is shown in the station's box.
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

    // Rendering (classificacaocronologia.cpp): a road routine run, and the screen drawn after it even when
    // it failed; a render asked for while one runs (a handler the focus change ran) is drawn after it.
    void act(const std::function<void()>& routine);
    void paint(std::optional<station::Screen::Warning>& warning);
    void carryOut(const station::Screen::Requests& requests,
                  const std::array<bool, station::Screen::fieldCount>& wasOpen);
    QWidget* fieldWidget(station::Screen::Field field) const;
    QLabel* markerWidget(station::Screen::Marker marker) const;
    bool rendering_ = false;
    bool renderAgain_ = false;
    // The screen as last drawn: the states only the road sets (open entries, markers, the message's colour
    // and size, the confirmation) are written when they changed since, the texts when they differ from the
    // field's, and the genre box when the road set it again.
    station::Screen drawn_;
    int genreRevision_ = -1;

    // The handlers (handlers.cpp): each reads its input, runs the road and draws the screen.
    void ligaRoteiro();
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
    void DBLkGeneroSelect();
    void DBLkGeneroCloseUp();
    void btnConfirmaClick();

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

    station::Road road_;
};
