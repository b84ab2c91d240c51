// The readings and the slaughter record lookup: a code from the reader, the manual prompt or the
// identification field is routed as a badge or decoded as a label; the lookup finds the animal's record for
// the slaughter date and the session's company, loads what goes with it and moves to the age step, or
// reports that nothing was found.
#include "station/road.h"

#include "platform/error.h"
#include "station/codetext.h"
#include "station/labelcode.h"
#include "station/registroabatestore.h"

namespace station {

using Field = Screen::Field;

// ---- Readings ----

void Road::ProcessaLeitura(const QString& codigo) {
    showMessage(QString());
    const QString aparado = trimCode(codigo);
    try {
        readOnSession([&] {
            if (badgeStation())
                ProcessaCracha(aparado);
            else
                // A label keeps the blanks its fixed layout allows before the sequence, which would otherwise
                // shift the date parts; only the control characters around it go (a CR LF reader leaves the
                // LF at the start of the next packet).
                ProcessaEtiqueta(aparado.isEmpty() ? aparado : stripControlCharacters(codigo));
        });
    } catch (const platform::ConnectionLost& loss) {
        reportLostConnection(loss, false);
    }
    // Keys typed while the code was looked up were meant for its carcass (its age, Enter, F12): they reach
    // the age field of a record found, and nothing when none was.
    if (!encontrado)
        requests_.dropTypedAhead = true;
    HabilitaConfirma();
}

void Road::ProcessaCracha(const QString& numero) {
    operacaoTela.leuCracha = false;
    setIdentification(numero);
    BuscaRegistroAbate(numero, QStringLiteral("C"), 0);
    if (encontrado)
        HabilitaConfirma();
}

void Road::ProcessaEtiqueta(const QString& codigo) {
    setIdentification(codigo);
    if (trimCode(codigo).isEmpty())
        return;
    const auto etiqueta = leEtiqueta(codigo);
    if (!etiqueta) {
        showMessage(QStringLiteral("Etiqueta não encontrada!"));
        return;
    }
    // The label's own date only vouches for the label: the record is looked up under the screen's date.
    BuscaRegistroAbate(QString(), QStringLiteral("E"), etiqueta->sequencia);
}

bool Road::ProcessaCodigoDigitado() {
    const QString codigo = screen_.identification.trimmed();
    if (codigo.isEmpty() || codigo == QLatin1String("?"))
        return false;
    if (operacaoTela.atalhoAcionado != atalho::cracha) {
        // A code typed since the last reading is not read outside the identification step; the operator
        // is told how to get there rather than left wondering.
        if (!operacaoTela.leuCracha)
            showMessage(QStringLiteral("Código digitado não lido: tecle F4 para voltar à Identificação!"));
        return false;
    }
    ProcessaLeitura(screen_.identification);
    if (!operacaoTela.leuCracha) {
        PreparaLeituraCracha();
        operacaoTela.atalhoAcionado = atalho::cracha;
        DestacaAtalho();
    }
    return true;
}

void Road::readingTooLong() {
    showMessage(badgeStation() ? QStringLiteral("Leitura inválida do Crachá!")
                               : QStringLiteral("Leitura inválida da Etiqueta!"));
}

// ---- The lookup ----

void Road::BuscaRegistroAbate(const QString& cracha, const QString& tipo, qint32 sequencia) {
    try {
        settleAgeValidation();
        const auto respostas = store_->holdAnswersAhead();
        operacaoTela.achouProxSequencia = store_->buscaRegistroAbate(screen_.slaughterDate, cracha, tipo,
                                                                     sequencia, Parametros.defaultCompany);
        CarregaLegendaIdade();
        if (!operacaoTela.achouProxSequencia) {
            // Keys typed meanwhile wait for the reading to drop them.
            showRecordNotFound();
            return;
        }
        loadFoundRecord();
    } catch (...) {
        abandonLookup();
        throw;
    }
    processPendingMessages();
}

void Road::loadFoundRecord() {
    TRegistroAbate& r = RegistroAbate;
    encontrado = true;
    store_->copiaRegistro(r);
    store_->askAheadOfRecord(r);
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

    showLotSummary(QString::number(ordem));
    screen_.sex = r.sexo.value.text();
    screen_.breed = r.raca.descricao.text();
    showGenreList();
    showGenre(r.especie.idEspecieGado);
    screen_.setOpen(Field::Age, true);
    screen_.age = r.idade.codigoFaixa.text();
    focusAndSelect(Field::Age);
    showMessage(QStringLiteral("Por Favor informe a Idade!"));
    DestacaAtalho();
}

void Road::showRecordNotFound() {
    const TRegistroAbate& r = RegistroAbate;
    // The record on screen stays as it was: its labels are shown again, with the lot's sequence in place
    // of the order, which is not looked up again.
    showLotSummary(r.sequenciaLote.text());
    setIdentification(QStringLiteral("?"));
    requests_.select = Field::Identification;
    screen_.sex = r.sexo.value.text();
    screen_.age = r.idade.codigoFaixa.text();
    store_->fechaGeneros();
    showGenreList();
    screen_.breed.reset();
    showMessage(badgeStation() ? QStringLiteral("Crachá Não Encontrado!")
                               : QStringLiteral("Etiqueta Não Encontrada!"));
    // Nothing found: back to the identification step, as after a lookup that failed.
    abandonLookup();
}

// A lookup that failed or found nothing leaves no record that could be confirmed, half loaded or from
// before: the identification step, and the error goes on to the handler that started the reading.
void Road::abandonLookup() {
    encontrado = false;
    operacaoTela.achouProxSequencia = false;
    operacaoTela.leuCracha = false;
    operacaoTela.atalhoAcionado = atalho::cracha;
    screen_.setOpen(Field::Identification, true);
    focusAndSelect(Field::Identification);
    DestacaAtalho();
}

void Road::showLotSummary(const QString& orderInLot) {
    const TRegistroAbate& r = RegistroAbate;
    screen_.lotSequence = r.sequenciaLote.text();
    screen_.lotNumber = r.numeroLoteAbate.text();
    screen_.lotQuantity = orderInLot + QStringLiteral(" - ") + r.quantidadeCbLote.text();
    screen_.destination = r.destino.siglaDestinoAbate.text();
    screen_.slaughterSequence = r.sequenciaAbate.text();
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
    settleAgeValidation();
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
    showGenre({});
    requests_.focus = Field::Identification;
}

} // namespace station
