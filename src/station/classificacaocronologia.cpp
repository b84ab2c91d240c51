/*
 * Builds the classification screen at fixed positions and keeps it in step with the state held by
 * road_. The constructor makes the rows from top to bottom, each placed from the one above it.
 * After that a setter goes through act, which runs a routine on road_ and then calls render.
 * render has paint compare road_.screen() with the widgets and with drawn_, the state drawn last,
 * and write what differs. paint also takes road_'s requests: carryOut serves focus, selection and
 * typed-ahead keys, while a warning is handed back to render, which shows it last.
 */
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/readerled.h"
#include "platform/typeahead.h"
#include "station/telawidgets.h"
#include "station/valorinteiro.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

using namespace station::tela;

namespace {

// The screen is laid out on a fixed grid, as a line station's screen does not change size.
constexpr int margem = 8;
// The last control of a row takes the width left before the right margin, and the bottom row takes
// the height left, so a change here or in a row above moves those sizes too.
constexpr int largura = 742;
constexpr int altura = 616;
constexpr int alturaRotulo = 17; // a heading above its panel
constexpr int espaco = 6;        // between rows

// Sizes are in pixels. Those given to valor are upper limits, as it may shrink the text; the
// message and marker sizes are applied as they stand.
constexpr int fonteValor = 53;
constexpr int fonteDestino = 51;
constexpr int fonteSeqAbate = 64;
constexpr int fonteRaca = 48;
constexpr int fonteMensagem = 37;
constexpr int fonteAtalho = 22;

// A tool bar button that hides with hide(): the tool bar would show a widget of its own again at its next
// layout, so the button sits in a holder that the tool bar owns.
QToolButton* botaoBarra(QToolBar* toolBar, const QString& name, const QString& caption) {
    auto* holder = new QWidget(toolBar);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QToolButton(holder);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // Without focus of its own, a clicked button leaves the caret in the entry being filled.
    button->setFocusPolicy(Qt::NoFocus);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    button->setFixedHeight(26);
    layout->addWidget(button);
    toolBar->addWidget(holder);
    return button;
}

// A record value: Arial bold in blue, at `pixels` or smaller when that is what it takes to show it whole.
void valor(QWidget* widget, int pixels) {
    widget->setFont(arial(pixels, true));
    setCorFonte(widget, cores::valor);
    mostraValorInteiro(widget);
}

// An entry without a frame, placed in the layout of its inner panel, which must already have one.
// The entry is opened and closed through that panel, since Qt disables the children of a disabled
// widget.
QLineEdit* campo(QFrame* inner, const QString& name, int pixels) {
    auto* edit = new QLineEdit(inner);
    edit->setObjectName(name);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    valor(edit, pixels);
    setCor(edit, cores::faceBotao);
    inner->layout()->addWidget(edit);
    return edit;
}

// A legend that is there to be read: disabled, without focus and without scroll bars. A line wider
// than the geometry is cut off instead of wrapped, so the caller has to break the lines to fit.
QPlainTextEdit* legenda(QWidget* parent, const QString& name, const QStringList& lines, int pixels,
                        const QRect& geometry) {
    auto* memo = new QPlainTextEdit(lines.join(u'\n'), parent);
    memo->setObjectName(name);
    memo->setGeometry(geometry);
    memo->setFont(courierNew(pixels));
    memo->setReadOnly(true);
    memo->setEnabled(false);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    setCor(memo, Qt::white);
    setCorFonte(memo, Qt::black);
    return memo;
}

// The box that names an entry's shortcut key. It starts in the unlit colour, and paint switches it
// between cores::prata and cores::destaque when its lit flag changes.
QLabel* marcador(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    QLabel* marker = painel(parent, name, caption, geometry);
    marker->setFont(arial(fonteAtalho, true));
    setCor(marker, cores::prata);
    return marker;
}

} // namespace

