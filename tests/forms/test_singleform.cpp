// The frame of the base windows, the exit button, the context menu and closing.
#include "forms/singleform.h"
#include "support/showactive.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// A window derived from the single base without a creation handler of its own.
class PlainWindow : public TCF_Single_Form7 {
public:
    // Keys that reached the window's own handler, in portable text such as F9. A key taken by a
    // shortcut does not appear here.
    QStringList formKeys;
    // Counts refused requests as well as accepted ones.
    int closeRequests = 0;
    bool refuseClose = false;
    QLineEdit* edit;

    // The field gives the tests a child to hold the focus, so keys start there and must still
    // reach the window's handler.
    PlainWindow() {
        edit = new QLineEdit(this);
        edit->setObjectName("edit");
        edit->setGeometry(10, 60, 100, 22);
    }

    QAction* item(const char* name) const { return findChild<QAction*>(name); }

protected:
    // Records the key and leaves it unchanged; modifiers are not recorded.
    void FormKeyDown(int& key, Qt::KeyboardModifiers) override { formKeys << QKeySequence(key).toString(); }
    // The inherited handler is not called, so refuseClose alone decides whether the window may
    // close.
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        event->setAccepted(!refuseClose);
    }
};

// A window that installs its own creation handler, replacing the base's.
class OwnCreationWindow : public PlainWindow {
public:
    int created = 0;

protected:
    // Deliberately does not call the base's handler, so whatever that one does to the menu does
    // not happen.
    void FormCreate() override { ++created; }
};

// Lists what the operator would see: hidden actions are left out and a separator becomes "-". It
// reads the actions' own visible flag, so the menu need not be open.
QStringList visibleCaptions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* action : menu.actions())
        if (action->isVisible())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

} // namespace

class TestSingleForm : public QObject {
    Q_OBJECT

private slots:
    void frameOfTheBaseWindow();
    void exitButton();
    void searchItemsOnlyWithAFilter();
    void ownCreationHandlerReplacesTheBase();
    void closingEndsTheModalShow_data();
    void closingEndsTheModalShow();
};

void TestSingleForm::frameOfTheBaseWindow() {
    TCF_Global_Form7 global;
    QCOMPARE(global.windowTitle(), "<Inserir um Título>");
    QVERIFY(global.isWindow());
    QVERIFY(global.KeyPreview());
    QVERIFY(showActive(global));
    QCOMPARE(global.size(), QSize(615, 335));
    // Equal limits mean the operator cannot resize the window.
    QCOMPARE(global.minimumSize(), global.maximumSize());
    const QRect area = global.screen()->availableGeometry();
    // One pixel of slack allows for rounding when the centre of an odd or even size is taken.
    QVERIFY(qAbs(global.frameGeometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(global.frameGeometry().center().y() - area.center().y()) <= 1);

    auto* strip = global.findChild<QWidget*>("Panel_ToolBar");
    QVERIFY(strip);
    QCOMPARE(strip->geometry(), QRect(0, 0, 615, 37));
    QCOMPARE(strip->palette().color(QPalette::Window), QColor(Qt::white));
    for (const char* name :
         {"Bevel_Panel", "Panel_TopToolBar", "ToolBar1", "Template_Separator1", "Panel_Separator_1"})
        QVERIFY2(global.findChild<QWidget*>(name), name);

    TCF_Single_Form7 single;
    QCOMPARE(single.windowTitle(), "<coloque um título aqui>");
}

void TestSingleForm::exitButton() {
    PlainWindow window;
    QVERIFY(showActive(window));
    auto* button = window.findChild<QToolButton*>("B_Sair");
    QVERIFY(button);
    QCOMPARE(button->text(), "&Sair");
    QCOMPARE(button->toolTip(), "Fechar a janela");
    QVERIFY(button->font().bold());
    QVERIFY(button->autoRaise());
    // Clicking the button must not take the focus away from the field being edited.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->parentWidget()->objectName(), "ToolBar1");
    // At the left end of the toolbar.
    QVERIFY(button->x() < window.findChild<QWidget*>("Template_Separator1")->x());
}

void TestSingleForm::searchItemsOnlyWithAFilter() {
    PlainWindow window;
    // The spies are attached before the window shows, so a trigger during creation would be
    // counted too.
    QSignalSpy searches(window.item("Localizar"), &QAction::triggered);
    QSignalSpy clears(window.item("LimparFiltro"), &QAction::triggered);
    QVERIFY(showActive(window));
    window.edit->setFocus();

    QTest::keyClick(window.edit, Qt::Key_F9);
    QTest::keyClick(window.edit, Qt::Key_F10);

    // Counts cannot be negative, so a sum of 0 proves that neither action fired.
    QCOMPARE(searches.count() + clears.count(), 0);
    QCOMPARE(window.formKeys, (QStringList{"F9", "F10"})); // the keys reach the window as ordinary keys
    QVERIFY(window.isVisible());

    auto* menu = window.findChild<QMenu*>("Main_PopupMenu");
    // The event carries the same point twice, in window and in screen coordinates, as a real right
    // click would.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(300, 200),
                              window.mapToGlobal(QPoint(300, 200)));
    QCoreApplication::sendEvent(&window, &request);
    QTRY_VERIFY(menu->isVisible());
    // The base's creation handler has hidden both search items; the separator and the exit item
    // remain.
    QCOMPARE(visibleCaptions(*menu), (QStringList{"-", "&Sair"}));
    menu->hide();
}

