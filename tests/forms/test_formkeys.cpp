// Key strokes and focus changes of a base window reach its handlers in the order the screens rely on.
#include "probeform.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "support/showactive.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

// Sends key strokes and focus changes to a real ProbeForm and compares the log its handlers write,
// entry by entry, with the expected order. Most tests add fields in the order Tab and Enter later
// follow, register handlers, and then wait in showActive, since focus and key events depend on an
// active window. Showing the window already runs the enter handler of the focused field, so tests
// that watch fields clear the log before the step they measure. The tests with a data function run
// once per row, each row holding the input and the whole expected log.
class TestFormKeys : public QObject {
    Q_OBJECT

private:
private slots:
    void keyStrokeOrder_data();
    void keyStrokeOrder();
    void enterMovesToNextOpenControl();
    void enterFollowsWhatKeyDownLeftBehind_data();
    void enterFollowsWhatKeyDownLeftBehind();
    void enterInGridMovesColumn_data();
    void enterInGridMovesColumn();
    void enterOnFocusedButtonClicksIt();
    void enterAndExitFollowTheFocusedControl();
    void handlerErrorsAreShownAndWindowGoesOn();
    void showAndCreateHandlers();
};

// The consumer column names the one handler that swallows or changes the input. The handlers
// compare it as exact text, so an empty consumer leaves every handler only logging.
void TestFormKeys::keyStrokeOrder_data() {
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("sentText"); // when not the one QTest gives the key
    QTest::addColumn<QString>("consumer");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<QString>("expectedEdit"); // text|cursor

    // The form comes before the control in both phases, and the key going down comes before its
    // character. The field starts as "xy" with the cursor at 2, so a typed "a" gives "xya|3".
    const QStringList full{"form down A", "edit down A", "form press a", "edit press a"};
    QTest::newRow("preview on") << true << int(Qt::Key_A) << QString() << "" << full << "xya|3";
    QTest::newRow("preview off") << false << int(Qt::Key_A) << QString() << ""
                                 << QStringList{"edit down A", "edit press a"} << "xya|3";
    // Consuming the key going down leaves its character to be typed.
    QTest::newRow("form consumes key-down")
        << true << int(Qt::Key_A) << QString() << "form down"
        << QStringList{"form down A", "form press a", "edit press a"} << "xya|3";
    // The log equals the unconsumed one: the form ran before the control zeroed the key, and the
    // character still passes through both handlers.
    QTest::newRow("control consumes key-down")
        << true << int(Qt::Key_A) << QString() << "edit down" << full << "xya|3";
    // A null character stops the chain, so "edit press a" is missing from the log and the text
    // stays "xy|2".
    QTest::newRow("form consumes character")
        << true << int(Qt::Key_A) << QString() << "form press"
        << QStringList{"form down A", "edit down A", "form press a"} << "xy|2";
    // The control is last in the chain, so its consuming leaves no trace in the log; only the
    // unchanged text shows it.
    QTest::newRow("control consumes character")
        << true << int(Qt::Key_A) << QString() << "edit press" << full << "xy|2";
    // The field types what the handler left in the reference, so "a" arrives as "A".
    QTest::newRow("control replaces character")
        << true << int(Qt::Key_A) << QString() << "edit upper" << full << "xyA|3";
    // Left produces no key-press entries. Its effect shows in the cursor alone, which goes from 2
    // to 1.
    QTest::newRow("key without character") << true << int(Qt::Key_Left) << QString() << ""
                                           << QStringList{"form down Left", "edit down Left"} << "xy|1";
    // Here consuming does cancel the effect, unlike with a letter: no character follows that could
    // still act, so the cursor stays at 2 and the control's handler does not run.
    QTest::newRow("key without character consumed by form")
        << true << int(Qt::Key_Left) << QString() << "form down" << QStringList{"form down Left"} << "xy|2";
    QTest::newRow("key without character consumed by control")
        << true << int(Qt::Key_Left) << QString() << "edit down"
        << QStringList{"form down Left", "edit down Left"} << "xy|2";
    // Some keyboards give Delete a character; the key still types nothing and deletes.
    QTest::newRow("Delete carries no character") << true << int(Qt::Key_Delete) << QString(QChar(0x7f)) << ""
                                                 << QStringList{"form down Del", "edit down Del"} << "x|1";
}