TF_ClassificacaoCronologia::TF_ClassificacaoCronologia(QWidget* parent) : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_ClassificacaoCronologia"));
    setWindowTitle(QStringLiteral("Ponto de Classificação de Cronologia"));
    setFixedSize(largura, altura);

    // F9 and F10 belong to the station's own keys, not to the search menu.
    Localizar->setShortcut(QKeySequence());
    LimparFiltro->setShortcut(QKeySequence());
    B_Sair->setFocusPolicy(Qt::NoFocus); // a tool bar button, outside the entries' tab order

    // These calls keep their order: criaMensagem reads the geometry of Panel1, criaIdentificacao
    // that of pnlMensagem, criaSexoIdade that of pnlCracha and criaRacaGenero that of pnlSexo. A
    // row built too early would ask for a panel that does not exist yet.
    criaBarraFerramentas();
    criaResumoLote();
    criaMensagem();
    criaIdentificacao();
    criaSexoIdade();
    criaRacaGenero();
    criaLeitor();
    ligaRoteiro();

    // Each pair starts with the control that ended the pair before, which is how setTabOrder forms
    // one chain from edtCracha to DBLkGenero.
    setTabOrder(edtCracha, edtSexo);
    setTabOrder(edtSexo, edtIdade);
    setTabOrder(edtIdade, cbRaca);
    setTabOrder(cbRaca, DBLkGenero);

    // When road_ calls this in the middle of a routine, act has not reached its own render yet.
    // The state so far is written to the widgets first, and the pending events then let them
    // repaint.
    road_.setPendingMessages([this] {
        render();
        platform::processMessages();
    });
    // The texts the screen starts with are the road's.
    render();
}

TF_ClassificacaoCronologia::~TF_ClassificacaoCronologia() = default;

// Nothing is left to do here: the constructor has already built the controls and drawn the first
// state.
void TF_ClassificacaoCronologia::FormCreate() {}

void TF_ClassificacaoCronologia::criaBarraFerramentas() {
    // The & in the captions gives the buttons Alt+L and Alt+I, so they can be worked from the
    // keyboard although they take no focus.
    B_Porta = botaoBarra(ToolBar1, QStringLiteral("B_Porta"), QStringLiteral("&Leitor CodBar"));
    B_Impressora = botaoBarra(ToolBar1, QStringLiteral("B_Impressora"), QStringLiteral("&Impressora"));

    ComLed1 = new platform::ComLed(ToolBar1);
    ComLed1->setObjectName(QStringLiteral("ComLed1"));
    ComLed1->setToolTip(QStringLiteral("Leitor Ativado"));
    ToolBar1->addWidget(ComLed1);
}

