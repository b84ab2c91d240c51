#pragma once

#include "forms/singleform.h"
#include "station/lookupbox.h"
#include "station/nullable.h"
#include "station/operacao.h"
#include "station/parametros.h"
#include "station/registroabate.h"
#include "station/siglarastreabilidade.h"

#include <QList>
#include <QString>

class QComboBox;
class QDate;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace platform {
class ComLed;
}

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

protected:
    // The screen's creation does nothing, so the base's wiring of the search menu does not run: its items
    // stay visible and do nothing.
    void FormCreate() override;

private:
    void criaBarraFerramentas();
    void criaResumoLote();
    void criaMensagem();
    void criaIdentificacao();
    void criaSexoIdade();
    void criaRacaGenero();
};