// The field's handlers are registered by hand instead of through watch, because they must log
// first and then change the key or character. Logging after the change would record the emptied
// value.
void TestFormKeys::keyStrokeOrder() {
    QFETCH(bool, preview);
    QFETCH(int, key);
    QFETCH(QString, sentText);
    QFETCH(QString, consumer);
    QFETCH(QStringList, expectedLog);
    QFETCH(QString, expectedEdit);

    ProbeForm form;
    QLineEdit* edit = form.addEdit("edit");
    edit->setText("xy");
    // Setting the text leaves the cursor at the end, where Delete has nothing to remove. From
    // position 1 it takes the "y", which gives the expected "x|1".
    if (key == Qt::Key_Delete)
        edit->setCursorPosition(1);
    form.setKeyPreview(preview);
    form.formKeyDown = [&](int& k, Qt::KeyboardModifiers) {
        if (consumer == "form down")
            k = 0;
    };
    // ProbeForm calls this after logging and before it passes the same character to the base
    // window's handler, so the base sees the null character too.
    form.formKeyPress = [&](QChar& c) {
        if (consumer == "form press")
            c = QChar();
    };
    form.onKeyDown(edit, [&](int& k, Qt::KeyboardModifiers) {
        form.log << "edit down " + ProbeForm::keyName(k);
        if (consumer == "edit down")
            k = 0;
    });
    form.onKeyPress(edit, [&](QChar& c) {
        form.log << "edit press " + ProbeForm::charName(c);
        if (consumer == "edit press")
            c = QChar();
        if (consumer == "edit upper")
            c = c.toUpper();
    });
    // No enter or exit handler is registered here, so the log still holds only key entries when
    // the stroke is sent and needs no clearing.
    QVERIFY(showActive(form));
    edit->setFocus();

    // A null sentText lets QTest derive the character from the key. Only the Delete row gives its
    // own text, the character 0x7f, which keyClick would not let it choose.
    if (sentText.isNull())
        QTest::keyClick(edit, Qt::Key(key));
    else
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), sentText, Qt::NoModifier);

    QCOMPARE(form.log, expectedLog);
    // Text and cursor are compared together because Left changes only the cursor.
    QCOMPARE(QString("%1|%2").arg(edit->text()).arg(edit->cursorPosition()), expectedEdit);
}

// Enter has to pass over two kinds of closed field between "first" and "last": one inside a
// disabled panel and one that is hidden. All four are watched, so a focus that touched a closed
// field even briefly would appear in the log.
void TestFormKeys::enterMovesToNextOpenControl() {
    ProbeForm form;
    QLineEdit* first = form.addEdit("first");
    auto* closed = new QWidget(&form);
    closed->setGeometry(0, 100, 300, 40);
    QLineEdit* inClosed = form.addEdit("inClosed", closed);
    QLineEdit* hidden = form.addEdit("hidden");
    QLineEdit* last = form.addEdit("last");
    for (QLineEdit* edit : {first, inClosed, hidden, last})
        form.watch(edit);
    // Only the parent is disabled. The field inside never had its own flag changed, so the
    // skipping must follow the effective state.
    closed->setEnabled(false);
    hidden->hide();
    first->setFocus();
    QVERIFY(showActive(form));
    QCOMPARE(QApplication::focusWidget(), first);
    form.log.clear();

    // The field's key-down handling sees the Enter; its key-press handling never does.
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), last);
    // "form press CR" stands before the focus change and "first press CR" is absent: the move
    // happens in the form's character handling, which keeps the Enter from the field.
    QCOMPARE(form.log, (QStringList{"form down Return", "first down Return", "form press CR", "first exit",
                                    "last enter"}));

    // From the last control the tab order wraps to the first.
    QTest::keyClick(last, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), first);

    // Tab moves the focus before any handler sees the key.
    form.log.clear();
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), last);
    QCOMPARE(form.log, (QStringList{"first exit", "last enter"}));
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first);

    // Without the preview the Enter stays in the field and reaches its key-press handling.
    form.setKeyPreview(false);
    // The log is cleared after the preview is switched off, so the two entries expected below come
    // from this stroke alone. With no form entries there is also no move to the next field.
    form.log.clear();
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(form.log, (QStringList{"first down Return", "first press CR"}));
}

void TestFormKeys::enterFollowsWhatKeyDownLeftBehind_data() {
    QTest::addColumn<bool>("previewAfter");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<QStringList>("expectedLog");

    // The handler moves the focus (the new field's enter handler runs at once) and sets the preview.
    QTest::newRow("preview off: the Enter goes to the new field")
        << false << "second"
        << QStringList{"form down Return", "first down Return", "first exit", "second enter",
                       "second press CR"};
    // The preview stays on, so the form handles the character, and it moves on from the field
    // focused by then: "second" to "third", not "first" to "second". No "second press CR" appears,
    // since the move uses up the Enter.
    QTest::newRow("preview on: the Enter moves on from the new field")
        << true << "third"
        << QStringList{"form down Return", "first down Return", "first exit", "second enter",
                       "form press CR",    "second exit",       "third enter"};
}

