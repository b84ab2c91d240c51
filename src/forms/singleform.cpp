/*
 * Gives a window its exit button and context menu and joins both to one way of closing. The
 * constructor builds the widgets and wires their signals; FormCreate later decides whether the two
 * filter items show. The menu item clicks the button, and the button calls close(). Both slots run
 * inside platform::guarded, so a standard exception from a handler becomes a message box instead
 * of passing through Qt's signal code.
 */
#include "forms/singleform.h"

#include "platform/dialogs.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// The form is the parent and so owns the action; nothing here has to delete it.
QAction* menuItem(const QString& name, const QString& caption, const QKeySequence& shortcut, QWidget* form) {
    auto* item = new QAction(caption, form);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    return item;
}

} // namespace

TCF_Single_Form7::TCF_Single_Form7(QWidget* parent) : TCF_Global_Form7(parent) {
    setObjectName(QStringLiteral("CF_Single_Form7"));
    setWindowTitle(QStringLiteral("<coloque um título aqui>"));

    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Sair->setAutoRaise(true);
    B_Sair->setFixedSize(65, 26);
    QFont bold = font();
    bold.setBold(true);
    B_Sair->setFont(bold);
    QPalette navy = B_Sair->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    B_Sair->setPalette(navy);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    B_Sair->setFocusPolicy(Qt::NoFocus); // a speed button: clicked, never focused
    // The button goes before the first action already in the toolbar. If the toolbar is empty,
    // value(0) gives null and insertWidget appends the button instead.
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Sair);
    connect(B_Sair, &QToolButton::clicked, this,
            [this] { platform::guarded(this, [this] { B_SairClick(); }); });

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Localizar =
        menuItem(QStringLiteral("Localizar"), QStringLiteral("Localizar"), QKeySequence(Qt::Key_F9), this);
    LimparFiltro = menuItem(QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"),
                            QKeySequence(Qt::Key_F10), this);
    N2 = new QAction(this);
    N2->setObjectName(QStringLiteral("N2"));
    N2->setSeparator(true);
    Sair1 =
        menuItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    Main_PopupMenu->addActions({Localizar, LimparFiltro, N2, Sair1});
    // The items belong to the window too, so their shortcuts work wherever its focus is.
    addActions({Localizar, LimparFiltro, Sair1});
    connect(Sair1, &QAction::triggered, this, [this] { platform::guarded(this, [this] { Sair1Click(); }); });

    // With this policy Qt reports the request as a signal. The position arrives in window
    // coordinates, while popup() expects screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { Main_PopupMenu->popup(mapToGlobal(position)); });
}

void TCF_Single_Form7::FormCreate() {
    // Hiding an action also turns off its shortcut. LocalizaFiltro answers false here, so F9 and
    // F10 do nothing while the items stay hidden.
    Localizar->setVisible(LocalizaFiltro());
    LimparFiltro->setVisible(Localizar->isVisible());
}

bool TCF_Single_Form7::LocalizaFiltro() const {
    return false;
}

void TCF_Single_Form7::B_SairClick() {
    close();
}

void TCF_Single_Form7::Sair1Click() {
    // click() does nothing while the button is disabled, so disabling B_Sair also disarms this
    // item and Ctrl+F4.
    B_Sair->click();
}
