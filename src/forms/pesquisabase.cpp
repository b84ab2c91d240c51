/*
 * Builds and runs the common part of the search dialogs, from widgets and context menus to the
 * cycle that loads a query result into the grid. A use goes from beginUse through one or more
 * reload calls to endUse, and the query is bound to a connection only in between. Buttons, menu
 * actions and keys lead to search, accept or reject, and search itself comes from the derived
 * class. The grid, ResultModel and query are shared state: a load moves the rows from the query
 * into the model, and the grid's current row is passed on to the model.
 */
#include "forms/pesquisabase.h"

#include "forms/pesquisamodel.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace forms {

// Qt keeps override cursors on a stack, so the destructor's restore undoes exactly this push and
// nested scopes work.
WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

// The build order matters twice: each of the first three steps appends its part to windowLayout,
// which fixes the order from top to bottom, and buildMenus needs the grid and Word_Search to
// exist. The query starts on a default QSqlDatabase, so beginUse must come before a reload.
SearchDialog::SearchDialog(ConnectionSource connection, const QString& gridName, QWidget* parent)
    : QDialog(parent), connectionSource(std::move(connection)), query(QSqlDatabase()),
      model(new ResultModel(this)) {
    windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    buildToolBar();
    buildSearchRow();
    buildGrid(gridName);
    buildMenus();
}

SearchDialog::~SearchDialog() = default;

// The source is asked here and not in the constructor, so each use works on the connection that is
// current at that moment.
void SearchDialog::beginUse() {
    query = platform::Query(connectionSource());
}

// Replacing the query drops its hold on the connection; the model is emptied too, so no rows stay
// behind for the next use.
void SearchDialog::endUse() {
    model->close();
    query = platform::Query(QSqlDatabase());
}

void SearchDialog::buildToolBar() {
    toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(37);
    // The selector by object name keeps the white background and the border on this frame; a plain
    // rule would also reach the buttons inside it.
    toolBar->setStyleSheet(QStringLiteral("#ToolBar1 { background: white; border-bottom: 1px solid gray; }"));
    auto* row = new QHBoxLayout(toolBar);
    row->setContentsMargins(4, 5, 4, 5);
    row->setSpacing(2);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, toolBar);
        b->setObjectName(QLatin1String(name));
        // Without this, QDialog could pick one of these buttons as the default for Enter, a key
        // that eventFilter assigns itself.
        b->setAutoDefault(false);
        b->setMinimumSize(70, 26);
        row->addWidget(b);
        return b;
    };
    B_OK = button("B_OK", QStringLiteral("&OK"));
    B_Cancela = button("B_Cancela", QStringLiteral("&Cancela"));
    auto* divider = new QFrame(toolBar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);
    B_Localiza = button("B_Localiza", QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Matches the empty search text at the start; from then on the textChanged connection in
    // buildSearchRow keeps it in step.
    B_Localiza->setEnabled(false);
    row->addStretch();
    windowLayout->addWidget(toolBar);

    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(B_Localiza, &QPushButton::clicked, this,
            [this] { platform::guarded(this, [this] { search(); }); });
}

void SearchDialog::buildSearchRow() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 2, 4, 2);

    Panel5 = new QFrame(Panel1);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    searchColumn = new QVBoxLayout(Panel5);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(2);
    auto* fields = new QHBoxLayout;
    ComboBox1 = new QComboBox(Panel5);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    ComboBox2 = new QComboBox(Panel5);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operadores());
    Word_Search = new QLineEdit(Panel5);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    fields->addWidget(ComboBox1);
    fields->addWidget(ComboBox2);
    fields->addWidget(Word_Search, 1);
    searchColumn->addLayout(fields);
    row->addWidget(Panel5, 1);

    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* rules = new QVBoxLayout(Panel3);
    rules->setContentsMargins(0, 0, 0, 0);
    rules->setSpacing(0);
    auto radio = [&](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, Panel3);
        r->setObjectName(QLatin1String(name));
        rules->addWidget(r);
        return r;
    };
    RadioMaiuscula = radio("RadioMaiuscula", QStringLiteral("&Maiúsculas"));
    RadioMinuscula = radio("RadioMinuscula", QStringLiteral("Mi&núsculas"));
    RadioIdentico = radio("RadioIdentico", QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    row->addWidget(Panel3);
    windowLayout->addWidget(Panel1);

    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
}

void SearchDialog::buildGrid(const QString& gridName) {
    grid = new QTableView(this);
    grid->setObjectName(gridName);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumWidth(14);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    windowLayout->addWidget(grid, 1);

    // The connection must follow setModel, which gives the view a new selection model. An invalid
    // index, meaning no current row, reaches the model as -1.
    connect(
        grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { model->setCurrentRow(current.isValid() ? current.row() : -1); });
}

