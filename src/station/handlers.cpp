// The screen's event handlers: each reads what the operator typed or chose, runs the road's routine and
// draws the screen. Also the start-up, the two prompts reached by key combinations (slaughter date, manual
// barcode) and what a handler's failure shows.
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/typeahead.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace atalho = station::atalho;

namespace {

bool shiftCtrl(Qt::KeyboardModifiers shift) {
    return shift.testFlag(Qt::ShiftModifier) && shift.testFlag(Qt::ControlModifier);
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void TF_ClassificacaoCronologia::ligaRoteiro() {
    onEnter(edtCracha, [this] { edtCrachaEnter(); });
    onExit(edtCracha, [this] { edtCrachaExit(); });
    onKeyDown(edtCracha, [this](int& key, Qt::KeyboardModifiers shift) { edtCrachaKeyDown(key, shift); });
    onEnter(edtSexo, [this] { edtSexoEnter(); });
    onExit(edtSexo, [this] { edtSexoExit(); });
    onKeyPress(edtSexo, [this](QChar& key) { edtSexoKeyPress(key); });
    onEnter(edtIdade, [this] { edtIdadeEnter(); });
    onExit(edtIdade, [this] { edtIdadeExit(); });
    onKeyDown(edtIdade, [this](int& key, Qt::KeyboardModifiers shift) { edtIdadeKeyDown(key, shift); });
    onKeyPress(edtIdade, [this](QChar& key) { edtIdadeKeyPress(key); });
    // What the operator (or anyone but the render) writes into the fields; the road's own writes come back
    // from the render and are its own to judge.
    connect(edtCracha, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!rendering_)
            act([&] { road_.edtCrachaChange(text); });
    });
    connect(edtIdade, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!rendering_)
            act([&] { road_.ageTyped(text); });
    });
    connect(edtSexo, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!rendering_)
            act([&] { road_.sexTyped(text); });
    });
    connect(DBLkGenero, &QComboBox::activated, this, [this] { runGuarded([this] { DBLkGeneroSelect(); }); });
    // The drop-down closes before the box takes the row chosen in it: the close-up runs after that.
    connect(
        DBLkGenero, &station::LookupBox::fechado, this,
        [this] { runGuarded([this] { DBLkGeneroCloseUp(); }); }, Qt::QueuedConnection);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { runGuarded([this] { btnConfirmaClick(); }); });
    ligaLeitor();
}

void TF_ClassificacaoCronologia::FormShow() {
    B_Impressora->hide();
    act([this] { road_.start(); });
    AbrePortaLeitor();
}

void TF_ClassificacaoCronologia::FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (const auto passo = atalho::daTecla(key))
        act([&] { road_.ProcessaAtalho(*passo); });
    else if (key == Qt::Key_D && shiftCtrl(shift))
        AlteraDataAbate();
    else if (key == Qt::Key_B && shiftCtrl(shift))
        CodigoBarrasManual();
}

// The suite's edits select their text when they take the focus, so that what the operator types replaces
// it (the "?" left in the identification field, the class loaded with the record).
void TF_ClassificacaoCronologia::edtCrachaEnter() {
    setKeyPreview(false);
    edtCracha->selectAll();
}

void TF_ClassificacaoCronologia::edtCrachaExit() {
    setKeyPreview(true);
}

// The preview comes back once the code was taken, before the step it goes on to moves the focus: the step's
// field then turns it off again, and the character of an Enter reaches the form (which moves on).
void TF_ClassificacaoCronologia::edtCrachaKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (isEnter(key) || key == Qt::Key_F4) {
        act([this] { road_.ProcessaCodigoDigitado(); });
        setKeyPreview(true);
        act([this] { road_.HabilitaConfirma(); });
    } else if (key == Qt::Key_F6 || key == Qt::Key_F9 || key == Qt::Key_F12) {
        bool leu = false;
        act([&] { leu = road_.ProcessaCodigoDigitado(); });
        setKeyPreview(true);
        act([&] { road_.afterTypedCode(leu, *atalho::daTecla(key)); });
    } else if (key == Qt::Key_D && shiftCtrl(shift)) {
        AlteraDataAbate();
    }
}