void TF_ClassificacaoCronologia::criaResumoLote() {
    const int y = Panel_ToolBar->height() + 4;
    const int alturaPainel = 100;
    // The four columns fill this width exactly: 110 + 146 + 182 + 112 is 550, and five gaps of 6
    // bring it to 580. A column made wider has to be paid for by another, or by the date panel on
    // the right.
    const int larguraResumo = 580;

    lblTopoLote = rotulo(this, QStringLiteral("lblTopoLote"), QStringLiteral("Lote"),
                         QRect(margem, y, 200, alturaRotulo));
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(margem, y + alturaRotulo, larguraResumo, alturaPainel);
    setCor(Panel1, cores::mensagem);

    // One column of the lot panel. destino is the address of the member that receives the value
    // label, so that the loop below can fill the four members that paint writes to later; the
    // caption labels are not kept.
    struct Coluna {
        const char* titulo;
        const char* nomeTitulo;
        const char* nomeValor;
        int largura;
        int fonte;
        QLabel** destino;
    };
    const Coluna colunas[] = {
        {"Sequência", "lblTituloSeqLote", "lblDescricaoSeqLote", 110, fonteValor, &lblDescricaoSeqLote},
        {"Nº Lote", "lblTituloLote", "lblDescricaoLote", 146, fonteValor, &lblDescricaoLote},
        {"Quantidade", "lblTituloQtd", "lblDescricaoQtd", 182, fonteValor, &lblDescricaoQtd},
        {"Procedência", "lblTituloDestino", "lblDescricaoDestino", 112, fonteDestino, &lblDescricaoDestino},
    };
    int x = espaco;
    for (const Coluna& coluna : colunas) {
        // The captions hold accented letters and are read as UTF-8; the object names are plain
        // ASCII.
        auto* titulo = new QLabel(QString::fromUtf8(coluna.titulo), Panel1);
        titulo->setObjectName(QString::fromLatin1(coluna.nomeTitulo));
        titulo->setGeometry(x, 4, coluna.largura, 16);
        titulo->setFont(arial(12, true));
        setCorFonte(titulo, Qt::white);

        auto* value = new QLabel(Panel1);
        value->setObjectName(QString::fromLatin1(coluna.nomeValor));
        // The caption takes the top 22 pixels and a gap of 6 stays below, which leaves 100 - 22 -
        // 6 = 72 for the value.
        value->setGeometry(x, 22, coluna.largura, alturaPainel - 22 - espaco);
        value->setAlignment(Qt::AlignCenter);
        value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setCor(value, cores::faceBotao);
        valor(value, coluna.fonte);
        *coluna.destino = value;
        x += coluna.largura + espaco;
    }

    // The date panel starts at 8 + 580 + 6 = 594 and gets the 140 pixels that remain before the
    // right margin.
    const int xData = margem + larguraResumo + espaco;
    const int larguraData = largura - margem - xData;
    lblTopoDataAbate = rotulo(this, QStringLiteral("lblTopoDataAbate"), QStringLiteral("Data Abate"),
                              QRect(xData, y, larguraData, alturaRotulo));
    pnlDataAbate = new QFrame(this);
    pnlDataAbate->setObjectName(QStringLiteral("pnlDataAbate"));
    pnlDataAbate->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlDataAbate->setGeometry(xData, y + alturaRotulo, larguraData, alturaPainel);
    setCor(pnlDataAbate, cores::prata);

    edtDataAbate = new QDateEdit(pnlDataAbate);
    edtDataAbate->setObjectName(QStringLiteral("edtDataAbate"));
    edtDataAbate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataAbate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtDataAbate->setAlignment(Qt::AlignCenter);
    // Empty until the start-up sets the server's date: the zero date shows as a blank. A typed date lies
    // between 01/01/1900 and 31/12/9999 (parseDataDigitada), inside the field's range: the field would
    // raise or lower a date outside it, and an earlier one would become the empty value.
    edtDataAbate->setMinimumDate(QDate(1899, 12, 30));
    edtDataAbate->setMaximumDate(QDate(9999, 12, 31));
    // A space and not an empty text: Qt takes an empty special text as none and would show the
    // minimum date itself.
    edtDataAbate->setSpecialValueText(QStringLiteral(" "));
    // The field starts at its minimum, so setMinimumDate has to come first; dataAbate reads this
    // value back as no date.
    edtDataAbate->setDate(edtDataAbate->minimumDate());
    edtDataAbate->setEnabled(false);
    edtDataAbate->setFocusPolicy(Qt::NoFocus);
    valor(edtDataAbate, 20);
    setCor(edtDataAbate, cores::faceBotao);
    edtDataAbate->setGeometry(espaco, (alturaPainel - 36) / 2, larguraData - 2 * espaco, 36);
}

void TF_ClassificacaoCronologia::criaMensagem() {
    // bottom() is the last pixel row inside a rectangle, hence the + 1. A panel at 50 with a
    // height of 100 ends at 149, and the next row starts at 150 + 6 = 156. The rows below, and the
    // columns with right(), are placed the same way.
    const int y = Panel1->geometry().bottom() + 1 + espaco;
    pnlMensagem = new QFrame(this);
    pnlMensagem->setObjectName(QStringLiteral("pnlMensagem"));
    pnlMensagem->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlMensagem->setGeometry(margem, y, largura - 2 * margem, 112);
    setCor(pnlMensagem, cores::mensagem);

    lblMensagem = new QLabel(pnlMensagem);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setGeometry(pnlMensagem->contentsRect().adjusted(4, 2, -4, -2));
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setWordWrap(true);
    // This size in pixels holds until paint gets a new size in points from the screen;
    // tamanhoMensagem copes with both units.
    lblMensagem->setFont(arial(fonteMensagem, true));
    setCorFonte(lblMensagem, Qt::white);
}

