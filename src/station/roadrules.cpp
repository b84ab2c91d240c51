// The disqualification rules the road applies: what the record's destination validates, the DIA age rule,
// the destination's chronology window and the chronology motive chain.
#include "station/road.h"

#include "station/desclassificacao.h"
#include "station/registroabatestore.h"

namespace station {

namespace rules = desclassificacao;

void Road::VerificaDesclassificacao() {
    TAnomalia& a = RegistroAbate.anomalias;
    a.desclassificacaoCanaleta.validar = true;
    a.preAbate.validar = true;
    a.DIA.validar = false;
    a.sexo.validar = false;
    a.idade.validar = false;
    a.raca.validar = false;
    a.cronologia.validar = false;
    a.idade.siglaMotivo = QString::fromLatin1(rules::motivoIdadeDIA);

    const QStringList motivos = rules::motivosValidados(RegistroAbate);
    if (motivos.isEmpty())
        return;
    // Whether the destination disqualifies under the motive; a destination without a row for it does not.
    const auto desclassifica = [&](const QString& motivo) {
        return store_->desclassifica(RegistroAbate.destino.siglaDestinoAbate.text(), motivo);
    };
    if (const auto idade = desclassifica(motivos.front()))
        a.idade.validar = *idade;
    if (const auto cronologia = desclassifica(motivos.back()))
        a.cronologia.validar = *cronologia;
}

void Road::VerificaIdadeDIA() {
    RegistroAbate.anomalias.idade.desclassificado =
        rules::idadeDesclassificadaPeloDIA(Parametros, RegistroAbate);
}

void Road::VerificaJanelaCronologia() {
    TAnomaliaItem& cronologia = RegistroAbate.anomalias.cronologia;
    const TDestino& destino = RegistroAbate.destino;
    if (!rules::janelaCronologiaAplica(Parametros, destino)) {
        cronologia.desclassificado = false;
        return;
    }
    cronologia.siglaMotivo = destino.motivoDesclassCronologia.text();
    cronologia.desclassificado = rules::foraDaJanela(destino, RegistroAbate.idade.faixaFinal);
}

void Road::ValidaMotivoCronologia(const QString& motivo, double idRegistroAbate, double idProcedencia) {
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
    vMotivoRecurssivo = rules::seguirCadeiaMotivo(motivo, Nullable(idProcedencia), proximo);
}

void Road::chooseChronologyMotive() {
    vMotivoRecurssivo.clear();
    const TDestino& destino = RegistroAbate.destino;
    if (RegistroAbate.anomalias.cronologia.desclassificado)
        ValidaMotivoCronologia(destino.motivoDesclassCronologia.toText(),
                               RegistroAbate.idRegistroAbate.toNumber(), destino.idDestinoAbate.toNumber());
    if (vMotivoRecurssivo.isEmpty())
        vMotivoRecurssivo = RegistroAbate.anomalias.cronologia.siglaMotivo;
}

} // namespace station
