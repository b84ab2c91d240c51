// The confirmation: the only step that writes. It takes over what the screen holds for the animal, re-checks
// it, and has the store write the age class, the genre and the anomaly history in one transaction; then the
// screen waits for the next carcass.
#include "station/road.h"

#include "platform/error.h"
#include "platform/logcategories.h"
#include "station/registroabatestore.h"

#include <exception>

namespace station {

using Field = Screen::Field;

namespace {

QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an error without a message");
    }
}

} // namespace

void Road::btnConfirmaClick() {
    try {
        confirmClassification();
    } catch (const platform::CommitOutcomeUnknown& loss) {
        reportLostCommit(loss);
        restartCycle();
    } catch (const platform::ConnectionLost& loss) {
        qCWarning(platform::logStation).noquote()
            << QStringLiteral("classification NOT saved, the connection was lost: ") + classificationForLog();
        reportLostConnection(loss, true);
        restartCycle();
    }
}

void Road::confirmClassification() {
    if (!takeScreenValuesOrRefuse() || !passesChecks())
        return;
    try {
        saveClassification();
    } catch (const platform::ConnectionLost&) {
        throw; // its own box
    } catch (...) {
        // Not saved, and nothing on screen may look as if it could still be; the error itself goes on to the
        // default error display once the screen waits for the next carcass.
        qCWarning(platform::logStation).noquote() << QStringLiteral("classification NOT saved: ") +
                                                         classificationForLog() + QStringLiteral(": ") +
                                                         reasonOf(std::current_exception());
        clearScreenAfterFailure();
        restartCycle();
        throw;
    }
    restartCycle();
}

void Road::saveClassification() {
    try {
        chooseChronologyMotive();
        store_->gravaClassificacao(RegistroAbate, vIdIdadeOld, vMotivoRecurssivo);
    } catch (const FalhaGravacao& falha) {
        qCWarning(platform::logStation).noquote() << QStringLiteral("classification NOT saved: ") +
                                                         classificationForLog() + QStringLiteral(": ") +
                                                         falha.message();
        clearScreenAfterFailure();
        requests_.warning =
            Screen::Warning{QStringLiteral(".:: Advertência ::."),
                            QStringLiteral("Problemas ao salvar dados.") + QChar(13) + falha.message()};
        return;
    }
    qCInfo(platform::logStation).noquote()
        << QStringLiteral("classification saved: ") + classificationForLog();
    clearScreen(waitingForReading());
}

QString Road::classificationForLog() const {
    const TRegistroAbate& r = RegistroAbate;
    QString text =
        QStringLiteral("record %1, %2 %3, class %4, genre %5 (%6)")
            .arg(r.idRegistroAbate.text(),
                 badgeStation() ? QStringLiteral("badge") : QStringLiteral("sequence"),
                 badgeStation() ? r.numeroCracha.text() : r.sequenciaAbate.text(), r.idade.codigoFaixa.text(),
                 r.especie.descricao.text(), r.especie.idEspecieGado.text());
    if (!vMotivoRecurssivo.isEmpty())
        text += QStringLiteral(", chronology motive ") + vMotivoRecurssivo;
    return text;
}

void Road::restartCycle() {
    ProcessaAtalho(atalho::reinicio);
}

bool Road::takeScreenValuesOrRefuse() {
    // The genre list is closed before the first lookup, after a lookup that found nothing and after a
    // save: no identification stands then, and there is no genre to take.
    if (!genresOpen()) {
        refuseIdentification();
        return false;
    }
    takeScreenValues(screen_.age);
    return true;
}

void Road::takeScreenValues(const QString& ageText) {
    TEspecieGado& especie = RegistroAbate.especie;
    const std::optional<TEspecieGado> genero = store_->generoAtual();
    especie.idEspecieGado = genero ? genero->idEspecieGado : Nullable();
    especie.descricao = Nullable(genero ? genero->descricao.text() : QString());
    const auto respostas = store_->holdAnswersAhead();
    store_->askAheadOfConfirmation(ageText.trimmed(), especie.idEspecieGado);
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

void Road::refuseIdentification() {
    setMessageColour(Screen::MessageColour::White);
    showMessage(badgeStation() ? QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!")
                               : QStringLiteral("Informe a Etiqueta para poder CONFIRMAR!"));
    operacaoTela.atalhoAcionado = atalho::cracha;
    DestacaAtalho();
}

bool Road::passesChecks() {
    QString refusal;
    switch (checkConfirmation(screen_.age)) {
    case ConfirmationCheck::Passes:
        return true;
    case ConfirmationCheck::NoIdentification:
        refuseIdentification();
        return false;
    case ConfirmationCheck::NoAge:
        refusal = QStringLiteral("Informe a IDADE para poder CONFIRMAR!");
        break;
    case ConfirmationCheck::AgeNotRegistered:
        refusal = QStringLiteral("Idade não Cadastrada no Sistema!");
        break;
    case ConfirmationCheck::AgeNotForGenre:
        refusal = QStringLiteral("Idade não compatível ao Gênero informado!");
        break;
    }
    setMessageColour(Screen::MessageColour::White);
    showMessage(refusal);
    screen_.setOpen(Field::Age, true);
    focusAndSelect(Field::Age);
    operacaoTela.atalhoAcionado = atalho::idade;
    DestacaAtalho();
    lightMarker(Screen::Marker::Confirmation, false);
    return false;
}

QString Road::waitingForReading() const {
    return badgeStation() ? QStringLiteral("Aguardando Leitura do Crachá!")
                          : QStringLiteral("Aguardando Leitura da Etiqueta");
}

// Nothing was saved, and nothing on screen may look as if it could still be: the code of the carcass goes
// with its record, so that the next confirmation needs a new reading and saves only what the operator sees.
void Road::clearScreenAfterFailure() {
    clearScreen(badgeStation() ? QStringLiteral("Classificação NÃO gravada! Leia o Crachá novamente.")
                               : QStringLiteral("Classificação NÃO gravada! Leia a Etiqueta novamente."));
}

void Road::clearScreen(const QString& finalMessage) {
    LimpaRegistro();
    // The record is gone, and with it its order in the lot.
    showLotSummary(QString());
    const TRegistroAbate& registro = RegistroAbate;
    screen_.sex = registro.sexo.value.text();
    screen_.age = registro.idade.codigoFaixa.text();
    store_->fechaGeneros();
    showGenreList();
    screen_.breed.reset();
    showMessage(finalMessage);
    setIdentification(QStringLiteral("?"));
    requests_.select = Field::Identification;
}

} // namespace station
