/*
 * Holds a query's result in memory and presents it to a Qt table view. load and close replace
 * fields and rows as a whole, while the binding and the check column outlive them, so a new search
 * keeps the grid's layout. The view's requests go from grid column to field through fieldOfColumn,
 * then to the stored row. Shown text and the tick of the check column share displayText, so a
 * value is ticked when it displays as 1.
 */
#include "forms/pesquisamodel.h"

#include "platform/error.h"
#include "platform/query.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace forms {

namespace {

// Whole numbers lose their fraction, so 1.0 gives 1 as the mark tests need, while 2.5 stays 2.5.
// The limit lies just below 2 to the power of 53, up to which a double holds each integer exactly;
// infinity and NaN fail the test and take the plain conversion.
QString displayText(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qlonglong>(d));
        return v.toString();
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return v.toString();
    }
}

} // namespace

void ResultModel::load(platform::Query& query) {
    beginResetModel();
    fields_ = query.fieldNames();
    rows_.clear();
    rows_.reserve(query.recordCount());
    for (query.first(); !query.eof(); query.next()) {
        QVector<QVariant> row;
        row.reserve(fields_.size());
        for (int f = 0; f < fieldCount(); ++f)
            row << query.value(f);
        rows_ << std::move(row);
    }
    // Leaves the query on its first record instead of at the end.
    query.first();
    open_ = true;
    currentRow_ = -1;
    endResetModel();
}

void ResultModel::close() {
    beginResetModel();
    open_ = false;
    fields_.clear();
    rows_.clear();
    currentRow_ = -1;
    endResetModel();
}

int ResultModel::indexOfField(const QString& name) const {
    for (int f = 0; f < fieldCount(); ++f)
        if (fields_[f].compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

// The messages count from one, so field 0 is reported as 1. On a closed model the field check is
// the one that fails.
void ResultModel::checkCell(int row, int field) const {
    if (field < 0 || field >= fieldCount())
        throw platform::Error(
            QStringLiteral("O campo %1 não existe no resultado da pesquisa!").arg(field + 1));
    if (row < 0 || row >= records())
        throw platform::Error(
            QStringLiteral("O registro %1 não existe no resultado da pesquisa!").arg(row + 1));
}

QVariant ResultModel::value(int row, int field) const {
    checkCell(row, field);
    return rows_[row][field];
}

QString ResultModel::text(int row, int field) const {
    return displayText(value(row, field));
}

// A field can be bound to two columns, as the flag is, so each column showing it is announced. The
// value is stored first because views read it back on the signal.
void ResultModel::setValue(int row, int field, const QVariant& value) {
    checkCell(row, field);
    rows_[row][field] = value;
    for (int c = 0; c < columnCount(); ++c)
        if (fieldOfColumn(c) == field)
            emit dataChanged(index(row, c), index(row, c));
}

void ResultModel::bindColumns(const QVector<int>& fieldOfColumn) {
    beginResetModel();
    binding_ = fieldOfColumn;
    endResetModel();
}

// Also covers a binding that names more fields than the present result has: with binding {-1, 0,
// 1} and one field, column 2 gives -1. A result that is not negative can index fields_ directly.
int ResultModel::fieldOfColumn(int column) const {
    const int field = binding_.isEmpty() ? column : binding_.value(column, -1);
    return field >= 0 && field < fieldCount() ? field : -1;
}

void ResultModel::setCheckColumn(int column) {
    beginResetModel();
    checkColumn_ = column;
    endResetModel();
}

void ResultModel::setCurrentRow(int row) {
    const int before = currentRow_;
    // Stored before the signals, so that the old row repaints without its arrow.
    currentRow_ = row;
    if (before >= 0 && before < records())
        emit headerDataChanged(Qt::Vertical, before, before);
    if (row >= 0 && row < records())
        emit headerDataChanged(Qt::Vertical, row, row);
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : records();
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return binding_.isEmpty() ? fieldCount() : static_cast<int>(binding_.size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    const int field = fieldOfColumn(index.column());
    if (!index.isValid() || field < 0 || index.row() >= records())
        return {};
    const QVariant& v = rows_[index.row()][field];
    // Other roles return nothing here, so no 1 or 0 is drawn beside the box.
    if (index.column() == checkColumn_)
        return role == Qt::CheckStateRole ? QVariant(displayText(v) == u'1' ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role == Qt::DisplayRole)
        return displayText(v);
    return {};
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int field = fieldOfColumn(index.column());
    if (!index.isValid() || index.column() != checkColumn_ || role != Qt::CheckStateRole || field < 0)
        return false;
    setValue(index.row(), field, value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0);
    return true;
}

// No cell is given the editable flag, so no text editor opens; a tick needs only
// ItemIsUserCheckable and arrives through setData.
Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == checkColumn_ && fieldOfColumn(index.column()) >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == currentRow_ ? QStringLiteral("\u25B6") : QString();
    const int field = fieldOfColumn(section);
    return section == checkColumn_ || field < 0 ? QString() : fields_[field];
}

} // namespace forms
