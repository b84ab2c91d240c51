#include "station/classificacaocronologia.h"

#include "platform/messages.h"
#include "station/telawidgets.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace station::tela;

// The step dispatch: every step starts from the identification entry alone, then does its own work.

void TF_ClassificacaoCronologia::PreparaLeituraCracha() {
    pintaAtalho(pnlAtalhoCracha, false);
    pintaAtalho(pnlAtalhoIdade, false);
    pintaAtalho(pnlAtalhoConfirma, false);
    setCor(pnlCracha, cores::faceBotao);
    setCor(edtCracha, cores::faceBotao);
    pnlEdtCracha->setEnabled(true);
    setCor(pnlSexo, cores::faceBotao);
    pnlEdtSexo->setEnabled(false);
    setCor(pnlIdade, cores::faceBotao);
    pnlEdtIdade->setEnabled(false);
    setCor(pnlRaca, cores::faceBotao);
    pnlEdtRaca->setEnabled(false);
    setCor(pnlEdtGenero, cores::faceBotao);
    pnlEdtGenero->setEnabled(false);
    setCorMensagem(Qt::white);
    edtCracha->setFocus();
}

void TF_ClassificacaoCronologia::ProcessaAtalho() {
    PreparaLeituraCracha();
    switch (operacaoTela.atalhoAcionado) {
    case station::atalho::reinicio:
        operacaoTela.atalhoAcionado = station::atalho::cracha;
        LimpaRegistro();
        break;
    default:
        break;
    }
    HabilitaConfirma();
    platform::processMessages();
}

void TF_ClassificacaoCronologia::HabilitaConfirma() {
    bool habilitado = operacaoTela.achouProxSequencia;
    if (Parametros.metodoIdentificaAnimalAbate == station::Nullable("C"))
        habilitado = operacaoTela.achouProxSequencia && operacaoTela.leuCracha;
    btnConfirma->setEnabled(habilitado);
    if (encontrado)
        DestacaAtalho();
}