void TF_ClassificacaoCronologia::criaIdentificacao() {
    const int y = pnlMensagem->geometry().bottom() + 1 + espaco;
    const int alturaLinha = 80;
    const int yPainel = y + alturaRotulo;

    // This caption and the marker below start without text because paint fills them from
    // identificationCaption and identificationKey. The other markers name fixed keys.
    lblTopoCracha =
        rotulo(this, QStringLiteral("lblTopoCracha"), QString(), QRect(margem + 64, y, 200, alturaRotulo));
    // The marker is 58 wide and a gap of 6 follows, which gives the offset of 64 at which the
    // entry beside it starts. The age, genre and confirmation markers use the same figures.
    pnlAtalhoCracha =
        marcador(this, QStringLiteral("pnlAtalhoCracha"), QString(), QRect(margem, yPainel, 58, alturaLinha));
    pnlCracha = moldura(this, QStringLiteral("pnlCracha"), QRect(margem + 64, yPainel, 400, alturaLinha));
    pnlEdtCracha = molduraInterna(pnlCracha, QStringLiteral("pnlEdtCracha"));
    edtCracha = campo(pnlEdtCracha, QStringLiteral("edtCracha"), fonteValor);

    // The entry's panel covers 72 to 471, so the sequence starts at 484 and is 250 wide.
    const int xSeq = pnlCracha->geometry().right() + 1 + 2 * espaco;
    const QRect seq(xSeq, yPainel, largura - margem - xSeq, alturaLinha);
    lblTopoSequenciaAbate = rotulo(this, QStringLiteral("lblTopoSequenciaAbate"),
                                   QStringLiteral("Seq. Abate"), QRect(xSeq, y, seq.width(), alturaRotulo));
    pnlSequenciaAbate = painel(this, QStringLiteral("pnlSequenciaAbate"), QString(), seq);
    setCor(pnlSequenciaAbate, cores::prata);
    lblDescricaoSeqAbate = new QLabel(pnlSequenciaAbate);
    lblDescricaoSeqAbate->setObjectName(QStringLiteral("lblDescricaoSeqAbate"));
    lblDescricaoSeqAbate->setGeometry(pnlSequenciaAbate->contentsRect());
    lblDescricaoSeqAbate->setAlignment(Qt::AlignCenter);
    valor(lblDescricaoSeqAbate, fonteSeqAbate);
}

void TF_ClassificacaoCronologia::criaSexoIdade() {
    const int y = pnlCracha->geometry().bottom() + 1 + espaco;
    const int alturaLinha = 88;
    const int yPainel = y + alturaRotulo;

    lblTopoSexo = rotulo(this, QStringLiteral("lblTopoSexo"), QStringLiteral("Sexo"),
                         QRect(margem, y, 80, alturaRotulo));
    pnlSexo = moldura(this, QStringLiteral("pnlSexo"), QRect(margem, yPainel, 80, alturaLinha));
    pnlEdtSexo = molduraInterna(pnlSexo, QStringLiteral("pnlEdtSexo"));
    edtSexo = campo(pnlEdtSexo, QStringLiteral("edtSexo"), fonteValor);
    // Read-only stops typing, but setText still works, so paint can write the sex. With a maximum
    // length of 1, a longer text would be cut and would then differ from the screen's at each
    // draw.
    edtSexo->setReadOnly(true);
    edtSexo->setMaxLength(1);
    // The sex, age, breed and genre panels start disabled. carryOut touches a panel only when its
    // open flag changes, so the first drawn_ has to agree with these starting states.
    pnlEdtSexo->setEnabled(false);
    mmLegendaSexo = legenda(this, QStringLiteral("mmLegendaSexo"),
                            {QStringLiteral("M - Macho"), QStringLiteral("F - Fêmea")}, 14,
                            QRect(margem + 84, yPainel, 100, alturaLinha));

    const int xIdade = mmLegendaSexo->geometry().right() + 1 + 2 * espaco;
    lblTopoIdade = rotulo(this, QStringLiteral("lblTopoIdade"), QStringLiteral("Idade"),
                          QRect(xIdade + 64, y, 150, alturaRotulo));
    pnlAtalhoIdade = marcador(this, QStringLiteral("pnlAtalhoIdade"), QStringLiteral("F6"),
                              QRect(xIdade, yPainel, 58, alturaLinha));
    pnlIdade = moldura(this, QStringLiteral("pnlIdade"), QRect(xIdade + 64, yPainel, 150, alturaLinha));
    pnlEdtIdade = molduraInterna(pnlIdade, QStringLiteral("pnlEdtIdade"));
    edtIdade = campo(pnlEdtIdade, QStringLiteral("edtIdade"), fonteValor);
    pnlEdtIdade->setEnabled(false);

    // The age panel covers 268 to 417, so the legend starts at 424 and gets 310 pixels up to the
    // margin at 734.
    const int xLegenda = pnlIdade->geometry().right() + 1 + espaco;
    const QRect faixa(xLegenda, yPainel, largura - margem - xLegenda, alturaLinha);
    Label1 = rotulo(this, QStringLiteral("Label1"), QStringLiteral("Faixa"),
                    QRect(xLegenda, y, faixa.width(), alturaRotulo));
    // The legend starts empty, and paint fills it from s.legend.
    mmLegendaIdade = legenda(this, QStringLiteral("mmLegendaIdade"), {}, 9, faixa);
}

