// The road's state, its start-up and its step dispatch: which entry is open, which marker is lit, what the
// message line says. The lookup, the age and genre validation, the disqualification rules, the confirmation
// and a session lost each have a file of their own (road*.cpp).
#include "station/road.h"

#include "station/codetext.h"
#include "station/registroabatestore.h"

#include <utility>

namespace station {

namespace {

using Field = Screen::Field;
using Marker = Screen::Marker;

// The size of the message line after a refused genre step; nothing sets it back.
constexpr int refusalMessagePoints = 15;

} // namespace

Road::Road() : store_(std::make_unique<RegistroAbateStore>()) {}

Road::~Road() = default;

Screen::Requests Road::takeRequests() {
    return std::exchange(requests_, {});
}

void Road::setPendingMessages(std::function<void()> processPendingMessages) {
    processPendingMessages_ = std::move(processPendingMessages);
}

void Road::processPendingMessages() {
    if (processPendingMessages_)
        processPendingMessages_();
}

bool Road::badgeStation() const {
    return Parametros.metodoIdentificaAnimalAbate.text() == QLatin1String("C");
}

// ---- Start-up ----

void Road::start() {
    setSlaughterDate(serverDate());
    encontrado = false;
    CarregaParametros();
    screen_.identificationKey = QStringLiteral("F4");
    if (badgeStation()) {
        screen_.identificationCaption = QStringLiteral("Crachá");
        showMessage(QStringLiteral("Aguardando leitura do Crachá!"));
    } else {
        screen_.identificationCaption = QStringLiteral("Etiqueta");
        showMessage(QStringLiteral("Aguardando leitura da Etiqueta!"));
    }
    CarregaLegendaIdade();
    try {
        store_->warmUp();
    } catch (const std::exception&) {
        // Only the first carcass's speed depends on it: its own statements will say what is wrong.
    }
    ProcessaAtalho(atalho::reinicio);
    lightMarker(Marker::Identification, true);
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

void Road::CarregaLegendaIdade() {
    try {
        screen_.legend = store_->ageLegend().join(u'\n');
    } catch (const std::exception&) {
        // The legend is a help for the operator: without it the station goes on, with the legend empty.
        screen_.legend.clear();
    }
}

void Road::setSlaughterDate(const QDate& date) {
    screen_.slaughterDate = date;
}

void Road::AlteraDataAbate(const QString& answer) {
    const QString typed = answer.trimmed();
    if (typed.isEmpty())
        return;
    const auto date = parseDataDigitada(typed, QDate::currentDate());
    setSlaughterDate(date ? *date : serverDate());
}

// ---- The steps ----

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

void Road::PreparaLeituraCracha() {
    lightMarker(Marker::Identification, false);
    lightMarker(Marker::Age, false);
    lightMarker(Marker::Confirmation, false);
    screen_.setOpen(Field::Identification, true);
    for (const Field closed : {Field::Sex, Field::Age, Field::Breed, Field::Genre})
        screen_.setOpen(closed, false);
    setMessageColour(Screen::MessageColour::White);
    requests_.focus = Field::Identification;
}

void Road::ProcessaAtalho(qint32 atalho) {
    operacaoTela.atalhoAcionado = atalho;
    ProcessaAtalho();
}

void Road::ProcessaAtalho() {
    PreparaLeituraCracha();
    switch (operacaoTela.atalhoAcionado) {
    case atalho::reinicio:
        operacaoTela.atalhoAcionado = atalho::cracha;
        LimpaRegistro();
        break;
    case atalho::cracha:
        identificationStep();
        break;
    case atalho::idade:
        ageStepEntered();
        break;
    case atalho::genero:
        genreStepEntered();
        break;
    default:
        break;
    }
    HabilitaConfirma();
    // The confirmation makes its own checks, so it runs whether or not the button is enabled.
    if (operacaoTela.atalhoAcionado == atalho::confirma)
        btnConfirmaClick();
    processPendingMessages();
}

void Road::identificationStep() {
    if (!operacaoTela.achouProxSequencia) {
        setMessageColour(Screen::MessageColour::Red);
        showMessage(QString());
        return;
    }
    const QString metodo = Parametros.metodoIdentificaAnimalAbate.text();
    if (metodo == QLatin1String("C"))
        showMessage(QStringLiteral("Aguardando Leitura do CRACHÁ!"));
    else if (metodo == QLatin1String("E"))
        showMessage(QStringLiteral("Aguardando Leitura da Etiqueta!"));
    else
        return;
    screen_.setOpen(Field::Identification, true);
    focusAndSelect(Field::Identification);
}

void Road::ageStepEntered() {
    switch (ageStep()) {
    case AgeStep::NeedsReading:
        operacaoTela.atalhoAcionado = atalho::cracha;
        setMessageColour(Screen::MessageColour::White);
        showMessage(QStringLiteral("É necessário LER O CRACHÁ antes !"));
        return;
    case AgeStep::AgeLocked:
        setMessageColour(Screen::MessageColour::White);
        showMessage(QStringLiteral("Idade com desclassificação registrada: não pode ser alterada!"));
        return;
    case AgeStep::Opens:
        break;
    }
    screen_.setOpen(Field::Age, true);
    focusAndSelect(Field::Age);
}

void Road::genreStepEntered() {
    auto refuse = [this](const QString& message) {
        operacaoTela.atalhoAcionado = atalho::idade;
        setMessageColour(Screen::MessageColour::White);
        setMessagePoints(refusalMessagePoints);
        showMessage(message);
    };
    switch (genreStep(screen_.age)) {
    case GenreStep::NeedsAge:
        refuse(QStringLiteral("É necessário informar a Idade antes !"));
        return;
    case GenreStep::AgeNotRegistered:
        refuse(QStringLiteral("IDADE informada não cadastrada!!"));
        return;
    case GenreStep::Opens:
        break;
    }
    showMessage(QString());
    screen_.setOpen(Field::Genre, true);
    requests_.focus = Field::Genre;
    // Reloads the genre list on the lot and the sex field, as the step asks, and stands on the record's
    // genre; the box then shows the genre a confirmation would save.
    CarregaGeneros();
    showListGenre();
}

void Road::HabilitaConfirma() {
    screen_.confirmEnabled = confirmEnabled();
    if (encontrado)
        DestacaAtalho();
}

void Road::DestacaAtalho() {
    for (const Marker marker : {Marker::Identification, Marker::Age, Marker::Confirmation, Marker::Genre})
        lightMarker(marker, false);
    switch (operacaoTela.atalhoAcionado) {
    case atalho::reinicio:
    case atalho::cracha:
        lightMarker(Marker::Identification, true);
        break;
    case atalho::idade:
        lightMarker(Marker::Age, true);
        break;
    case atalho::genero:
        lightMarker(Marker::Genre, true);
        break;
    case atalho::confirma:
        lightMarker(Marker::Confirmation, true);
        break;
    default:
        if (screen_.confirmEnabled)
            lightMarker(Marker::Confirmation, true);
        break;
    }
    if (operacaoTela.achouProxSequencia && !screen_.age.isEmpty())
        lightMarker(Marker::Confirmation, true);
}

void Road::afterTypedCode(bool read, qint32 atalho) {
    if (read && atalho == atalho::confirma) {
        HabilitaConfirma();
        return;
    }
    ProcessaAtalho(atalho);
}

// ---- What the operator types ----

void Road::edtCrachaChange(const QString& text) {
    screen_.identification = text;
    operacaoTela.leuCracha = false;
}

void Road::setIdentification(const QString& text) {
    // Written by the road as by the operator: a changed code no longer stands as read.
    if (text != screen_.identification)
        edtCrachaChange(text);
}

void Road::ageTyped(const QString& text) {
    screen_.age = text;
}

void Road::sexTyped(const QString& text) {
    screen_.sex = text;
}

void Road::edtSexoKeyPress(QChar& key) {
    if (key >= u'a' && key <= u'z')
        key = key.toUpper();
    if (key == u'F' || key == u'M') {
        // The field is read-only: the handler writes the letter itself.
        screen_.sex = QString(key);
        key = QChar();
    } else if (key != QChar(u'\b')) {
        key = QChar();
    }
}

void Road::AtualizaSexo() {
    RegistroAbate.sexo.value = Nullable(screen_.sex.trimmed());
}

void Road::focusAndSelect(Screen::Field field) {
    requests_.focus = field;
    requests_.select = field;
}

// ---- The screen's own values ----

void Road::showMessage(const QString& text) {
    screen_.message = text;
}

void Road::setMessageColour(Screen::MessageColour colour) {
    screen_.messageColour = colour;
}

void Road::setMessagePoints(int points) {
    screen_.messagePoints = points;
}

void Road::lightMarker(Screen::Marker marker, bool on) {
    screen_.light(marker, on);
}

void Road::showGenres(const QList<TEspecieGado>& rows) {
    screen_.genres = rows;
    ++screen_.genreRevision;
}

void Road::showGenre(const Nullable& key) {
    screen_.genreKey = key;
    ++screen_.genreRevision;
}

} // namespace station
