#include "station/road.h"

#include "station/desclassificacao.h"
#include "station/registroabatestore.h"

namespace station {

namespace regras = desclassificacao;

Road::Road() : store_(std::make_unique<RegistroAbateStore>()) {}

Road::~Road() = default;

bool Road::badgeStation() const {
    return Parametros.metodoIdentificaAnimalAbate.text() == QLatin1String("C");
}

bool Road::confirmEnabled() const {
    if (badgeStation())
        return operacaoTela.achouProxSequencia && operacaoTela.leuCracha;
    return operacaoTela.achouProxSequencia;
}

AgeStep Road::ageStep() const {
    if (badgeStation() && !operacaoTela.leuCracha && encontrado)
        return AgeStep::NeedsReading;
    const TRegistroAbate& registro = RegistroAbate;
    const bool opens = !registro.idade.existeAnomalia ||
                       registro.numeroBrinco == Nullable(SiglaRastreabilidade.SB_EX) ||
                       (registro.numeroBrinco == Nullable(SiglaRastreabilidade.SB) && encontrado);
    return opens ? AgeStep::Opens : AgeStep::AgeLocked;
}

GenreStep Road::genreStep(const QString& ageText) {
    if (ageText.trimmed().isEmpty())
        return GenreStep::NeedsAge;
    return ExisteIdade(ageText) ? GenreStep::Opens : GenreStep::AgeNotRegistered;
}

QDate Road::serverDate() {
    return store_->dataServidor();
}

void Road::CarregaParametros() {
    store_->iniciaParametros(Parametros);
    try {
        store_->carregaParametros(Parametros);
    } catch (const std::exception&) {
        // The station works without its parameters: label texts, no DIA age rule, no chronology window.
    }
}

QString Road::ageLegend() {
    try {
        return store_->ageLegend().join(u'\n');
    } catch (const std::exception&) {
        // The legend is a help for the operator: without it the station goes on, with the legend empty.
        return {};
    }
}

void Road::BuscaRegistroAbate(const QDate& dataAbate, const QString& cracha, const QString& tipo,
                              qint32 sequencia) {
    operacaoTela.achouProxSequencia =
        store_->buscaRegistroAbate(dataAbate, cracha, tipo, sequencia, Parametros.defaultCompany);
}

qint32 Road::loadFoundRecord() {
    TRegistroAbate& r = RegistroAbate;
    encontrado = true;
    store_->copiaRegistro(r);
    // A record without an age class has none yet: 0, which the valid-genre set reads as any class.
    vIdIdadeOld = store_->idIdadeLida();
    CarregaSiglaRastreabilidade(r.idLoteAbate.toNumber());
    TDia dia;
    CarregaDIA(store_->idDiaLido(), dia);
    r.DIA = dia;
    const qint32 ordem = BuscaOrdemLote(r.idLoteAbate.toNumber(), r.idRegistroAbate.toNumber());

    CarregaGenerosValidos(vIdIdadeOld, 0);
    // A record without a sex lists the genres of both sexes, as the genre step does.
    store_->abreGeneros(r.idLoteAbate, r.sexo.value.text().trimmed());
    store_->localizaGenero(Nullable(store_->idEspecieLida()));
    // An empty list gives no genre: key 0 and an empty description.
    const std::optional<TEspecieGado> genero = store_->generoAtual();
    r.especie.idEspecieGado = genero ? genero->idEspecieGado : Nullable(0);
    r.especie.descricao = Nullable(genero ? genero->descricao.text() : QString());

    VerificaDesclassificacao();
    operacaoTela.leuCracha = true;
    operacaoTela.atalhoAcionado = atalho::idade;
    return ordem;
}

void Road::abandonLookup() {
    encontrado = false;
    operacaoTela.achouProxSequencia = false;
    operacaoTela.leuCracha = false;
    operacaoTela.atalhoAcionado = atalho::cracha;
}

void Road::CarregaGenerosValidos(double idIdade, double idEspecie) {
    store_->carregaGenerosValidos(idIdade, idEspecie);
}

void Road::CarregaSiglaRastreabilidade(double idLoteAbate) {
    store_->carregaSiglaRastreabilidade(idLoteAbate, SiglaRastreabilidade);
}

qint32 Road::BuscaOrdemLote(double idLoteAbate, double idRegistroAbate) {
    return store_->buscaOrdemLote(idLoteAbate, idRegistroAbate);
}

void Road::CarregaDIA(const Nullable& idDia, TDia& dia) {
    store_->carregaDIA(idDia, dia);
}

void Road::LimpaRegistro() {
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
    vIdIdadeOld = 0;
    operacaoTela.achouProxSequencia = false;
    operacaoTela.leuCracha = false;
}

void Road::ValidaIdade(const QString& codigo) {
    TIdade& idade = RegistroAbate.idade;
    idade.codigoFaixa = codigo.isEmpty() ? Nullable() : Nullable(codigo);
    const bool achou = store_->buscaIdade(idade.codigoFaixa, idade);
    store_->keepOnlyValidGenresOf(achou ? idade.idFaixa : Nullable());
    VerificaIdadeDIA();
    VerificaJanelaCronologia();
}

void Road::CarregaGeneros(const QString& sexo) {
    // Without a record on screen there is no lot: the list is then empty rather than an error.
    store_->abreGeneros(RegistroAbate.idLoteAbate, sexo);
    TEspecieGado& especie = RegistroAbate.especie;
    bool inteiro = false;
    const int chave = especie.idEspecieGado.text().trimmed().toInt(&inteiro);
    if (inteiro && chave > 0) {
        if (store_->localizaGenero(especie.idEspecieGado))
            especie = *store_->generoAtual();
        else
            especie.idEspecieGado = Nullable();
    }
}

QList<TEspecieGado> Road::genres() {
    return store_->generos();
}

std::optional<TEspecieGado> Road::currentGenre() const {
    return store_->generoAtual();
}

bool Road::locateGenre(const Nullable& idEspecieGado) {
    return store_->localizaGenero(idEspecieGado);
}

bool Road::genresOpen() const {
    return store_->generosAbertos();
}

void Road::closeGenres() {
    store_->fechaGeneros();
}

bool Road::ExisteIdade(const QString& codigo) {
    return store_->existeIdade(codigo);
}

bool Road::IdadeCompativelGenero() {
    const Nullable& especie = RegistroAbate.especie.idEspecieGado;
    // No genre (an empty list) is compatible with nothing: the check's query reads species 0 as "any".
    if (especie.isNull() || especie.toNumber() <= 0)
        return false;
    const Nullable& idFaixa = RegistroAbate.idade.idFaixa;
    return store_->idadeCompativelGenero(idFaixa.isNull() ? 0.0 : idFaixa.toNumber(), especie.toNumber());
}

void Road::VerificaDesclassificacao() {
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

void Road::VerificaIdadeDIA() {
    RegistroAbate.anomalias.idade.desclassificado =
        regras::idadeDesclassificadaPeloDIA(Parametros, RegistroAbate);
}

void Road::VerificaJanelaCronologia() {
    TAnomaliaItem& cronologia = RegistroAbate.anomalias.cronologia;
    const TDestino& destino = RegistroAbate.destino;
    if (!regras::janelaCronologiaAplica(Parametros, destino)) {
        cronologia.desclassificado = false;
        return;
    }
    cronologia.siglaMotivo = destino.motivoDesclassCronologia.text();
    cronologia.desclassificado = regras::foraDaJanela(destino, RegistroAbate.idade.faixaFinal);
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
    vMotivoRecurssivo = regras::seguirCadeiaMotivo(motivo, Nullable(idProcedencia), proximo);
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

void Road::takeScreenValues(const QString& ageText) {
    TEspecieGado& especie = RegistroAbate.especie;
    const std::optional<TEspecieGado> genero = store_->generoAtual();
    especie.idEspecieGado = genero ? genero->idEspecieGado : Nullable();
    especie.descricao = Nullable(genero ? genero->descricao.text() : QString());
    TDia dia;
    CarregaDIA(store_->idDiaLido(), dia);
    RegistroAbate.DIA = dia;
    ValidaIdade(ageText.trimmed());
    ageFitsGenre_ = IdadeCompativelGenero();
}

ConfirmationCheck Road::checkConfirmation(const QString& ageText) const {
    const QString cracha = RegistroAbate.numeroCracha.text();
    if (!operacaoTela.leuCracha ||
        (!RegistroAbate.numeroCracha.isNull() && (cracha == QLatin1String("?") || cracha.isEmpty())))
        return ConfirmationCheck::NoIdentification;
    if (RegistroAbate.idade.idFaixa.isNull())
        return ageText.trimmed().isEmpty() ? ConfirmationCheck::NoAge : ConfirmationCheck::AgeNotRegistered;
    return ageFitsGenre_ ? ConfirmationCheck::Passes : ConfirmationCheck::AgeNotForGenre;
}

void Road::saveClassification() {
    chooseChronologyMotive();
    store_->gravaClassificacao(RegistroAbate, vIdIdadeOld, vMotivoRecurssivo);
}

bool Road::lastSaveRecorded() {
    return store_->lastSaveRecorded();
}

} // namespace station