void TF_ClassificacaoCronologia::criaRacaGenero() {
    const int y = pnlSexo->geometry().bottom() + 1 + espaco;
    // The bottom row takes what the rows above leave. With y at 491, for example, its height is
    // 616 - 8 - (491 + 17) = 100.
    const int alturaLinha = altura - margem - (y + alturaRotulo);
    const int yPainel = y + alturaRotulo;

    lblTopoRaca = rotulo(this, QStringLiteral("lblTopoRaca"), QStringLiteral("Raça"),
                         QRect(margem, y, 250, alturaRotulo));
    pnlRaca = moldura(this, QStringLiteral("pnlRaca"), QRect(margem, yPainel, 250, alturaLinha));
    pnlEdtRaca = molduraInterna(pnlRaca, QStringLiteral("pnlEdtRaca"));
    cbRaca = new QComboBox(pnlEdtRaca);
    cbRaca->setObjectName(QStringLiteral("cbRaca"));
    valor(cbRaca, fonteRaca);
    setCor(cbRaca, cores::faceBotao);
    pnlEdtRaca->layout()->addWidget(cbRaca);
    pnlEdtRaca->setEnabled(false);

    const int xGenero = pnlRaca->geometry().right() + 1 + 2 * espaco;
    Label3 = rotulo(this, QStringLiteral("Label3"), QStringLiteral("Gênero"),
                    QRect(xGenero + 64, y, 200, alturaRotulo));
    pnlAtalhoGenero = marcador(this, QStringLiteral("pnlAtalhoGenero"), QStringLiteral("F9"),
                               QRect(xGenero, yPainel, 58, alturaLinha));
    Panel2 = moldura(this, QStringLiteral("Panel2"), QRect(xGenero + 64, yPainel, 214, alturaLinha));
    pnlEdtGenero = molduraInterna(Panel2, QStringLiteral("pnlEdtGenero"));
    DBLkGenero = new station::LookupBox(pnlEdtGenero);
    DBLkGenero->setObjectName(QStringLiteral("DBLkGenero"));
    valor(DBLkGenero, 22);
    setCor(DBLkGenero, cores::faceBotao);
    pnlEdtGenero->layout()->addWidget(DBLkGenero);
    pnlEdtGenero->setEnabled(false);

    const int xConfirma = Panel2->geometry().right() + 1 + 2 * espaco;
    pnlAtalhoConfirma = marcador(this, QStringLiteral("pnlAtalhoConfirma"), QStringLiteral("F12"),
                                 QRect(xConfirma, yPainel, 58, alturaLinha));
    btnConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setFlat(true);
    btnConfirma->setFocusPolicy(Qt::NoFocus); // a flat button, worked by click or F12
    btnConfirma->setFont(arial(22, true));
    setCorFonte(btnConfirma, cores::confirma);
    // The palette is copied after setCorFonte has run and changed in one entry, the disabled
    // button text, so the other colours stay. darker(130) divides the brightness by 1.3.
    QPalette apagado = btnConfirma->palette(); // the operator sees at once whether it can confirm
    apagado.setColor(QPalette::Disabled, QPalette::ButtonText, cores::prata.darker(130));
    btnConfirma->setPalette(apagado);
    // Panel2 ends at 547, which puts the marker at 560 and the button at 624, with 110 pixels left
    // for it.
    const int xBotao = xConfirma + 64;
    btnConfirma->setGeometry(xBotao, yPainel, largura - margem - xBotao, alturaLinha);
    // paint changes this when confirmEnabled differs from the value drawn last.
    btnConfirma->setEnabled(false);
}

