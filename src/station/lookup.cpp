#include "station/classificacaocronologia.h"

#include "platform/messages.h"
#include "station/telawidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using station::Nullable;

// The slaughter record lookup on screen: the road finds the animal's record for the screen's slaughter date
// and the session's company and loads what goes with it; the screen then shows it and moves to the age step,
// or reports that nothing was found.

void TF_ClassificacaoCronologia::BuscaRegistroAbate(const QString& cracha, const QString& tipo,
                                                    qint32 sequencia) {
    try {
        road_.BuscaRegistroAbate(dataAbate(), cracha, tipo, sequencia);

        CarregaLegendaIdade();
        if (!road_.operacaoTela.achouProxSequencia) {
            // Keys typed meanwhile wait for the reading to drop them.
            mostraRegistroNaoEncontrado();
            return;
        }
        mostraRegistroEncontrado();
    } catch (...) {
        abandonaBusca();
        throw;
    }
    platform::processMessages();
}

// A lookup that failed leaves no record that could be confirmed, half loaded or from before: the screen
// goes back to the identification step, and the error goes on to the handler that started the reading.
void TF_ClassificacaoCronologia::abandonaBusca() {
    road_.abandonLookup();
    pnlEdtCracha->setEnabled(true);
    edtCracha->setEnabled(true);
    edtCracha->setFocus();
    edtCracha->selectAll();
    DestacaAtalho();
}

void TF_ClassificacaoCronologia::mostraRegistroEncontrado() {
    const qint32 ordemNoLote = road_.loadFoundRecord();
    const TRegistroAbate& r = road_.RegistroAbate;

    mostraResumoLote(QString::number(ordemNoLote));
    edtSexo->setText(r.sexo.value.text());
    cbRaca->clear();
    cbRaca->addItem(r.raca.descricao.text());
    cbRaca->setCurrentIndex(0);
    mostraListaGeneros();
    setChaveGenero(r.especie.idEspecieGado);

    pnlEdtIdade->setEnabled(true);
    edtIdade->setEnabled(true);
    edtIdade->setText(r.idade.codigoFaixa.text());
    edtIdade->setFocus();
    edtIdade->selectAll();

    setMensagem(QStringLiteral("Por Favor informe a Idade!"));
    DestacaAtalho();
}

void TF_ClassificacaoCronologia::mostraRegistroNaoEncontrado() {
    const TRegistroAbate& r = road_.RegistroAbate;

    // The record on screen stays as it was: its labels are shown again, with the lot's sequence in place
    // of the order, which is not looked up again.
    mostraResumoLote(r.sequenciaLote.text());

    edtCracha->setText(QStringLiteral("?"));
    edtCracha->selectAll();
    edtSexo->setText(r.sexo.value.text());
    edtIdade->setText(r.idade.codigoFaixa.text());

    road_.closeGenres();
    mostraListaGeneros();
    cbRaca->clear();

    setMensagem(road_.Parametros.metodoIdentificaAnimalAbate == Nullable("C")
                    ? QStringLiteral("Crachá Não Encontrado!")
                    : QStringLiteral("Etiqueta Não Encontrada!"));
    // Nothing found: back to the identification step, as after a lookup that failed.
    abandonaBusca();
}

void TF_ClassificacaoCronologia::mostraResumoLote(const QString& ordemNoLote) {
    const TRegistroAbate& r = road_.RegistroAbate;
    lblDescricaoSeqLote->setText(r.sequenciaLote.text());
    lblDescricaoLote->setText(r.numeroLoteAbate.text());
    lblDescricaoQtd->setText(ordemNoLote + QStringLiteral(" - ") + r.quantidadeCbLote.text());
    lblDescricaoDestino->setText(r.destino.siglaDestinoAbate.text());
    lblDescricaoSeqAbate->setText(r.sequenciaAbate.text());
}

void TF_ClassificacaoCronologia::LimpaRegistro() {
    road_.LimpaRegistro();
    setChaveGenero({});
    if (edtCracha->isVisible() && edtCracha->isEnabled())
        edtCracha->setFocus();
}

void TF_ClassificacaoCronologia::DestacaAtalho() {
    pintaAtalho(pnlAtalhoCracha, false);
    pintaAtalho(pnlAtalhoIdade, false);
    pintaAtalho(pnlAtalhoConfirma, false);
    pintaAtalho(pnlAtalhoGenero, false);
    switch (road_.operacaoTela.atalhoAcionado) {
    case station::atalho::reinicio:
    case station::atalho::cracha:
        pintaAtalho(pnlAtalhoCracha, true);
        break;
    case station::atalho::idade:
        pintaAtalho(pnlAtalhoIdade, true);
        break;
    case station::atalho::genero:
        pintaAtalho(pnlAtalhoGenero, true);
        break;
    case station::atalho::confirma:
        pintaAtalho(pnlAtalhoConfirma, true);
        break;
    default:
        if (btnConfirma->isEnabled())
            pintaAtalho(pnlAtalhoConfirma, true);
        break;
    }
    if (road_.operacaoTela.achouProxSequencia && !edtIdade->text().isEmpty())
        pintaAtalho(pnlAtalhoConfirma, true);
}