void TestSingleForm::ownCreationHandlerReplacesTheBase() {
    OwnCreationWindow window;
    QSignalSpy searches(window.item("Localizar"), &QAction::triggered);
    QVERIFY(showActive(window));
    // Showing the window must run the creation handler exactly once.
    QCOMPARE(window.created, 1);

    auto* menu = window.findChild<QMenu*>("Main_PopupMenu");
    // With the base's handler replaced nothing hides the search items, so all four entries are
    // offered.
    QCOMPARE(visibleCaptions(*menu), (QStringList{"Localizar", "Limpar Filtro", "-", "&Sair"}));
    // Its shortcut is live while the item is offered (a descendant clears it to keep F9 for itself).
    QTest::keyClick(window.edit, Qt::Key_F9);
    QCOMPARE(searches.count(), 1);
    window.item("Localizar")->setShortcut({});
    QTest::keyClick(window.edit, Qt::Key_F9);
    QCOMPARE(searches.count(), 1);
    // F9 was pressed twice but is recorded once: the first press was consumed by the shortcut, and
    // the second reached the window after the shortcut had been cleared.
    QCOMPARE(window.formKeys, QStringList{"F9"});
}

void TestSingleForm::closingEndsTheModalShow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+F4") << "Ctrl+F4";
    QTest::newRow("exit button") << "button";
    QTest::newRow("menu item") << "item";
    QTest::newRow("menu item after the button changed its action") << "changed";
}

void TestSingleForm::closingEndsTheModalShow() {
    QFETCH(QString, how);

    PlainWindow window;
    auto* button = window.findChild<QToolButton*>("B_Sair");
    bool otherAction = false;
    if (how == "changed") {
        // Null receiver and slot drop all connections of the clicked signal, the base's own
        // included. The exit menu item must then follow the button's new action, which shows that
        // it works through the button.
        QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QToolButton::clicked, &window, [&] {
            otherAction = true;
            window.close();
        });
    }
    bool timedOut = false;
    // Guards against a modal show that never ends: after 10 seconds the window is hidden, which
    // lets showModal return and the test fail.
    QTimer::singleShot(10000, &window, [&] {
        timedOut = true;
        window.hide();
    });
    // The "item" and "changed" rows both end in the last branch; they differ only in what the
    // button does.
    const auto closeIt = [&] {
        if (how == "Ctrl+F4")
            QTest::keyClick(window.edit, Qt::Key_F4, Qt::ControlModifier);
        else if (how == "button")
            QTest::mouseClick(button, Qt::LeftButton);
        else
            window.item("Sair1")->trigger();
    };
    // Queued before showModal, because that call blocks; the steps run inside its event loop.
    QTimer::singleShot(0, &window, [&] {
        // A failure here leaves only the lambda, so the window would stay open until the time
        // limit hides it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.edit->setFocus();
        // A refused close request keeps the window open and the modal show running.
        window.refuseClose = true;
        closeIt();
        QVERIFY(window.isVisible());
        window.refuseClose = false;
        closeIt();
    });

    window.showModal();

    QVERIFY(!timedOut);
    QVERIFY(!window.isVisible());
    // One refused and one accepted request make 2. A way of closing that asked twice would give
    // more.
    QCOMPARE(window.closeRequests, 2);
    QCOMPARE(otherAction, how == "changed");
}

// Real widgets are shown, so a full QApplication is needed.
QTEST_MAIN(TestSingleForm)
#include "test_singleform.moc"
