#include "station/classificacaocronologia.h"

#include "station/registroabatestore.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

using station::Nullable;

// What the screen does when it is shown: the slaughter date, the station parameters, the texts of the
// identification method, the age legend, the first step and the reader. The optional loads (parameters,
// legend, reader) swallow their errors: the station then works with what they left, by keyboard if need be.

void TF_ClassificacaoCronologia::FormShow() {
    B_Impressora->hide();
    setDataAbate(store_->dataServidor());
    encontrado = false;
    CarregaParametros();
    if (Parametros.metodoIdentificaAnimalAbate.text() == QLatin1String("C")) {
        lblTopoCracha->setText(QStringLiteral("Crachá"));
        pnlAtalhoCracha->setText(QStringLiteral("F4"));
        setMensagem(QStringLiteral("Aguardando leitura do Crachá!"));
    } else {
        lblTopoCracha->setText(QStringLiteral("Etiqueta"));
        pnlAtalhoCracha->setText(QStringLiteral("F4"));
        setMensagem(QStringLiteral("Aguardando leitura da Etiqueta!"));
    }
    CarregaLegendaIdade();
    operacaoTela.atalhoAcionado = station::atalho::reinicio;
    ProcessaAtalho();
    pintaAtalho(pnlAtalhoCracha, true);
    AbrePortaLeitor();
}

void TF_ClassificacaoCronologia::CarregaParametros() {
    store_->iniciaParametros(Parametros);
    try {
        store_->carregaParametros(Parametros);
    } catch (const std::exception&) {
        // The station works without its parameters: label texts, no DIA age rule, no chronology window.
    }
}

void TF_ClassificacaoCronologia::CarregaLegendaIdade() {
    QStringList linhas;
    try {
        linhas = store_->legendaIdade();
    } catch (const std::exception&) {
        // The legend is a help for the operator: without it the station goes on, with the legend empty.
    }
    // Every lookup reloads it; the memo is laid out and painted again only when the age table changed.
    const QString texto = linhas.join(u'\n');
    if (mmLegendaIdade->toPlainText() != texto)
        mmLegendaIdade->setPlainText(texto);
}
