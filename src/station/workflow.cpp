// The operator's road through the screen: the step dispatcher and its shortcut keys, the entries it opens
// and closes, the character filters of the sex and age fields and the two prompts reached by key
// combinations (slaughter date, manual barcode).
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "station/codetext.h"
#include "station/telawidgets.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using station::Nullable;
namespace atalho = station::atalho;
namespace cores = station::tela::cores;

namespace {

// Both modifiers must be down; others held with them, such as Alt, do not spoil the match.
bool shiftCtrl(Qt::KeyboardModifiers shift) {
    return shift.testFlag(Qt::ShiftModifier) && shift.testFlag(Qt::ControlModifier);
}

// Qt gives the main key and the keypad key different codes, and the entry fields accept either.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The size of the message line after a refused genre step; nothing sets it back.
constexpr int tamanhoMensagemRecusa = 15;

} // namespace

bool TF_ClassificacaoCronologia::estacaoCracha() const {
    return road_.badgeStation();
}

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
    ligaLeitor();
    ligaGeneros();
    connect(btnConfirma, &QPushButton::clicked, this, [this] { runGuarded([this] { btnConfirmaClick(); }); });
}

// Base state from which ProcessaAtalho starts each step: the identification entry is open and the
// sex, age, breed and genre panels are closed. A step then opens its own entry on top, so a step
// that refuses and returns early leaves the screen as set here, with the focus in edtCracha.
void TF_ClassificacaoCronologia::PreparaLeituraCracha() {
    pintaAtalho(pnlAtalhoCracha, false);
    pintaAtalho(pnlAtalhoIdade, false);
    pintaAtalho(pnlAtalhoConfirma, false);

    station::tela::setCor(pnlCracha, cores::faceBotao);
    station::tela::setCor(edtCracha, cores::faceBotao);
    pnlEdtCracha->setEnabled(true);
    station::tela::setCor(pnlSexo, cores::faceBotao);
    pnlEdtSexo->setEnabled(false);
    station::tela::setCor(pnlIdade, cores::faceBotao);
    pnlEdtIdade->setEnabled(false);
    station::tela::setCor(pnlRaca, cores::faceBotao);
    pnlEdtRaca->setEnabled(false);
    station::tela::setCor(pnlEdtGenero, cores::faceBotao);
    pnlEdtGenero->setEnabled(false);

    setCorMensagem(Qt::white);
    edtCracha->setFocus();
}

// Runs the step held in atalhoAcionado, which the caller sets beforehand. A step may rewrite that
// value: a refused genre step leaves it at idade, a refused reading at cracha. The values nenhum
// and confirma fall to the default branch, so they get the base state and a fresh look at the
// button, and confirma then goes on to btnConfirmaClick.
void TF_ClassificacaoCronologia::ProcessaAtalho() {
    PreparaLeituraCracha();
    switch (road_.operacaoTela.atalhoAcionado) {
    case atalho::reinicio:
        // The switch is not entered again in this call, so a restart clears the record here
        // without running passoIdentificacao.
        road_.operacaoTela.atalhoAcionado = atalho::cracha;
        LimpaRegistro();
        break;
    case atalho::cracha:
        passoIdentificacao();
        break;
    case atalho::idade:
        passoIdade();
        break;
    case atalho::genero:
        passoGenero();
        break;
    default:
        break;
    }
    HabilitaConfirma();
    // The confirmation makes its own checks, so it runs whether or not the button is enabled.
    if (road_.operacaoTela.atalhoAcionado == atalho::confirma)
        btnConfirmaClick();
    platform::processMessages();
}

// Without a next sequence the message line turns red and empty. Otherwise the identification
// method picks the prompt, C for the badge and E for the label; another value leaves the message
// as it was.
void TF_ClassificacaoCronologia::passoIdentificacao() {
    if (!road_.operacaoTela.achouProxSequencia) {
        setCorMensagem(Qt::red);
        setMensagem(QString());
        return;
    }
    const QString metodo = road_.Parametros.metodoIdentificaAnimalAbate.text();
    if (metodo == QLatin1String("C"))
        setMensagem(QStringLiteral("Aguardando Leitura do CRACHÁ!"));
    else if (metodo == QLatin1String("E"))
        setMensagem(QStringLiteral("Aguardando Leitura da Etiqueta!"));
    else
        return;
    pnlEdtCracha->setEnabled(true);
    edtCracha->setEnabled(true);
    edtCracha->setFocus();
    // Needed although edtCrachaEnter selects too: PreparaLeituraCracha has already given this
    // field the focus, and setFocus on a focused field brings no new enter event.
    edtCracha->selectAll();
}

