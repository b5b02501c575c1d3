#pragma once
#include <functional>
// The expense record ("Fiche Dépense"): family, date, nature and amount of one
// expense (FDEP). The caller sets IdDep (-1: the first expense) and shows the
// window modally; the caller reloads its own view afterwards. Every change
// needs the write right of "mnListDep".
#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class TRecordFrame;

class TfrmDep : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDep(QWidget* parent = nullptr);
    ~TfrmDep() override;

    qint64 IdDep = -1;
    // Told after each expense this window writes or deletes (the id saved,
    // or -1 after a deletion), while the window stays open: the list behind
    // shows it at once.
    std::function<void(qint64)> Written;

    QComboBox* cmbFam = nullptr; // "Famille : " (data: ID_FAM)
    QPushButton* btnFam = nullptr; // the expense families
    QLineEdit* edDateDep = nullptr; // "Date : " dd/MM/yyyy
    QPushButton* btnDateDep = nullptr; // "Afficher le calendrier"
    QLineEdit* edNature = nullptr; // "Nature : "
    QLineEdit* edMontant = nullptr; // "Montant : "
    TRecordFrame* Record = nullptr;
    QString State() const;

    void Prepare(); // done when the window shows; idempotent
    void ShowRecord(qint64 id);
    void LoadFamilies();
    void OpenFamilies(); // the families' table window, then the list read again
    void PickDate();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    qint64 existingId(qint64 id, bool after);
    void clearRecord();
    bool m_prepared = false;
    bool m_canWrite = false;
    qint64 m_savedId = -1;
};

// The expense record on `id` (-1: the first expense), modally.
void OpenExpense(QWidget* parent, qint64 id, std::function<void(qint64)> written = {});
