/*
 * Builds the suite's base window, with a white tool bar strip across its top, and runs the hooks
 * that a descendant overrides. Keys and focus changes reach it through the Dispatcher, which calls
 * FormKeyDown and FormKeyPress when KeyPreview is on, then the handlers registered with onKeyDown,
 * onKeyPress, onEnter and onExit. Showing goes through showOrThrow, while event() turns Qt's
 * polish, show and hide events into FormCreate, FormShow and the end of a modal loop. quitModal_
 * and showFailure_ point at locals of running calls, so both must be cleared before those calls
 * return.
 */
#include "forms/globalform.h"

#include "forms/formdispatcher.h"
#include "platform/dialogs.h"

#include <QAbstractItemView>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int toolBarStripHeight = 37;

QFrame* whitePanel(const QString& name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    // Without auto fill a child widget does not paint its Window colour, and the white set below
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

// Focus may sit in a cell editor inside the grid, so the search climbs the parents. A null widget,
// or none found below the window, gives nullptr.
QAbstractItemView* enclosingGrid(QWidget* widget, const QWidget* window) {
    for (QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (auto* grid = qobject_cast<QAbstractItemView*>(w))
            return grid;
    return nullptr;
}

bool isColumnHidden(const QAbstractItemView& grid, int column) {
    if (const auto* table = qobject_cast<const QTableView*>(&grid))
        return table->isColumnHidden(column);
    if (const auto* tree = qobject_cast<const QTreeView*>(&grid))
        return tree->isColumnHidden(column);
    // A view of another kind counts all its columns as visible.
    return false;
}

// The grid's current cell moves one column to the right, from the last column back to the first.
void selectNextColumn(QAbstractItemView& grid) {
    const QModelIndex current = grid.currentIndex();
    if (!current.isValid())
        return;
    const int columns = current.model()->columnCount(current.parent());
    // With 4 columns and the current one 3, step 1 gives (3 + 1) % 4 = 0. The last step comes back
    // to the starting column, so a lone visible column stays current, and with all hidden nothing
    // moves.
    for (int step = 1; step <= columns; ++step) {
        const int column = (current.column() + step) % columns;
        if (!isColumnHidden(grid, column)) {
            grid.setCurrentIndex(current.siblingAtColumn(column));
            return;
        }
    }
}

} // namespace

TCF_Global_Form7::TCF_Global_Form7(QWidget* parent)
    : QWidget(parent, Qt::Window), dispatcher_(std::make_unique<Dispatcher>(*this)) {
    setObjectName(QStringLiteral("CF_Global_Form7"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFixedSize(615, 335);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    Panel_ToolBar = whitePanel(QStringLiteral("Panel_ToolBar"), this);
    Panel_ToolBar->setGeometry(0, 0, width(), toolBarStripHeight);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(3);

    Panel_TopToolBar = whitePanel(QStringLiteral("Panel_TopToolBar"), Panel_ToolBar);
    Panel_TopToolBar->setFixedHeight(5);

    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The three pieces fill the strip exactly: 5 above, 37 - 5 - 3 = 29 here and 3 for the bevel.
    ToolBar1->setFixedHeight(toolBarStripHeight - 5 - 3);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setPalette(Panel_ToolBar->palette());

    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setFixedSize(4, 26);
    ToolBar1->addWidget(Template_Separator1);

    Panel_Separator_1 = whitePanel(QStringLiteral("Panel_Separator_1"), ToolBar1);
    Panel_Separator_1->setFixedSize(1, 26);
    ToolBar1->addWidget(Panel_Separator_1);

    strip->addWidget(Panel_TopToolBar);
    strip->addWidget(ToolBar1);
    strip->addStretch();
    strip->addWidget(Bevel_Panel);
}

TCF_Global_Form7::~TCF_Global_Form7() {
    // A window destroyed while modal must still end its loop, or showModal would never return.
    if (quitModal_)
        quitModal_();
}

bool TCF_Global_Form7::KeyPreview() const {
    return keyPreview_;
}

void TCF_Global_Form7::setKeyPreview(bool on) {
    keyPreview_ = on;
}

void TCF_Global_Form7::onKeyDown(QWidget* control, KeyDownHandler handler) {
    // The control's entry is created on first use and dropped when the control is destroyed.
    // Registering again replaces the earlier handler.
    dispatcher_->handlersOf(control).keyDown = std::move(handler);
}

void TCF_Global_Form7::onKeyPress(QWidget* control, KeyPressHandler handler) {
    dispatcher_->handlersOf(control).keyPress = std::move(handler);
}

void TCF_Global_Form7::onEnter(QWidget* control, FocusHandler handler) {
    dispatcher_->handlersOf(control).enter = std::move(handler);
}

void TCF_Global_Form7::onExit(QWidget* control, FocusHandler handler) {
    dispatcher_->handlersOf(control).exit = std::move(handler);
}

void TCF_Global_Form7::showModal() {
    const QPointer<TCF_Global_Form7> alive(this);
    if (isVisible())
        hide(); // the modality of a window changes only while it is hidden
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    quitModal_ = [&loop] { loop.quit(); };
    // Declared after the loop so that it runs first, also when showOrThrow throws: quitModal_
    // refers to the loop and must not outlive it.
    const auto leaving = qScopeGuard([&] {
        if (!alive)
            return;
        quitModal_ = nullptr;
        if (!isVisible())
            setWindowModality(Qt::NonModal);
    });
    showOrThrow();
    // FormShow may already have hidden or destroyed the window. A quit that came before exec would
    // not stop it, so the loop starts only for a window still on screen.
    if (alive && isVisible())
        loop.exec(QEventLoop::DialogExec);
}

void TCF_Global_Form7::showModeless() {
    showOrThrow();
}

// Qt delivers the show event from inside show(), where no exception may pass; FormShow's error is kept
// and thrown once show() has returned.
void TCF_Global_Form7::showOrThrow() {
    const QPointer<TCF_Global_Form7> alive(this);
    std::exception_ptr failure;
    showFailure_ = &failure;
    show();
    if (alive)
        showFailure_ = nullptr;
    if (!failure)
        return;
    // A window whose FormShow failed does not stay on screen while the error travels to the
    // caller.
    if (alive)
        hide();
    std::rethrow_exception(failure);
}

void TCF_Global_Form7::FormKeyDown(int&, Qt::KeyboardModifiers) {}

void TCF_Global_Form7::FormKeyPress(QChar& key) {
    if (key != QChar(u'\r'))
        return;
    // Inside a grid the character is left as it is, so the focused control's own key press handler
    // still gets Enter.
    if (QAbstractItemView* grid = enclosingGrid(focusWidget(), this)) {
        selectNextColumn(*grid);
        return;
    }
    // The null character tells the dispatcher to stop: neither the control's handler nor the
    // control sees this Enter, which acts as Tab instead.
    key = QChar();
    focusNextPrevChild(true);
}

void TCF_Global_Form7::FormShow() {}

void TCF_Global_Form7::FormCreate() {}

bool TCF_Global_Form7::event(QEvent* event) {
    // A spontaneous show comes from the window system, as when a minimised window is restored; it
    // neither centres the window again nor runs FormShow.
    const bool ownShow = event->type() == QEvent::Show && !event->spontaneous();
    if (ownShow) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            const QSize frame = frameGeometry().size(); // the frame's margins once the window exists
            move(area.x() + (area.width() - frame.width()) / 2,
                 area.y() + (area.height() - frame.height()) / 2);
        }
    }
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Polish:
        // The first polish comes after construction is complete, so the descendant's FormCreate runs.
        if (!created_) {
            // Set before the call, so a polish arriving during FormCreate, or after it failed,
            // does not run it twice.
            created_ = true;
            platform::guarded(this, [this] { FormCreate(); });
        }
        break;
    case QEvent::Show:
        // Only a show made through showOrThrow has a place to keep the error; a plain show() has
        // its error handled on the spot.
        if (ownShow && showFailure_) {
            try {
                FormShow();
            } catch (...) {
                *showFailure_ = std::current_exception();
            }
        } else if (ownShow) {
            platform::guarded(this, [this] { FormShow(); });
        }
        break;
    case QEvent::Hide:
        // Minimising hides the window spontaneously and must not end the modal loop.
        if (!event->spontaneous() && quitModal_)
            quitModal_();
        break;
    case QEvent::Resize:
        // The strip belongs to no layout of the window, so its width is followed by hand.
        Panel_ToolBar->setGeometry(0, 0, width(), toolBarStripHeight);
        break;
    default:
        break;
    }
    return result;
}

void TCF_Global_Form7::runGuarded(const std::function<void()>& handler) {
    // A throw abandons the rest of the handler, and the dispatcher's flags set at its end stay
    // false, which keeps the key from the control. Only std::exception is caught.
    try {
        handler();
    } catch (const std::exception& error) {
        handlerFailed(error);
    }
}

void TCF_Global_Form7::handlerFailed(const std::exception& error) {
    platform::showError(error, this);
}