// The two refusals differ in what they leave behind: a missing reading sends the shortcut back to
// cracha, a locked age keeps idade.
void TF_ClassificacaoCronologia::passoIdade() {
    switch (road_.ageStep()) {
    case station::AgeStep::NeedsReading:
        road_.operacaoTela.atalhoAcionado = atalho::cracha;
        setCorMensagem(Qt::white);
        setMensagem(QStringLiteral("É necessário LER O CRACHÁ antes !"));
        return;
    case station::AgeStep::AgeLocked:
        setCorMensagem(Qt::white);
        setMensagem(QStringLiteral("Idade com desclassificação registrada: não pode ser alterada!"));
        return;
    case station::AgeStep::Opens:
        break;
    }
    // Panel and field are enabled before the focus call, because Qt gives no focus to a disabled
    // widget.
    pnlEdtIdade->setEnabled(true);
    edtIdade->setEnabled(true);
    edtIdade->setFocus();
    edtIdade->selectAll();
}

// Judges the age as it stands in the field, not a stored one. A refusal sets the shortcut back to
// idade but does not open the age entry itself.
void TF_ClassificacaoCronologia::passoGenero() {
    auto recusa = [this](const QString& mensagem) {
        road_.operacaoTela.atalhoAcionado = atalho::idade;
        setCorMensagem(Qt::white);
        setTamanhoMensagem(tamanhoMensagemRecusa);
        setMensagem(mensagem);
    };
    switch (road_.genreStep(edtIdade->text())) {
    case station::GenreStep::NeedsAge:
        recusa(QStringLiteral("É necessário informar a Idade antes !"));
        return;
    case station::GenreStep::AgeNotRegistered:
        recusa(QStringLiteral("IDADE informada não cadastrada!!"));
        return;
    case station::GenreStep::Opens:
        break;
    }
    setMensagem(QString());
    pnlEdtGenero->setEnabled(true);
    DBLkGenero->setEnabled(true);
    DBLkGenero->setFocus();
    // Reloads the genre list on the lot and the sex field, as the step asks, and stands on the record's
    // genre; the box then shows the genre a confirmation would save.
    CarregaGeneros();
    mostraGeneroDaLista();
}

// Must follow whatever may change the record or the step. ProcessaAtalho calls it after each step;
// Enter and F4 in the identification field call it themselves, as they do not pass through there.
void TF_ClassificacaoCronologia::HabilitaConfirma() {
    btnConfirma->setEnabled(road_.confirmEnabled());
    if (road_.encontrado)
        DestacaAtalho();
}

// edtSexoKeyPress changes the field alone; the letter reaches the record here, when edtSexoExit
// runs.
void TF_ClassificacaoCronologia::AtualizaSexo() {
    road_.RegistroAbate.sexo.value = Nullable(edtSexo->text().trimmed());
}

// The plain shortcuts are looked up first and without regard to the modifiers. The identification
// and age fields switch the key preview off, so their own handlers repeat the shortcuts they need
// and the date combination, but not the barcode one.
void TF_ClassificacaoCronologia::FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (const auto passo = atalho::daTecla(key)) {
        road_.operacaoTela.atalhoAcionado = *passo;
        ProcessaAtalho();
    } else if (key == Qt::Key_D && shiftCtrl(shift)) {
        AlteraDataAbate();
    } else if (key == Qt::Key_B && shiftCtrl(shift)) {
        CodigoBarrasManual();
    }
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

