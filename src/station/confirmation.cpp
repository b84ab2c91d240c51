// The confirmation: the only step that writes. It takes over what the screen holds for the animal, re-checks
// it, and has the store write the age class, the genre and the anomaly history in one transaction.
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "station/registroabatestore.h"
#include "station/telawidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using station::Nullable;
namespace atalho = station::atalho;

void TF_ClassificacaoCronologia::btnConfirmaClick() {
    try {
        confirmClassification();
    } catch (const platform::CommitOutcomeUnknown& loss) {
        reportLostCommit(loss);
        reiniciaCiclo();
    } catch (const platform::ConnectionLost& loss) {
        reportLostConnection(loss, true);
        reiniciaCiclo();
    }
}

void TF_ClassificacaoCronologia::confirmClassification() {
    if (!assumeValoresTela() || !confereClassificacao())
        return;
    try {
        gravaClassificacao();
    } catch (const platform::ConnectionLost&) {
        throw; // its own box
    } catch (...) {
        // Not saved, and nothing on screen may look as if it could still be; the error itself goes on to the
        // default error display once the screen waits for the next carcass.
        limpaTelaAposFalha();
        reiniciaCiclo();
        throw;
    }
    reiniciaCiclo();
}

void TF_ClassificacaoCronologia::gravaClassificacao() {
    try {
        road_.saveClassification();
    } catch (const station::FalhaGravacao& falha) {
        limpaTelaAposFalha();
        platform::Dialogs::current().message(this, QStringLiteral(".:: Advertência ::."),
                                             QStringLiteral("Problemas ao salvar dados.") + QChar(13) +
                                                 falha.message(),
                                             platform::MessageIcon::Warning);
        return;
    }
    limpaTela(aguardandoLeitura());
}

void TF_ClassificacaoCronologia::reiniciaCiclo() {
    road_.operacaoTela.atalhoAcionado = atalho::reinicio;
    ProcessaAtalho();
}

bool TF_ClassificacaoCronologia::assumeValoresTela() {
    // The genre list is closed before the first lookup, after a lookup that found nothing and after a
    // save: no identification stands then, and there is no genre to take.
    if (!road_.genresOpen()) {
        recusaIdentificacao();
        return false;
    }
    road_.takeScreenValues(edtIdade->text());
    return true;
}

void TF_ClassificacaoCronologia::recusaIdentificacao() {
    setCorMensagem(Qt::white);
    setMensagem(estacaoCracha() ? QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!")
                                : QStringLiteral("Informe a Etiqueta para poder CONFIRMAR!"));
    road_.operacaoTela.atalhoAcionado = atalho::cracha;
    DestacaAtalho();
}

bool TF_ClassificacaoCronologia::confereClassificacao() {
    QString recusa;
    switch (road_.checkConfirmation(edtIdade->text())) {
    case station::ConfirmationCheck::Passes:
        return true;
    case station::ConfirmationCheck::NoIdentification:
        recusaIdentificacao();
        return false;
    case station::ConfirmationCheck::NoAge:
        recusa = QStringLiteral("Informe a IDADE para poder CONFIRMAR!");
        break;
    case station::ConfirmationCheck::AgeNotRegistered:
        recusa = QStringLiteral("Idade não Cadastrada no Sistema!");
        break;
    case station::ConfirmationCheck::AgeNotForGenre:
        recusa = QStringLiteral("Idade não compatível ao Gênero informado!");
        break;
    }
    setCorMensagem(Qt::white);
    setMensagem(recusa);
    pnlEdtIdade->setEnabled(true);
    edtIdade->setEnabled(true);
    if (edtIdade->isVisible() && edtIdade->isEnabled())
        edtIdade->setFocus();
    edtIdade->selectAll();
    road_.operacaoTela.atalhoAcionado = atalho::idade;
    DestacaAtalho();
    pintaAtalho(pnlAtalhoConfirma, false);
    return false;
}

QString TF_ClassificacaoCronologia::aguardandoLeitura() const {
    return estacaoCracha() ? QStringLiteral("Aguardando Leitura do Crachá!")
                           : QStringLiteral("Aguardando Leitura da Etiqueta");
}

// Nothing was saved, and nothing on screen may look as if it could still be: the code of the carcass goes
// with its record, so that the next confirmation needs a new reading and saves only what the operator sees.
void TF_ClassificacaoCronologia::limpaTelaAposFalha() {
    limpaTela(estacaoCracha() ? QStringLiteral("Classificação NÃO gravada! Leia o Crachá novamente.")
                              : QStringLiteral("Classificação NÃO gravada! Leia a Etiqueta novamente."));
}

void TF_ClassificacaoCronologia::limpaTela(const QString& mensagemFinal) {
    LimpaRegistro();
    // The record is gone, and with it its order in the lot.
    mostraResumoLote(QString());
    const TRegistroAbate& registro = road_.RegistroAbate;
    edtSexo->setText(registro.sexo.value.text());
    edtIdade->setText(registro.idade.codigoFaixa.text());
    road_.closeGenres();
    mostraListaGeneros();
    cbRaca->clear();
    cbRaca->setCurrentText(QString());
    setMensagem(mensagemFinal);
    edtCracha->setText(QStringLiteral("?"));
    edtCracha->selectAll();
}
