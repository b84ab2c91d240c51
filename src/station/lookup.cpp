#include "station/classificacaocronologia.h"

#include "platform/messages.h"
#include "station/registroabatestore.h"
#include "station/telawidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using station::Nullable;

// The slaughter record lookup: finds the animal's record for the screen's slaughter date and the
// session's company, copies it into RegistroAbate, loads what goes with it and moves to the age step, or
// reports that nothing was found.

void TF_ClassificacaoCronologia::BuscaRegistroAbate(const QString& cracha, const QString& tipo,
                                                    qint32 sequencia) {
    try {
        operacaoTela.achouProxSequencia =
            store_->buscaRegistroAbate(dataAbate(), cracha, tipo, sequencia, Parametros.defaultCompany);

        CarregaLegendaIdade();
        if (!operacaoTela.achouProxSequencia) {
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
    encontrado = false;
    operacaoTela.achouProxSequencia = false;
    operacaoTela.leuCracha = false;
    operacaoTela.atalhoAcionado = station::atalho::cracha;
    pnlEdtCracha->setEnabled(true);
    edtCracha->setEnabled(true);
    edtCracha->setFocus();
    edtCracha->selectAll();
    DestacaAtalho();
}

void TF_ClassificacaoCronologia::mostraRegistroEncontrado() {
    TRegistroAbate& r = RegistroAbate;
    encontrado = true;

    store_->copiaRegistro(r);
    // A record without an age class has none yet: 0, which the valid-genre set reads as any class.
    vIdIdadeOld = store_->idIdadeLida();

    CarregaSiglaRastreabilidade(r.idLoteAbate.toNumber());
    TDia dia;
    CarregaDIA(store_->idDiaLido(), dia);
    r.DIA = dia;

    mostraResumoLote(QString::number(BuscaOrdemLote(r.idLoteAbate.toNumber(), r.idRegistroAbate.toNumber())));
    edtSexo->setText(r.sexo.value.text());

    cbRaca->clear();
    cbRaca->addItem(r.raca.descricao.text());
    cbRaca->setCurrentIndex(0);

    CarregaGenerosValidos(vIdIdadeOld, 0);
    // A record without a sex lists the genres of both sexes, as the genre step does.
    store_->abreGeneros(r.idLoteAbate, r.sexo.value.text().trimmed());
    store_->localizaGenero(Nullable(store_->idEspecieLida()));
    mostraListaGeneros();

    pnlEdtIdade->setEnabled(true);
    edtIdade->setEnabled(true);
    setMensagem(QString());

    // An empty list gives no genre: key 0 and an empty description.
    const std::optional<TEspecieGado> genero = store_->generoAtual();
    r.especie.idEspecieGado = genero ? genero->idEspecieGado : Nullable(0);
    r.especie.descricao = Nullable(genero ? genero->descricao.text() : QString());
    setChaveGenero(r.especie.idEspecieGado);

    VerificaDesclassificacao();

    edtIdade->setText(r.idade.codigoFaixa.text());
    edtIdade->setFocus();
    edtIdade->selectAll();

    operacaoTela.leuCracha = true;
    setMensagem(QStringLiteral("Por Favor informe a Idade!"));
    operacaoTela.atalhoAcionado = station::atalho::idade;
    DestacaAtalho();
}

void TF_ClassificacaoCronologia::mostraRegistroNaoEncontrado() {
    const TRegistroAbate& r = RegistroAbate;
    encontrado = false;

    // The record on screen stays as it was: its labels are shown again, with the lot's sequence in place
    // of the order, which is not looked up again.
    mostraResumoLote(r.sequenciaLote.text());

    edtCracha->setText(QStringLiteral("?"));
    edtCracha->selectAll();
    edtSexo->setText(r.sexo.value.text());
    edtIdade->setText(r.idade.codigoFaixa.text());

    store_->fechaGeneros();
    mostraListaGeneros();
    cbRaca->clear();

    setMensagem(Parametros.metodoIdentificaAnimalAbate == Nullable("C")
                    ? QStringLiteral("Crachá Não Encontrado!")
                    : QStringLiteral("Etiqueta Não Encontrada!"));

    operacaoTela.leuCracha = false;
    pnlEdtCracha->setEnabled(true);
    edtCracha->setEnabled(true);
    edtCracha->setFocus();
    edtCracha->selectAll();

    operacaoTela.atalhoAcionado = station::atalho::cracha;
    DestacaAtalho();
}

void TF_ClassificacaoCronologia::mostraResumoLote(const QString& ordemNoLote) {
    const TRegistroAbate& r = RegistroAbate;
    lblDescricaoSeqLote->setText(r.sequenciaLote.text());
    lblDescricaoLote->setText(r.numeroLoteAbate.text());
    lblDescricaoQtd->setText(ordemNoLote + QStringLiteral(" - ") + r.quantidadeCbLote.text());
    lblDescricaoDestino->setText(r.destino.siglaDestinoAbate.text());
    lblDescricaoSeqAbate->setText(r.sequenciaAbate.text());
}

void TF_ClassificacaoCronologia::CarregaGenerosValidos(double idIdade, double idEspecie) {
    store_->carregaGenerosValidos(idIdade, idEspecie);
}

void TF_ClassificacaoCronologia::CarregaSiglaRastreabilidade(double idLoteAbate) {
    store_->carregaSiglaRastreabilidade(idLoteAbate, SiglaRastreabilidade);
}

qint32 TF_ClassificacaoCronologia::BuscaOrdemLote(double idLoteAbate, double idRegistroAbate) {
    return store_->buscaOrdemLote(idLoteAbate, idRegistroAbate);
}

void TF_ClassificacaoCronologia::CarregaDIA(const Nullable& idDia, TDia& dia) {
    store_->carregaDIA(idDia, dia);
}

void TF_ClassificacaoCronologia::LimpaRegistro() {
    TRegistroAbate& r = RegistroAbate;
    r.idRegistroAbate = {};
    r.idOrdemCompraGado = {};
    r.idLoteAbate = {};
    r.numeroLoteAbate = {};
    r.sequenciaLote = {};
    r.quantidadeCbLote = {};
    r.quantidadeCbCrachaLote = {};
    r.sequenciaAbate = {};
    r.numeroCracha = {};
    r.destino.siglaDestinoAbate = {};
    r.destino.idDestinoAbate = {};
    r.DIA.idDIA = {};
    r.sexo.value = {};
    r.idade.idFaixa = {};
    r.idade.codigoFaixa = {};
    r.idade.meses = {};
    r.raca.idRaca = {};
    r.raca.descricao = {};
    r.especie.idEspecieGado = {};
    r.sexo.existeAnomalia = false;
    r.idade.existeAnomalia = false;
    r.raca.existeAnomalia = false;
    setChaveGenero({});
    vIdIdadeOld = 0;
    operacaoTela.achouProxSequencia = false;
    operacaoTela.leuCracha = false;
    if (edtCracha->isVisible() && edtCracha->isEnabled())
        edtCracha->setFocus();
}

void TF_ClassificacaoCronologia::DestacaAtalho() {
    pintaAtalho(pnlAtalhoCracha, false);
    pintaAtalho(pnlAtalhoIdade, false);
    pintaAtalho(pnlAtalhoConfirma, false);
    pintaAtalho(pnlAtalhoGenero, false);
    switch (operacaoTela.atalhoAcionado) {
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
    if (operacaoTela.achouProxSequencia && !edtIdade->text().isEmpty())
        pintaAtalho(pnlAtalhoConfirma, true);
}