void TF_ClassificacaoCronologia::edtSexoEnter() {
    setKeyPreview(false);
    edtSexo->selectAll();
}

void TF_ClassificacaoCronologia::edtSexoExit() {
    act([this] { road_.AtualizaSexo(); });
    setKeyPreview(true);
}

void TF_ClassificacaoCronologia::edtSexoKeyPress(QChar& key) {
    act([&] { road_.edtSexoKeyPress(key); });
}

void TF_ClassificacaoCronologia::edtIdadeEnter() {
    setKeyPreview(false);
    edtIdade->selectAll();
}

void TF_ClassificacaoCronologia::edtIdadeExit() {
    act([this] { road_.edtIdadeExit(); });
    setKeyPreview(true);
}

void TF_ClassificacaoCronologia::edtIdadeKeyDown(int& key, Qt::KeyboardModifiers shift) {
    std::optional<qint32> passo;
    if (isEnter(key) || key == Qt::Key_F6)
        passo = atalho::nenhum;
    else if (key == Qt::Key_F4 || key == Qt::Key_F9)
        passo = atalho::daTecla(key);
    if (passo) {
        act([this] { road_.validateAgeField(); });
        setKeyPreview(true);
        act([&] { road_.ProcessaAtalho(*passo); });
    } else if (key == Qt::Key_D && shiftCtrl(shift)) {
        AlteraDataAbate();
    }
}

void TF_ClassificacaoCronologia::edtIdadeKeyPress(QChar& key) {
    if ((key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z'))
        key = QChar();
}

void TF_ClassificacaoCronologia::AlteraDataAbate() {
    QString resposta;
    if (platform::Dialogs::current().inputQuery(this, QStringLiteral("Alteração Data Abate"),
                                                QStringLiteral("Data Abate:"), resposta))
        act([&] { road_.AlteraDataAbate(resposta); });
}

void TF_ClassificacaoCronologia::CodigoBarrasManual() {
    QString resposta;
    if (!platform::Dialogs::current().inputQuery(this, QStringLiteral("Código de Barras - MANUAL"),
                                                 QStringLiteral("Código de Barras:"), resposta))
        return;
    if (resposta.trimmed().isEmpty())
        return;
    ComDataPacketPacket(resposta);
}

void TF_ClassificacaoCronologia::DBLkGeneroSelect() {
    act([this] { road_.DBLkGeneroSelect(DBLkGenero->chave()); });
}

void TF_ClassificacaoCronologia::DBLkGeneroCloseUp() {
    act([this] { road_.DBLkGeneroCloseUp(DBLkGenero->chave()); });
}

void TF_ClassificacaoCronologia::btnConfirmaClick() {
    act([this] { road_.btnConfirmaClick(); });
}

void TF_ClassificacaoCronologia::BuscaRegistroAbate(const QString& cracha, const QString& tipo,
                                                    qint32 sequencia) {
    act([&] { road_.BuscaRegistroAbate(cracha, tipo, sequencia); });
}

void TF_ClassificacaoCronologia::ValidaIdade() {
    act([this] { road_.validateAgeField(); });
}

void TF_ClassificacaoCronologia::LimpaRegistro() {
    act([this] { road_.LimpaRegistro(); });
}

void TF_ClassificacaoCronologia::HabilitaConfirma() {
    act([this] { road_.HabilitaConfirma(); });
}

void TF_ClassificacaoCronologia::handlerFailed(const std::exception& error) {
    if (const auto* loss = dynamic_cast<const platform::ConnectionLost*>(&error)) {
        act([&] { road_.reportLostConnection(*loss, false); });
        return;
    }
    platform::discardTypedAhead();
    if (const auto* database = dynamic_cast<const platform::DatabaseError*>(&error)) {
        platform::Dialogs::current().message(this, QStringLiteral(".:: Advertência ::."), database->message(),
                                             platform::MessageIcon::Warning);
        return;
    }
    TCF_Single_Form7::handlerFailed(error);
}