// One Enter is split into two phases, and the second must use the focus and preview as the
// key-down handler left them, not as they were when the key was pressed.
void TestFormKeys::enterFollowsWhatKeyDownLeftBehind() {
    QFETCH(bool, previewAfter);
    QFETCH(QString, focusAfter);
    QFETCH(QStringList, expectedLog);

    ProbeForm form;
    QLineEdit* first = form.addEdit("first");
    QLineEdit* second = form.addEdit("second");
    QLineEdit* third = form.addEdit("third");
    for (QLineEdit* edit : {first, second, third})
        form.watch(edit);
    // This takes the place of the key-down handler that watch gave the field: the expected log has
    // a single "first down Return". It therefore repeats the logging before it moves the focus.
    form.onKeyDown(first, [&](int& key, Qt::KeyboardModifiers) {
        form.log << "first down " + ProbeForm::keyName(key);
        // The exit and enter handlers run inside this call, which is why their entries come before
        // any key-press entry.
        second->setFocus();
        form.setKeyPreview(previewAfter);
    });
    first->setFocus();
    QVERIFY(showActive(form));
    form.log.clear();

    QTest::keyClick(first, Qt::Key_Return);

    QCOMPARE(form.log, expectedLog);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    // In both rows the field in the middle receives no text from the Enter, whether it got the
    // character or passed it on.
    QVERIFY(second->text().isEmpty());
}

// The model has columns 0 to 2, and a hiddenColumn of -1 hides none. From column 2 the move wraps
// to 0 in the same row; with column 1 hidden, the move from 0 lands on 2.
void TestFormKeys::enterInGridMovesColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("hiddenColumn");
    QTest::addColumn<int>("expectedColumn");

    QTest::newRow("to the next column") << 1 << -1 << 2;
    QTest::newRow("from the last column to the first") << 2 << -1 << 0;
    QTest::newRow("over a hidden column") << 0 << 1 << 2;
}

void TestFormKeys::enterInGridMovesColumn() {
    QFETCH(int, column);
    QFETCH(int, hiddenColumn);
    QFETCH(int, expectedColumn);

    ProbeForm form;
    // The fields created before and after the grid give the Enter somewhere to go in the tab
    // order, so the later check that the grid kept the focus means something.
    QLineEdit* before = form.addEdit("before");
    QStandardItemModel model(3, 3);
    auto* grid = new QTableView(&form);
    grid->setObjectName("grid");
    grid->setGeometry(10, 100, 400, 150);
    grid->setModel(&model);
    if (hiddenColumn >= 0)
        grid->setColumnHidden(hiddenColumn, true);
    QLineEdit* after = form.addEdit("after");
    form.watch(grid);
    grid->setFocus();
    // Row 1 is the middle of three, so a move up or down by mistake would show in the index
    // compared below.
    grid->setCurrentIndex(model.index(1, column));
    QVERIFY(showActive(form));
    form.log.clear();

    QTest::keyClick(grid, Qt::Key_Return);

    QCOMPARE(grid->currentIndex(), model.index(1, expectedColumn));
    QCOMPARE(QApplication::focusWidget(), grid);
    // The Enter is passed on to the grid.
    QCOMPARE(form.log,
             (QStringList{"form down Return", "grid down Return", "form press CR", "grid press CR"}));
    Q_UNUSED(before);
    Q_UNUSED(after);
}

// Neither the button nor the field is watched, so the empty log speaks for the form-level
// handlers: an Enter on a focused button reaches neither of them, and the click leaves the focus
// where it was.
void TestFormKeys::enterOnFocusedButtonClicksIt() {
    ProbeForm form;
    QLineEdit* edit = form.addEdit("edit");
    auto* button = new QPushButton("Confirma", &form);
    button->setGeometry(10, 100, 80, 26);
    QSignalSpy clicks(button, &QPushButton::clicked);
    button->setFocus();
    QVERIFY(showActive(form));

    QTest::keyClick(button, Qt::Key_Return);

    QCOMPARE(clicks.count(), 1);
    QCOMPARE(QApplication::focusWidget(), button);
    QVERIFY(form.log.isEmpty());
    Q_UNUSED(edit);
}