// ---- Rendering ----

void TF_ClassificacaoCronologia::act(const std::function<void()>& routine) {
    // The guard draws when the routine returns and also when it throws, so the screen shows how
    // far road_ got. render then runs inside a destructor, which no exception may leave.
    const auto draw = qScopeGuard([this] { render(); });
    routine();
}

void TF_ClassificacaoCronologia::render() {
    // Writing to a widget or moving the focus can run handlers that call render again. Such a call
    // leaves a mark and returns, and the loop below draws once more, so paint is not entered from
    // within itself.
    if (rendering_) {
        renderAgain_ = true;
        return;
    }
    // Declared outside the loop so that a warning taken in one pass survives a later pass that
    // brings none. When two passes each bring one, the later replaces the earlier.
    std::optional<station::Screen::Warning> warning;
    {
        rendering_ = true;
        // The flag is lowered even when paint throws; left up, it would make later calls return
        // without drawing. The block ends before the warning box opens, so calls made by the box's
        // events draw at once.
        const auto done = qScopeGuard([this] { rendering_ = false; });
        do {
            renderAgain_ = false;
            paint(warning);
        } while (renderAgain_);
    }
    // A modal box runs events of its own: the screen behind it is drawn, and what they change is drawn too.
    if (warning)
        platform::Dialogs::current().message(this, warning->caption, warning->text,
                                             platform::MessageIcon::Warning);
}

namespace {

// A text written only when it differs from the field's, so that the caret and the selection of a field stay
// as they are.
template <typename Widget> void write(Widget* widget, const QString& text) {
    if (widget->text() != text)
        widget->setText(text);
}

} // namespace

