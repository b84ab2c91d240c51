/*
 * Runs a caller's SELECT in a modal window and returns one column of the chosen rows. Open drives
 * a use: prepare runs the statement unfiltered and lays the grid out from the fields it finds, the
 * window is shown, and chosenValues reads the answer from the model. FormShow starts the first
 * search, the filter boxes start further ones. Each search rebuilds the statement from
 * parametrosPesquisa, so the parameters must stay as they are until the window closes. Marks live
 * only in the model's memory.
 */
#include "forms/pesquisaglobal7report.h"

#include "forms/pesquisamodel.h"
#include "platform/dialogs.h"
#include "platform/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString selName = QStringLiteral("SEL");
const QColor selectedBackground(10, 36, 106);

enum Marking { markAll, unmarkAll, invertMarks };

// Selected rows white on dark blue; other rows red when the row is inactive, black otherwise.
class RowColours : public QStyledItemDelegate {
public:
    RowColours(std::function<bool(const QModelIndex&)> inactive, QObject* parent)
        : QStyledItemDelegate(parent), inactive_(std::move(inactive)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        const bool selected = cell.state.testFlag(QStyle::State_Selected);
        painter->fillRect(cell.rect, selected ? selectedBackground : cell.palette.color(QPalette::Base));
        // With the state left on, the base class would paint the style's highlight over the fill
        // and take the text colour from HighlightedText, not from the Text colour set below.
        cell.state.setFlag(QStyle::State_Selected, false);
        const QColor text = selected           ? QColor(Qt::white)
                            : inactive_(index) ? QColor(Qt::red)
                                               : QColor(Qt::black);
        cell.palette.setColor(QPalette::Text, text);
        cell.palette.setColor(QPalette::WindowText, text);
        QStyledItemDelegate::paint(painter, cell, index);
    }

private:
    std::function<bool(const QModelIndex&)> inactive_;
};

} // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QSqlDatabase connection, QWidget* parent)
    : TF_PesquisaGlobal7Report(ConnectionSource([connection] { return connection; }), parent) {}

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(ConnectionSource connection, QWidget* parent)
    : SearchDialog(std::move(connection), QStringLiteral("cxGrid1"), parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);
    Panel1->setFixedHeight(57);

    pnlAtivo = new QFrame(Panel5);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* boxes = new QHBoxLayout(pnlAtivo);
    boxes->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    boxes->addWidget(chkAtivos);
    boxes->addWidget(chkInativos);
    boxes->addStretch();
    searchColumn->addWidget(pnlAtivo);

    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setMinimumSectionSize(20);
    grid->setItemDelegate(
        new RowColours([this](const QModelIndex& index) { return showsInactive(index); }, grid));

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto* buttons = new QHBoxLayout(pnlMultiplasSelecao);
    buttons->setContentsMargins(2, 0, 2, 0);
    auto button = [&](const char* name, QStyle::StandardPixmap picture, const QString& hint, Marking how) {
        auto* b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(picture));
        b->setToolTip(hint);
        buttons->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, how] { platform::guarded(this, [this, how] { markRows(how); }); });
        return b;
    };
    b_SelecionarTodos =
        button("b_SelecionarTodos", QStyle::SP_DialogYesButton, QStringLiteral("Selecionar Todos"), markAll);
    b_DesmarcarTodos =
        button("b_DesmarcarTodos", QStyle::SP_DialogNoButton, QStringLiteral("Desmarcar Todos"), unmarkAll);
    b_InverterSelecao = button("b_InverterSelecao", QStyle::SP_BrowserReload,
                               QStringLiteral("Inverter Seleção"), invertMarks);
    buttons->addStretch();
    windowLayout->addWidget(pnlMultiplasSelecao);

    connect(chkAtivos, &QCheckBox::toggled, this, [this] { chkClick(); });
    connect(chkInativos, &QCheckBox::toggled, this, [this] { chkClick(); });
    connect(grid, &QTableView::doubleClicked, this, [this] { cxGrid1DBTableView1DblClick(); });
}

// The guard runs endUse on every way out, a failing beginUse included. done resets the parameters
// only when the window is not accepted, so the accepted path resets them itself.
std::optional<QStringList> TF_PesquisaGlobal7Report::Open() {
    const auto end = qScopeGuard([this] { endUse(); });
    try {
        beginUse();
        prepare();
    } catch (const std::exception&) {
        // The caller learns of the failure by receiving no list.
        LimpaParametros();
        return std::nullopt;
    }
    if (exec() != QDialog::Accepted)
        return std::nullopt; // closing the window reset the parameters
    std::optional<QStringList> list;
    try {
        list = chosenValues();
    } catch (const std::exception&) {
        // A list filled only in part would pass for the operator's whole choice: no list instead.
    }
    LimpaParametros();
    return list;
}