// Each shortcut handled here first processes the typed code, so that the step works on the record
// it names. Enter and F4 stop there. F6, F9 and F12 go on to their step, except an F12 that has
// just read a code; an F12 that read nothing goes on to the confirmation.
void TF_ClassificacaoCronologia::edtCrachaKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (isEnter(key) || key == Qt::Key_F4) {
        ProcessaCodigoDigitado();
        setKeyPreview(true);
        HabilitaConfirma();
    } else if (key == Qt::Key_F6 || key == Qt::Key_F9 || key == Qt::Key_F12) {
        const bool leu = ProcessaCodigoDigitado();
        setKeyPreview(true);
        // The operator must see a record before it is saved: the stroke that read a code never also
        // confirms it (the code may be an age typed into this field, naming another carcass).
        if (leu && key == Qt::Key_F12) {
            HabilitaConfirma();
            return;
        }
        // The lookup's result is used unchecked, so a key added to the condition above also needs
        // an entry in atalho::daTecla.
        road_.operacaoTela.atalhoAcionado = *atalho::daTecla(key);
        ProcessaAtalho();
    } else if (key == Qt::Key_D && shiftCtrl(shift)) {
        AlteraDataAbate();
    }
}

void TF_ClassificacaoCronologia::edtSexoEnter() {
    setKeyPreview(false);
    edtSexo->selectAll();
}

void TF_ClassificacaoCronologia::edtSexoExit() {
    AtualizaSexo();
    setKeyPreview(true);
}

// Setting the key to a null QChar swallows it. For example, m becomes M, is written into the field
// and is then swallowed, while x is just swallowed.
void TF_ClassificacaoCronologia::edtSexoKeyPress(QChar& key) {
    if (key >= u'a' && key <= u'z')
        key = key.toUpper();
    if (key == u'F' || key == u'M') {
        // The field is read-only: the handler writes the letter itself.
        edtSexo->setText(QString(key));
        key = QChar();
    } else if (key != QChar(u'\b')) {
        key = QChar();
    }
}

void TF_ClassificacaoCronologia::edtIdadeEnter() {
    setKeyPreview(false);
    edtIdade->selectAll();
}

void TF_ClassificacaoCronologia::edtIdadeExit() {
    ValidaIdade();
    setKeyPreview(true);
}

// ProcessaAtalho moves the focus to edtCracha, so edtIdadeExit calls ValidaIdade a second time for
// the same stroke; ValidaIdade has to bear that repetition.
void TF_ClassificacaoCronologia::edtIdadeKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (isEnter(key) || key == Qt::Key_F6) {
        ValidaIdade();
        setKeyPreview(true);
        // With nenhum no step opens: the screen returns to its base state and the confirm button
        // is judged again with the new age.
        road_.operacaoTela.atalhoAcionado = atalho::nenhum;
        ProcessaAtalho();
    } else if (key == Qt::Key_F4 || key == Qt::Key_F9) {
        ValidaIdade();
        setKeyPreview(true);
        road_.operacaoTela.atalhoAcionado = *atalho::daTecla(key);
        ProcessaAtalho();
    } else if (key == Qt::Key_D && shiftCtrl(shift)) {
        AlteraDataAbate();
    }
}

void TF_ClassificacaoCronologia::edtIdadeKeyPress(QChar& key) {
    if ((key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z'))
        key = QChar();
}

// Cancelling or leaving the answer blank keeps the current date. An answer that cannot be read as
// a date does not: it sets the server's date.
void TF_ClassificacaoCronologia::AlteraDataAbate() {
    QString resposta;
    if (!platform::Dialogs::current().inputQuery(this, QStringLiteral("Alteração Data Abate"),
                                                 QStringLiteral("Data Abate:"), resposta))
        return;
    resposta = resposta.trimmed();
    if (resposta.isEmpty())
        return;
    const auto digitada = station::parseDataDigitada(resposta, QDate::currentDate());
    setDataAbate(digitada ? *digitada : road_.serverDate());
}

void TF_ClassificacaoCronologia::CodigoBarrasManual() {
    QString resposta;
    if (!platform::Dialogs::current().inputQuery(this, QStringLiteral("Código de Barras - MANUAL"),
                                                 QStringLiteral("Código de Barras:"), resposta))
        return;
    if (resposta.trimmed().isEmpty())
        return;
    // Blanks count for nothing in the test above, but the text is handed on just as typed, with
    // its surrounding blanks.
    ComDataPacketPacket(resposta);
}
