#pragma once
// The record window of a reference table: adds or renames one label. Opened by
// the reference-table list, which sets the table and the row.
#include <QDialog>
#include <functional>
#include <QString>

class QLineEdit;
class QLabel;
class TRecordFrame;
struct TableDef;

class TfrmTable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTable(QWidget* parent = nullptr);
    ~TfrmTable() override;

    QString TableName, KeyField, LabelField, Title, RightName;
    // The row shown; after saving a new row, the key the database gave it.
    qint64 RecordId = 0;
    // Told the key of each row saved, as soon as it is saved (the list
    // behind shows it at once).
    std::function<void(qint64)> Written;

    QLineEdit* edLibelle = nullptr; // "Libellé : ", upper case
    TRecordFrame* Record = nullptr;
    QString State() const;

    void Prepare(); // done when the window shows; idempotent
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    const TableDef* m_def = nullptr;
    bool m_canWrite = false;
    bool m_exists = false;
    qint64 m_savedId = 0;
    bool m_defaultDepot = false; // the depot just created became the default depot
};