// Order matters: the statement must have run before the flag can be looked up among its fields,
// and layoutColumns must have filled the field list before the default field is chosen.
void TF_PesquisaGlobal7Report::prepare() {
    TParametrosPesquisa& p = parametrosPesquisa;
    multi = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multi);
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QStringLiteral("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    MontaSqlPesquisa();

    // The flag row filters by a column of the result; a flag name that names none (a statement that only
    // mentions ATIVO inside another word, say) would make every search fail, so it shows no flag row.
    const int flagField = p.nomeCampoAtivo.isEmpty() ? -1 : model->indexOfField(p.nomeCampoAtivo);
    // Kept in the result's own spelling: the lookup ignores letter case, but flagCondition writes
    // the name as a quoted identifier, where case can count.
    flagColumn = flagField >= 0 ? model->fieldNames().at(flagField) : QString();
    pnlAtivo->setVisible(flagField >= 0);
    offerSearch(true);
    layoutColumns(flagField);
    // Both defaults count from one: "2" becomes position 1, and a value that is no number becomes
    // -1.
    chooseField(p.DefaultField.toInt() - 1);
    chooseOperator(p.DefaultOperator.toInt() - 1);
}

// Single selection leaves the check column unbound and shifts each field one to the right. With
// ID, NOME, ATIVO and ATIVO as flag, columns 1 to 3 get fields 0 to 2 and column 10 gets field 2
// again; entries is 2 and n is 3, so columns 1 and 2 are shown. With SEL in front in
// multi-selection, n is 3 as well and columns 0 to 2 are shown.
void TF_PesquisaGlobal7Report::layoutColumns(int flagField) {
    const QStringList fields = model->fieldNames();
    QVector<int> binding(gridColumns, -1);
    binding[grdAtivo] = flagField;
    int flagEntry = -1;
    int selEntry = -1;
    for (int k = 0; k < fields.size(); ++k) {
        const QString upper = fields[k].toUpper();
        if (upper == parametrosPesquisa.nomeCampoAtivo)
            flagEntry = k;
        if (multi && upper == selName)
            selEntry = k;
        const int column = multi ? k : k + 1;
        if (column >= gridColumns)
            throw platform::Error(QStringLiteral("A pesquisa tem colunas demais: no máximo %1!")
                                      .arg(gridColumns - (multi ? 0 : 1)));
        binding[column] = k; // a field on the flag's column takes it over and is not shown
    }
    model->bindColumns(binding);
    model->setCheckColumn(multi ? grdColunSelecionado : -1);

    const int entries = static_cast<int>(fields.size()) - (flagEntry >= 0 ? 1 : 0); // SEL still counted
    const int n = entries + (multi ? 0 : 1);
    columnShown.fill(false, gridColumns);
    // The loop stops before grdAtivo, so that column stays hidden. The test against n - 1 cuts off
    // the flag's other place among the data columns, which relies on the flag being the last
    // field.
    for (int c = 0; c < grdAtivo; ++c)
        columnShown[c] = binding[c] >= 0 && c <= n - 1 && (c != grdColunSelecionado || multi);
    resultOpened();

    QHeaderView* header = grid->horizontalHeader();
    if (entries <= 3) {
        header->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        header->setSectionResizeMode(QHeaderView::Interactive);
        grid->resizeColumnsToContents();
        grid->setColumnWidth(grdColunSelecionado, 41);
        grid->setColumnWidth(1, std::max(grid->columnWidth(1), 50));
    }

    // Positions in ComboBox1 differ from field numbers: with SEL, ID, NOME, ATIVO in
    // multi-selection, NOME is position 1 but field 2.
    QStringList offered;
    for (int k = 0; k < fields.size(); ++k)
        if (k != flagEntry && k != selEntry)
            offered << fields[k];
    ComboBox1->clear();
    ComboBox1->addItems(offered);
    selectFirstRow(); // binding the columns anew cleared the current row
}

void TF_PesquisaGlobal7Report::resultOpened() {
    for (int c = 0; c < columnShown.size(); ++c)
        grid->setColumnHidden(c, !columnShown[c]);
}

QStringList TF_PesquisaGlobal7Report::chosenValues() const {
    const int field = ResultField + (multi ? 1 : 0);
    if (field < 0 || field >= model->fieldCount())
        throw platform::Error(
            QStringLiteral("O campo de retorno %1 não existe no resultado da pesquisa!").arg(ResultField));
    QStringList values;
    if (!multi) {
        const int row = currentRow();
        values << (row < 0 ? QString() : model->text(row, field));
    } else if (model->records() == 1) {
        values << model->text(0, field);
    } else {
        const int sel = selField();
        // Compared as displayed text, so a mark stored as 1, 1.0 or the text 1 counts, and null
        // does not.
        for (int row = 0; row < model->records(); ++row)
            if (model->text(row, sel) == u'1')
                values << model->text(row, field);
    }
    return values;
}

