#include "station/classificacaocronologia.h"

#include "station/desclassificacao.h"
#include "station/registroabatestore.h"

using station::Nullable;
namespace regras = station::desclassificacao;

// The disqualification rules of the record on screen: what its destination asks to validate, the DIA age
// rule, the chronology window and the chronology motive chain. They set RegistroAbate.anomalias and
// vMotivoRecurssivo; the confirmation writes the anomaly history.

void TF_ClassificacaoCronologia::VerificaDesclassificacao() {
    TAnomalia& a = RegistroAbate.anomalias;
    a.desclassificacaoCanaleta.validar = true;
    a.preAbate.validar = true;
    a.DIA.validar = false;
    a.sexo.validar = false;
    a.idade.validar = false;
    a.raca.validar = false;
    a.cronologia.validar = false;
    a.idade.siglaMotivo = QString::fromLatin1(regras::motivoIdadeDIA);

    const TDestino& destino = RegistroAbate.destino;
    if (RegistroAbate.idLoteAbate.isNull() || destino.siglaDestinoAbate.text().isEmpty())
        return;

    // Whether the destination disqualifies under the motive; a destination without a row for it does not.
    const auto desclassifica = [&](const QString& motivo) {
        return store_->desclassifica(destino.siglaDestinoAbate.text(), motivo);
    };
    if (const auto idade = desclassifica(a.idade.siglaMotivo))
        a.idade.validar = *idade;
    // A destination without a chronology motive is asked about the age motive instead.
    const QString motivoCronologia = destino.motivoDesclassCronologia.isNull()
                                         ? QString::fromLatin1(regras::motivoIdadeDIA)
                                         : destino.motivoDesclassCronologia.text();
    if (const auto cronologia = desclassifica(motivoCronologia))
        a.cronologia.validar = *cronologia;
}

void TF_ClassificacaoCronologia::VerificaIdadeDIA() {
    RegistroAbate.anomalias.idade.desclassificado =
        regras::idadeDesclassificadaPeloDIA(Parametros, RegistroAbate);
}

void TF_ClassificacaoCronologia::VerificaJanelaCronologia() {
    TAnomaliaItem& cronologia = RegistroAbate.anomalias.cronologia;
    const TDestino& destino = RegistroAbate.destino;
    if (!regras::janelaCronologiaAplica(Parametros, destino)) {
        cronologia.desclassificado = false;
        return;
    }
    cronologia.siglaMotivo = destino.motivoDesclassCronologia.text();
    cronologia.desclassificado = regras::foraDaJanela(destino, RegistroAbate.idade.faixaFinal);
}

void TF_ClassificacaoCronologia::ValidaMotivoCronologia(const QString& motivo, double idRegistroAbate,
                                                        double idProcedencia) {
    vMotivoRecurssivo = motivo;
    // Without a last month no destination can be said to refuse the animal's age too: the chain ends at
    // its start.
    const Nullable& faixaFinal = RegistroAbate.idade.faixaFinal;
    if (faixaFinal.isNull())
        return;
    const qint32 mesFinal = faixaFinal.toInteger();
    const auto proximo = [&](const QString& motivoAtual, const Nullable& destino) {
        return store_->proximoDestino(motivoAtual, idRegistroAbate, destino, mesFinal);
    };
    vMotivoRecurssivo = regras::seguirCadeiaMotivo(motivo, Nullable(idProcedencia), proximo);
}