// The enter and exit handlers follow the form's own current control, not every focus event Qt
// sends. Each section clears the log, changes the focus in one way and checks either the exact
// pair of entries or that nothing was logged.
void TestFormKeys::enterAndExitFollowTheFocusedControl() {
    ProbeForm form;
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 40, 615, 40);
    QLineEdit* first = form.addEdit("first", panel);
    QLineEdit* second = form.addEdit("second");
    auto* combo = new QComboBox(&form);
    combo->setObjectName("combo");
    combo->addItems({"1 - Boi", "2 - Vaca"});
    combo->setGeometry(10, 150, 120, 22);
    for (QWidget* control : std::initializer_list<QWidget*>{first, second, combo})
        form.watch(control);

    // The first activation enters the control focused before the window was shown.
    second->setFocus();
    QVERIFY(showActive(form));
    QCOMPARE(form.log, QStringList{"second enter"});

    // Focus moved by code: exit, then enter, before setFocus returns.
    form.log.clear();
    first->setFocus();
    QCOMPARE(form.log, (QStringList{"second exit", "first enter"}));

    // Losing and regaining the activation changes nothing.
    form.log.clear();
    // A second top-level window takes the activation, and with it the application's focus. When
    // the form is active again its field has the focus back, with neither exit nor enter logged.
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    QVERIFY(showActive(other));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), first);
    QVERIFY(form.log.isEmpty());

    // Nor does a popup taking the focus for a while.
    combo->setFocus();
    form.log.clear();
    combo->showPopup();
    // The popup opens and closes through the event loop, so these checks poll instead of testing
    // once.
    QTRY_VERIFY(QApplication::activePopupWidget());
    combo->hidePopup();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(QApplication::focusWidget(), combo);
    QVERIFY(form.log.isEmpty());

    // A control that loses the focus to nothing (its panel disabled) is left when the next one is entered.
    first->setFocus();
    form.log.clear();
    // Disabling the panel takes the focus from "first" with no successor, so its exit is held
    // back. It is logged only when "second" gets the focus, still ahead of that field's enter.
    panel->setEnabled(false);
    QVERIFY(form.log.isEmpty());
    second->setFocus();
    QCOMPARE(form.log, (QStringList{"first exit", "second enter"}));
}

// Three handlers fail in three phases: entering, key going down, and character. ScriptedDialogs
// collects the boxes, so the test can check their order and go on typing without anyone closing
// them.
void TestFormKeys::handlerErrorsAreShownAndWindowGoesOn() {
    platform::ScriptedDialogs dialogs;
    ProbeForm form;
    QLineEdit* first = form.addEdit("first");
    QLineEdit* second = form.addEdit("second");
    form.onKeyDown(first, [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_A)
            throw platform::Error("Falhou a tecla");
    });
    // This one throws a plain standard exception, which must reach the error box just as
    // platform::Error does.
    form.onEnter(first, [] { throw std::runtime_error("Falhou a entrada"); });
    form.formKeyPress = [](QChar& key) {
        if (key == u'b')
            throw platform::Error("Falhou o caractere");
    };
    // Starting on the other field keeps the failing enter handler from running during activation;
    // it runs once, at the explicit setFocus below.
    second->setFocus();
    QVERIFY(showActive(form));

    // An error in the key going down leaves its character to be typed.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_A);
    // An error in the character's handling loses that character only.
    QTest::keyClick(first, Qt::Key_B);
    QTest::keyClick(first, Qt::Key_C);
    QTest::keyClick(first, Qt::Key_Return);

    // "a" survived the failed key-down, "b" was lost with its failed character, and "c" shows that
    // typing goes on. The Enter still moved the focus to "second".
    QCOMPARE(first->text(), "ac");
    QCOMPARE(QApplication::focusWidget(), second);
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.messages[0].text, "Falhou a entrada");
    QCOMPARE(dialogs.messages[1].text, "Falhou a tecla");
    QCOMPARE(dialogs.messages[2].text, "Falhou o caractere");
    QCOMPARE(dialogs.messages[2].icon, platform::MessageIcon::Critical);
}

// Creation and showing are counted apart: polishing runs the creation handler without showing the
// window, and hiding and showing again adds to shown (2) but not to created (1).
void TestFormKeys::showAndCreateHandlers() {
    ProbeForm form;
    QCOMPARE(form.created, 0);
    // The creation handler of the descendant runs once the window is complete, before it is shown.
    form.ensurePolished();
    QCOMPARE(form.created, 1);
    QCOMPARE(form.shown, 0);

    QVERIFY(showActive(form));
    form.hide();
    QVERIFY(showActive(form));
    QCOMPARE(form.shown, 2);
    QCOMPARE(form.created, 1);
}

QTEST_MAIN(TestFormKeys)
#include "test_formkeys.moc"