// The caller's text stays one list element however many lines it has, so a marker line inside it
// is not taken for a section marker. Wrapping it as T lets conditions name the result's columns,
// aliases included.
QStringList TF_PesquisaGlobal7Report::statementLines() const {
    return {QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
            forms::whereMarker, forms::orderMarker};
}

// Closing first makes sure that a failing statement leaves no fields or rows of an earlier use
// behind. No condition is added, so no parameter needs binding.
void TF_PesquisaGlobal7Report::MontaSqlPesquisa() {
    model->close();
    query.setSql(statementLines());
    reload();
}

// Also drops a flag name that prepare filled in by itself, which would otherwise be taken for the
// next caller's own.
void TF_PesquisaGlobal7Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

void TF_PesquisaGlobal7Report::search() {
    // isHidden tells whether prepare hid the flag row; isVisible would also be false whenever the
    // window itself is not shown.
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        platform::Dialogs::current().message(
            this, QStringLiteral("Informação"),
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
            platform::MessageIcon::Information);
        return;
    }
    const forms::Condition condition = this->condition();
    forms::WaitCursor wait;
    QStringList lines = statementLines();
    forms::replaceCondition(lines, condition.line);
    // The line lands below the order marker, but that is an SQL comment, so its AND still
    // continues the WHERE condition above.
    if (!pnlAtivo->isHidden())
        lines << flagCondition();
    query.setSql(lines);
    query.setParam(forms::searchParameter, platform::ParamType::Text, condition.value);
    reload();
    // Ticking a filter box must not close the window just because a single row is left.
    if (!vAtualizandoCheck)
        applySingleRowRule();
}

// search has already turned away the case of neither box ticked, so an unticked chkAtivos means
// inactive rows only: AND "ATIVO" = 0. Both ticked means no restriction, and only then do rows
// with a null flag appear.
QString TF_PesquisaGlobal7Report::flagCondition() const {
    if (chkAtivos->isChecked() && chkInativos->isChecked())
        return QString();
    const QString value = chkAtivos->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral(" AND ") + forms::quotedName(flagColumn) + QStringLiteral(" = ") + value + u' ';
}

int TF_PesquisaGlobal7Report::selField() const {
    const int sel = model->indexOfField(selName);
    if (sel < 0)
        throw platform::Error(QStringLiteral("A pesquisa não tem a coluna SEL!"));
    return sel;
}

// The flag is read from column grdAtivo, which holds data though it is hidden. Anything but 1
// counts as inactive, null included.
bool TF_PesquisaGlobal7Report::showsInactive(const QModelIndex& index) const {
    return !pnlAtivo->isHidden() && index.siblingAtColumn(grdAtivo).data().toString() != u'1';
}

void TF_PesquisaGlobal7Report::showEvent(QShowEvent* event) {
    SearchDialog::showEvent(event);
    // The first search runs once the window's event loop is running, so that a single row found can
    // close the window.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TF_PesquisaGlobal7Report::FormShow() {
    // The queued call can arrive after the window has been closed again.
    if (!isVisible())
        return;
    vAtualizandoCheck = false;
    // Changing a box here runs chkClick, which leaves vAtualizandoCheck false, so the search at
    // the end still applies the single-row rule.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    Word_Search->setFocus();
    Word_Search->selectAll();
    platform::guarded(this, [this] { search(); });
}

void TF_PesquisaGlobal7Report::chkClick() {
    platform::guarded(this, [this] {
        vAtualizandoCheck = true;
        // Cleared even when search throws; left set, it would switch the single-row rule off for
        // later searches.
        const auto clear = qScopeGuard([this] { vAtualizandoCheck = false; });
        search();
    });
}

void TF_PesquisaGlobal7Report::markRows(int how) {
    if (model->records() == 0)
        return;
    const int sel = selField();
    for (int row = 0; row < model->records(); ++row) {
        const bool marked =
            how == markAll || (how == invertMarks && model->value(row, sel).toDouble() == 0.0);
        model->setValue(row, sel, marked ? 1 : 0);
    }
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick() {
    platform::guarded(this, [this] {
        if (model->records() == 0)
            return;
        // Adds the row to those already marked. With no current row setValue throws, so accept is
        // not reached.
        if (multi)
            model->setValue(currentRow(), selField(), 1);
        accept();
    });
}

void TF_PesquisaGlobal7Report::done(int result) {
    if (result != QDialog::Accepted)
        LimpaParametros();
    QDialog::done(result);
}