// Differences are found in three ways: texts, the date and the breed are compared with the widgets
// themselves, colours, size and flags with drawn_, and the genre list by its revision number.
void TF_ClassificacaoCronologia::paint(std::optional<station::Screen::Warning>& warning) {
    using station::Screen;
    const Screen& s = road_.screen();

    write(lblDescricaoSeqLote, s.lotSequence);
    write(lblDescricaoLote, s.lotNumber);
    write(lblDescricaoQtd, s.lotQuantity);
    write(lblDescricaoDestino, s.destination);
    write(lblDescricaoSeqAbate, s.slaughterSequence);
    // Without a valid date the field gets its minimum, which it shows as a blank.
    const QDate date = s.slaughterDate.isValid() ? s.slaughterDate : edtDataAbate->minimumDate();
    if (edtDataAbate->date() != date)
        edtDataAbate->setDate(date);
    write(lblTopoCracha, s.identificationCaption);
    write(pnlAtalhoCracha, s.identificationKey);
    // QPlainTextEdit has no text(), so write cannot serve it and the same comparison is made by
    // hand.
    if (mmLegendaIdade->toPlainText() != s.legend)
        mmLegendaIdade->setPlainText(s.legend);

    // A draw puts the road's values over what the entries hold. A typed text therefore has to
    // reach road_ before the next render, or it is lost.
    write(edtCracha, s.identification);
    write(edtSexo, s.sex);
    write(edtIdade, s.age);
    // The box holds no item or exactly one. It is rebuilt only when its content differs, so a draw
    // that changes nothing sends no change signals from it.
    if (!s.breed) {
        if (cbRaca->count() > 0)
            cbRaca->clear();
    } else if (cbRaca->count() != 1 || cbRaca->itemText(0) != *s.breed) {
        cbRaca->clear();
        cbRaca->addItem(*s.breed);
        cbRaca->setCurrentIndex(0);
    }
    // The rows are set before the key, which refers to one of them. Both are set only with a new
    // revision: other draws leave the choice in the box alone, and a changed genreKey shows only
    // if the revision changes with it.
    if (genreRevision_ != s.genreRevision) {
        genreRevision_ = s.genreRevision;
        QList<station::LookupBox::Linha> linhas;
        linhas.reserve(s.genres.size());
        for (const TEspecieGado& genero : s.genres)
            linhas.append({genero.idEspecieGado, genero.descricao.text()});
        DBLkGenero->setLinhas(linhas);
        DBLkGenero->setChave(s.genreKey);
    }

    write(lblMensagem, s.message);
    if (s.messageColour != drawn_.messageColour)
        setCorFonte(lblMensagem, s.messageColour == Screen::MessageColour::Red ? Qt::red : Qt::white);
    // A font needs a positive point size, so zero or less leaves the current size in place.
    if (s.messagePoints != drawn_.messagePoints && s.messagePoints > 0) {
        QFont font = lblMensagem->font();
        font.setPointSize(s.messagePoints);
        lblMensagem->setFont(font);
    }
    // The Marker values double as indexes into lit, so they have to run from 0 to markerCount - 1
    // without a gap.
    for (std::size_t marker = 0; marker < Screen::markerCount; ++marker)
        if (s.lit[marker] != drawn_.lit[marker])
            setCor(markerWidget(static_cast<Screen::Marker>(marker)),
                   s.lit[marker] ? cores::destaque : cores::prata);
    if (s.confirmEnabled != drawn_.confirmEnabled)
        btnConfirma->setEnabled(s.confirmEnabled);

    // The old open flags are saved before drawn_ takes the new state, because carryOut compares
    // the two to find the panels that changed.
    const std::array<bool, Screen::fieldCount> wasOpen = drawn_.open;
    drawn_ = s;
    // The requests are held in a local, so whatever the focus handlers ask of road_ while these
    // are carried out is left for a later pass.
    station::Screen::Requests requests = road_.takeRequests();
    if (requests.warning)
        warning = std::move(requests.warning);
    carryOut(requests, wasOpen);
}

// The entries open before the focus moves and close after it, so that the focus never passes through a
// control about to close (Qt would move it on by itself, running the handlers of the controls it passes).
void TF_ClassificacaoCronologia::carryOut(const station::Screen::Requests& requests,
                                          const std::array<bool, station::Screen::fieldCount>& wasOpen) {
    using station::Screen;
    // The panels stand in the order of the Field values, as the same index is used for open and
    // wasOpen.
    QFrame* const panels[] = {pnlEdtCracha, pnlEdtSexo, pnlEdtIdade, pnlEdtRaca, pnlEdtGenero};
    const std::array<bool, Screen::fieldCount> open = drawn_.open;
    // Called with true it enables the panels that have just opened, with false it disables those
    // that have just closed. When the entry moves from sex to age, pnlEdtIdade is enabled, the
    // focus goes to edtIdade, and then pnlEdtSexo is disabled.
    const auto openPanels = [&](bool opening) {
        for (std::size_t field = 0; field < Screen::fieldCount; ++field)
            if (open[field] == opening && wasOpen[field] != opening)
                panels[field]->setEnabled(opening);
    };
    // This comes before the focus moves, so that keys already waiting do not end up in the next
    // entry.
    if (requests.dropTypedAhead)
        platform::discardTypedAhead();
    openPanels(true);
    if (requests.focus) {
        QWidget* const widget = fieldWidget(*requests.focus);
        // isEnabled() is also false when the panel around the control is closed, so a request to
        // focus a closed entry is passed over.
        if (widget->isEnabled())
            widget->setFocus();
    }
    openPanels(false);
    // For a field that is not a line edit, such as the breed box, the cast gives null and nothing
    // is selected.
    if (requests.select)
        if (auto* edit = qobject_cast<QLineEdit*>(fieldWidget(*requests.select)))
            edit->selectAll();
}

