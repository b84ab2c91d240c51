/*
 * Judges an animal's age and destination through null-aware Nullable comparisons, so missing
 * values take part in the verdicts instead of raising errors. The chain walk gets each next
 * destination from the caller's step function and keeps only its own list of visited pairs.
 */
#include "station/desclassificacao.h"

#include <QList>
#include <QPair>

namespace station::desclassificacao {

bool idadeDesclassificadaPeloDIA(const TParametros& parametros, const TRegistroAbate& registro) {
    if (registro.DIA.idDIA.isNull())
        return false;
    if (parametros.modoDesclassificacaoRastreab != Nullable(2))
        return false;
    const TIdade& idade = registro.idade;
    // Only an explicit 0 compares classes by id. A null tolerance goes on to the range test, where
    // both bounds become null and any known month counts as above them.
    if (parametros.utiliza_tolerancia_descl_idade == Nullable(0))
        return idade.idFaixa != registro.DIA.idade.idFaixa || idade.idFaixa.isNull();
    // Months against the class's range widened by the tolerance. A null DIA age is below every bound; a
    // bound with a null side is null, and every month is above it.
    const Nullable& meses = registro.DIA.idade.meses;
    const Nullable& tolerancia = parametros.tolerancia_mes;
    // With a class of 25 to 36 months and a tolerance of 2, 23 and 38 still pass while 22 and 39
    // disqualify.
    return meses < idade.faixaInicial - tolerancia || meses > idade.faixaFinal + tolerancia ||
           idade.idFaixa.isNull();
}

bool janelaCronologiaAplica(const TParametros& parametros, const TDestino& destino) {
    return parametros.ponto_desclass_cronologia == Nullable(QString::fromLatin1(pontoCronologia)) &&
           destino.exigenciaCronologia == Nullable(1) && !destino.motivoDesclassCronologia.isNull();
}

QStringList motivosValidados(const TRegistroAbate& registro) {
    const TDestino& destino = registro.destino;
    if (registro.idLoteAbate.isNull() || destino.siglaDestinoAbate.text().isEmpty())
        return {};
    const QString motivoIdade = QString::fromLatin1(motivoIdadeDIA);
    return {motivoIdade, destino.motivoDesclassCronologia.isNull() ? motivoIdade
                                                                   : destino.motivoDesclassCronologia.text()};
}

bool foraDaJanela(const TDestino& destino, const Nullable& faixaFinal) {
    // A null last month is below any set minimum, so it is outside. A null minimum excludes
    // nothing, but a null maximum puts every known month outside.
    return faixaFinal < destino.mesMinimoCronologia || faixaFinal > destino.mesMaximoCronologia;
}

QString seguirCadeiaMotivo(const QString& motivo, const Nullable& idDestino, const PassoCadeia& proximo) {
    QString atual = motivo;
    Nullable destino = idDestino;
    // The starting pair counts as visited, so a chain A at 1, B at 2, A at 1 stops on B.
    QList<QPair<QString, Nullable>> visitados{{atual, destino}};
    for (int passo = 0; passo < maximoPassosCadeia; ++passo) {
        const std::optional<ProximoDestino> seguinte = proximo(atual, destino);
        if (!seguinte || seguinte->motivo.isEmpty() || seguinte->motivo == atual)
            break;
        // Motive and destination are checked together: the same motive met again at another
        // destination is not a cycle.
        const QPair<QString, Nullable> par{seguinte->motivo, seguinte->idDestinoAbate};
        if (visitados.contains(par))
            break;
        visitados << par;
        atual = seguinte->motivo;
        destino = seguinte->idDestinoAbate;
    }
    return atual;
}

} // namespace station::desclassificacao
