#include "forms/pesquisaglobal7.h"

#include "forms/pesquisamodel.h"
#include "platform/dialogs.h"
#include "platform/error.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>

namespace {

const QString rowidName = QStringLiteral("ROWID");

// The caller names a field as the suite's Oracle reports an unquoted name, in capitals; the server engine
// folds the same unquoted name to small letters instead. A name in mixed case was quoted where it was made
// and stays as it is.
QString nameOnEngine(const QString& field, platform::Dialect dialect) {
    return dialect == platform::Dialect::PostgreSQL && field == field.toUpper() ? field.toLower() : field;
}

} // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QSqlDatabase connection, QWidget* parent)
    : TF_PesquisaGlobal7(ConnectionSource([connection] { return connection; }), parent) {}

TF_PesquisaGlobal7::TF_PesquisaGlobal7(ConnectionSource connection, QWidget* parent)
    : SearchDialog(std::move(connection), QStringLiteral("DBGrid1"), parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(506, 360);
    Panel1->setFixedHeight(54);
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    grid->horizontalHeader()->setFont(bold);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { platform::guarded(this, [this, column] { DBGrid1TitleClick(column); }); });
    connect(grid, &QTableView::doubleClicked, this, &QDialog::accept);
}

QVariant TF_PesquisaGlobal7::Open(const QString& SQL, int resultField, int defaultField, int defaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    // The list is closed and the connection let go however the use ends.
    const auto end = qScopeGuard([this] { endUse(); });
    beginUse();

    // The server engine names every subquery of a FROM.
    const bool namesSubqueries = query.dialect() == platform::Dialect::PostgreSQL;
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL,
                      namesSubqueries ? QStringLiteral(") PESQUISA") : QStringLiteral(")"),
                      forms::whereMarker, forms::orderMarker};
    const QString orderField = nameOnEngine(forms::trimmedText(OrderField), query.dialect());
    if (!orderField.isEmpty())
        forms::replaceOrder(lines, orderField, query.dialect());
    query.setSql(lines);
    reload();
    grid->resizeColumnsToContents();

    if (Style == pgWordSearch) {
        offerSearch(true);
        QStringList fields = model->fieldNames();
        qsizetype rowid = -1;
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i].toUpper() == rowidName)
                rowid = i;
        // The chosen field is counted over all columns, the ROWID one included, but ROWID is not offered.
        const int chosen = defaultField - 1;
        const bool chosenExists = chosen >= 0 && chosen < fields.size() && chosen != rowid;
        if (rowid >= 0)
            fields.removeAt(rowid);
        ComboBox1->clear();
        ComboBox1->addItems(fields);
        chooseField(chosenExists ? (rowid >= 0 && chosen > rowid ? chosen - 1 : chosen) : -1);
        chooseOperator(defaultOperator - 1);
        tag_ = 1;
    } else {
        offerSearch(false);
        tag_ = 0;
    }

    if (exec() != QDialog::Accepted)
        return {};
    // After a failed search or sort the list is closed and has no columns: the field is outside it.
    const int field = resultField - 1;
    if (field < 0 || field >= model->fieldCount())
        throw platform::Error(
            QStringLiteral("O campo de retorno %1 não existe no resultado da pesquisa!").arg(resultField));
    const int row = currentRow();
    return row < 0 ? QVariant() : model->value(row, field);
}

void TF_PesquisaGlobal7::search() {
    const forms::Condition condition = this->condition();
    forms::WaitCursor wait;
    forms::replaceCondition(query.sql(), condition.line);
    query.setParam(forms::searchParameter, platform::ParamType::Text, condition.value);
    reload();
    applySingleRowRule();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column) {
    const int field = model->fieldOfColumn(column);
    if (field < 0)
        return;
    const QString name = model->fieldNames().at(field);
    forms::WaitCursor wait;
    forms::replaceOrder(query.sql(), name, query.dialect());
    reload();
}

void TF_PesquisaGlobal7::resultOpened() {
    for (int column = 0; column < model->columnCount(); ++column)
        grid->setColumnHidden(column, model->fieldNames().at(column).toUpper() == rowidName);
}

void TF_PesquisaGlobal7::showEvent(QShowEvent* event) {
    SearchDialog::showEvent(event);
    if (tag_ == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        grid->setFocus();
    }
}