QWidget* TF_ClassificacaoCronologia::fieldWidget(station::Screen::Field field) const {
    using Field = station::Screen::Field;
    switch (field) {
    case Field::Identification:
        return edtCracha;
    case Field::Sex:
        return edtSexo;
    case Field::Age:
        return edtIdade;
    case Field::Breed:
        return cbRaca;
    case Field::Genre:
        return DBLkGenero;
    }
    // The callers use the pointer without a null check, so a value outside the cases above still
    // gets a control.
    return edtCracha;
}

// Used in both directions: paint goes from a marker to its label, and pintaAtalho tries the
// markers until one gives the label it was handed.
QLabel* TF_ClassificacaoCronologia::markerWidget(station::Screen::Marker marker) const {
    using Marker = station::Screen::Marker;
    switch (marker) {
    case Marker::Identification:
        return pnlAtalhoCracha;
    case Marker::Age:
        return pnlAtalhoIdade;
    case Marker::Genre:
        return pnlAtalhoGenero;
    case Marker::Confirmation:
        return pnlAtalhoConfirma;
    }
    return pnlAtalhoCracha;
}

// ---- The screen's seams ----

QString TF_ClassificacaoCronologia::mensagem() const {
    // This is the text drawn last; in the middle of a routine it can differ from what road_
    // already holds.
    return lblMensagem->text();
}

void TF_ClassificacaoCronologia::setMensagem(const QString& text) {
    // The setters change road_ and let act draw the result. A text written straight to the label
    // would be replaced at the next draw.
    act([&] { road_.showMessage(text); });
}

QColor TF_ClassificacaoCronologia::corMensagem() const {
    return corFonte(lblMensagem);
}

void TF_ClassificacaoCronologia::setCorMensagem(const QColor& color) {
    act([&] {
        // The screen knows two message colours: exact red stays red and any other colour, blue for
        // example, is drawn white.
        road_.setMessageColour(color == QColor(Qt::red) ? station::Screen::MessageColour::Red
                                                        : station::Screen::MessageColour::White);
    });
}

int TF_ClassificacaoCronologia::tamanhoMensagem() const {
    const QFont font = lblMensagem->font();
    if (font.pointSize() > 0)
        return font.pointSize();
    // A font sized in pixels reports a point size of -1, so the size is converted at 72 points to
    // the inch. The starting 37 pixels at 96 dpi are 37 * 72 / 96 = 27.75, rounded to 28.
    return qRound(font.pixelSize() * 72.0 / lblMensagem->logicalDpiY());
}

void TF_ClassificacaoCronologia::setTamanhoMensagem(int points) {
    act([&] { road_.setMessagePoints(points); });
}

void TF_ClassificacaoCronologia::pintaAtalho(QLabel* marcador, bool destacado) {
    // Labels are compared by address, and a label that is not one of the markers changes nothing.
    for (std::size_t marker = 0; marker < station::Screen::markerCount; ++marker)
        if (markerWidget(static_cast<station::Screen::Marker>(marker)) == marcador)
            act([&] { road_.lightMarker(static_cast<station::Screen::Marker>(marker), destacado); });
}

bool TF_ClassificacaoCronologia::atalhoDestacado(const QLabel* marcador) const {
    // The answer comes from the colour on the label, so it tells what is drawn.
    return cor(marcador) == cores::destaque;
}

QDate TF_ClassificacaoCronologia::dataAbate() const {
    const QDate date = edtDataAbate->date();
    // The minimum, 30/12/1899, stands for an empty field and comes back as an invalid QDate.
    return date == edtDataAbate->minimumDate() ? QDate() : date;
}

void TF_ClassificacaoCronologia::setDataAbate(const QDate& date) {
    act([&] { road_.setSlaughterDate(date); });
}

void TF_ClassificacaoCronologia::preencheGeneros(const QList<TEspecieGado>& generos) {
    act([&] { road_.showGenres(generos); });
}

station::Nullable TF_ClassificacaoCronologia::chaveGenero() const {
    // The key is read from the box itself, so it is the choice shown there now.
    return DBLkGenero->chave();
}

void TF_ClassificacaoCronologia::setChaveGenero(const station::Nullable& chave) {
    act([&] { road_.showGenre(chave); });
}