void SearchDialog::buildMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Keys are dispatched by eventFilter; the menus only name them.
    menuLocalizar = PopupMenu1->addAction(QStringLiteral("&Localizar\tF3"));
    menuLocalizar->setObjectName(QStringLiteral("Localizar1"));
    PopupMenu1->addSeparator();
    menuOK = PopupMenu1->addAction(QStringLiteral("OK\tEnter"));
    menuOK->setObjectName(QStringLiteral("OK1"));
    menuCancela = PopupMenu1->addAction(QStringLiteral("Cancela\tEsc"));
    menuCancela->setObjectName(QStringLiteral("Cancela1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    menuLocalizarTexto = PopupMenu2->addAction(QStringLiteral("Localizar\tEnter"));
    menuLocalizarTexto->setObjectName(QStringLiteral("Localizar2"));

    connect(menuLocalizar, &QAction::triggered, this,
            [this] { platform::guarded(this, [this] { search(); }); });
    connect(menuOK, &QAction::triggered, this, &QDialog::accept);
    connect(menuCancela, &QAction::triggered, this, &QDialog::reject);
    connect(menuLocalizarTexto, &QAction::triggered, this, [this] { searchFromText(); });

    auto popupOn = [this](QWidget* owner, QMenu* menu) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
                [owner, menu](const QPoint& at) { menu->popup(owner->mapToGlobal(at)); });
    };
    popupOn(this, PopupMenu1);
    popupOn(grid, PopupMenu1);
    popupOn(Word_Search, PopupMenu2);
}

// A search that finds a single row may accept the dialog, so the grid takes the focus only if the
// window is still visible. When search throws, the focus step is skipped and the operator stays in
// the text.
void SearchDialog::searchFromText() {
    platform::guarded(this, [this] {
        search();
        if (isVisible())
            grid->setFocus();
    });
}

// A combo box without a selection counts as an empty name, which searchCondition rejects with an
// error.
Condition SearchDialog::condition() const {
    const QString field = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    const QString operador = ComboBox2->currentIndex() >= 0 ? ComboBox2->currentText() : QString();
    const LetterCase rule = RadioMaiuscula->isChecked()   ? LetterCase::Upper
                            : RadioMinuscula->isChecked() ? LetterCase::Lower
                                                          : LetterCase::Identical;
    return searchCondition(field, operador, Word_Search->text(), rule);
}

// Closing the model first means that a failing open or load leaves an empty list, not the old
// rows. resultOpened must run before selectFirstRow because it may hide columns, and the first
// visible one is wanted.
void SearchDialog::reload() {
    model->close();
    query.open();
    model->load(query);
    query.close(); // the rows now live in the model
    resultOpened();
    selectFirstRow();
}

void SearchDialog::selectFirstRow() {
    if (model->records() == 0)
        return;
    int column = 0;
    // Skips hidden columns but stops at the last one: with three columns and column 0 hidden, the
    // result is column 1.
    while (column < model->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    grid->setCurrentIndex(model->index(0, column));
    model->setCurrentRow(0);
}

// Expects a finished reload. With no rows the window stays open for another try; with several, the
// current column is kept, and max turns the -1 of an invalid index into column 0.
void SearchDialog::applySingleRowRule() {
    if (model->records() == 1)
        accept();
    else if (model->records() > 1)
        grid->setCurrentIndex(model->index(0, std::max(grid->currentIndex().column(), 0)));
}

// Disabling the action also switches off F3, since eventFilter checks it.
void SearchDialog::offerSearch(bool on) {
    B_Localiza->setVisible(on);
    Panel1->setVisible(on);
    menuLocalizar->setEnabled(on);
}

// A position of -1 clears the selection, so a caller can subtract 1 from a 1-based number: 0
// becomes -1 and selects nothing.
void SearchDialog::chooseField(int position) {
    ComboBox1->setCurrentIndex(position >= 0 && position < ComboBox1->count() ? position : -1);
}

void SearchDialog::chooseOperator(int position) {
    ComboBox2->setCurrentIndex(position >= 0 && position < ComboBox2->count() ? position : -1);
}

// Falls back to row 0 when there are rows but the grid has no current index, so a filled list
// yields a row.
int SearchDialog::currentRow() const {
    if (model->records() == 0)
        return -1;
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() : 0;
}

void SearchDialog::showEvent(QShowEvent* event) {
    // Children are all in place by now; installing twice is harmless.
    installEventFilter(this);
    // The search covers nested children, including those a derived constructor added. Key presses
    // go to the focused widget first, so the filter has to sit on each one, not just on the
    // dialog.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    QDialog::showEvent(event);
}

// Returning true ends the event here, before the focused control sees it; other events take the
// base class path.
bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    // An open menu or drop-down list is a window of its own and keeps its keys. The keypad flag is
    // masked out because the numeric Enter carries it, while a combination such as Shift+F3 passes
    // through.
    if (!widget || widget->window() != this || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_F3:
        if (menuLocalizar->isEnabled())
            menuLocalizar->trigger();
        // F3 is consumed even while the action is disabled, so it does not reach the control.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (watched == Word_Search ? menuLocalizarTexto : menuOK)->trigger();
        return true;
    case Qt::Key_Escape:
        menuCancela->trigger();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace forms
