#pragma once

#include "forms/globalform.h"

class QAction;
class QMenu;
class QToolButton;

// The base window with an exit button and a context menu. B_Sair, the menu item Sair1 and Ctrl+F4
// close the window by the ordinary close request, so close handling of a descendant applies.
class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT

public:
    explicit TCF_Single_Form7(QWidget* parent = nullptr);

protected:
    // Shows Localizar and LimparFiltro exactly when LocalizaFiltro answers true. Runs once when the window
    // is first polished (before its first show, or at ensurePolished()); a descendant that overrides it
    // replaces it.
    void FormCreate() override;
    // Whether the window holds a filter whose search and clear actions the menu could take over: never.
    bool LocalizaFiltro() const;

    QToolButton* B_Sair;
    QMenu* Main_PopupMenu;
    QAction* Localizar;
    QAction* LimparFiltro;
    QAction* N2;
    QAction* Sair1;

    void B_SairClick();
    // A click of B_Sair, so that the item follows whatever the button does.
    void Sair1Click();
};
