#pragma once
// Row sources: the rows a detail or sub-detail band prints, one band per row.
#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace report {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual void first() = 0; // (re)positions on the first row, opening the data when needed
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QVariant field(const QString& name) const = 0; // current row; null when unknown
    virtual int rowCount() const = 0;
    virtual int recNo() const = 0; // 0-based index of the current row
    // Once every row is read: the rowCount() given before the first row was
    // wrong (a count taken from the rows' numbers, checked as they are read).
    // The report then runs again; the source gives the count it found.
    virtual bool rowCountWrong() const { return false; }
    QString text(const QString& name) const { return field(name).toString(); }
};

// No data: no row.
class NoRows final : public RowSource {
public:
    void first() override {}
    void next() override {}
    bool eof() const override { return true; }
    QVariant field(const QString&) const override { return {}; }
    int rowCount() const override { return 0; }
    int recNo() const override { return 0; }
};

// The rows of a window's own model (a grid's rows, a list). Fields are found by
// the header title of a column or by a name given with setFieldColumn; the
// value is the model's display text, or the role given.
class ModelRows final : public RowSource {
public:
    explicit ModelRows(const QAbstractItemModel* model, int role = Qt::DisplayRole);
    void setFieldColumn(const QString& name, int column);
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override;
    QVariant field(const QString& name) const override;
    QVariant fieldAt(int column) const;
    int rowCount() const override;
    int recNo() const override { return m_row; }

private:
    int columnOf(const QString& name) const;
    QPointer<const QAbstractItemModel> m_model;
    int m_role;
    int m_row = 0;
    QHash<QString, int> m_columns;
};

} // namespace report
