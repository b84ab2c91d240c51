#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace platform {
class Query;
}

namespace forms {

// The whole result of a search statement, held in memory and shown by the dialog's grid. Grid columns
// show result fields through a binding (by default one column per field). Values are only read, except
// the marks of the check column, which change in memory and never reach the database. A closed model
// (before the first load, or after a load failed) has no fields and no rows.
class ResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Copies the open query's whole result.
    void load(platform::Query& query);
    void close();
    bool isOpen() const { return open_; }

    const QStringList& fieldNames() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    int indexOfField(const QString& name) const; // letter case ignored; the first match, -1 when none
    int records() const { return static_cast<int>(rows_.size()); }

    // A field or row outside the result throws platform::Error. Null reads as an invalid QVariant.
    QVariant value(int row, int field) const;
    // The value as the grid shows it; null is the empty text.
    QString text(int row, int field) const;
    void setValue(int row, int field, const QVariant& value);

    // Grid columns: the field each shows, -1 for none. Empty (the default): one column per field.
    void bindColumns(const QVector<int>& fieldOfColumn);
    int fieldOfColumn(int column) const;
    // The column shown as a check box without title: ticked when its field holds 1; the operator can tick
    // it, which stores 1 or 0. -1 for none.
    void setCheckColumn(int column);
    // The row marked in the row indicator.
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void checkCell(int row, int field) const;

    bool open_ = false;
    QStringList fields_;
    QVector<QVector<QVariant>> rows_;
    QVector<int> binding_;
    int checkColumn_ = -1;
    int currentRow_ = -1;
};

} // namespace forms
