#include "station/classificacaocronologia.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

using station::Nullable;

// What the screen does when it is shown: the slaughter date, the station parameters, the texts of the
// identification method, the age legend, the first step and the reader. The optional loads (parameters,
// legend, reader) swallow their errors: the station then works with what they left, by keyboard if need be.

void TF_ClassificacaoCronologia::FormShow() {
    B_Impressora->hide();
    setDataAbate(road_.serverDate());
    road_.encontrado = false;
    road_.CarregaParametros();
    if (road_.Parametros.metodoIdentificaAnimalAbate.text() == QLatin1String("C")) {
        lblTopoCracha->setText(QStringLiteral("Crachá"));
        pnlAtalhoCracha->setText(QStringLiteral("F4"));
        setMensagem(QStringLiteral("Aguardando leitura do Crachá!"));
    } else {
        lblTopoCracha->setText(QStringLiteral("Etiqueta"));
        pnlAtalhoCracha->setText(QStringLiteral("F4"));
        setMensagem(QStringLiteral("Aguardando leitura da Etiqueta!"));
    }
    CarregaLegendaIdade();
    road_.operacaoTela.atalhoAcionado = station::atalho::reinicio;
    ProcessaAtalho();
    pintaAtalho(pnlAtalhoCracha, true);
    AbrePortaLeitor();
}

void TF_ClassificacaoCronologia::CarregaLegendaIdade() {
    // Every lookup reloads it; the memo is laid out and painted again only when the age table changed.
    const QString texto = road_.ageLegend();
    if (mmLegendaIdade->toPlainText() != texto)
        mmLegendaIdade->setPlainText(texto);
}
