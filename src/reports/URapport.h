#pragma once
// The supervisor's editor of the report catalogue (table RAPPORT): one row at
// a time above, every row in the grid below; each stored change and each
// deletion is committed at once, so the catalogue shows it at its next opening.
// Only the supervisor may write through it, whatever the way in.
#include <QDialog>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class TDBGrid;
class TListFrame;
class TRecordFrame;

class TfrmRapport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRapport(QWidget* parent = nullptr);
    ~TfrmRapport() override;

    QLineEdit* dbGroupe = nullptr; // "GROUPE" (GROUPE_ID)
    QLabel* lGroupe = nullptr; // the family's label beside it
    QLineEdit* dbCode = nullptr; // "CODE"; a double click while inserting proposes one
    QLineEdit* dbTitre = nullptr; // "TITRE"
    QLineEdit* dbRapport = nullptr; // "RAPPORT"
    QLineEdit* dbNoRapport = nullptr; // "NO_RAPPORT"
    QLineEdit* dbNoPage = nullptr; // "NO_PAGE"
    QLineEdit* dbPaper = nullptr; // "PAPER"
    QLineEdit* dbPeriode = nullptr; // "PERIODE"
    QLineEdit* dbNumDeb = nullptr; // "NUMDEB"
    QLineEdit* dbNumFin = nullptr; // "NUMFIN"
    QComboBox* cmbVisible = nullptr; // "N O N" (0), "O U I" (1); no item for any other value
    TDBGrid* grdRapport = nullptr;
    TListFrame* List = nullptr;
    TRecordFrame* Record = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // Reads the rights and the rows (done when the window shows; idempotent).
    void Prepare();
    // "B" browse, "I" insert, "E" edit.
    QString State() const;
    // The row the grid stands on (-1 without one) and its stored VISIBLE.
    qint64 CurrentId() const;
    // The CODE proposal of a double click on dbCode (inserting only).
    void dbCodeDblClick();
    // Re-reads the rows and stands on `id` (the first row when absent).
    void Refresh(qint64 id = -1);
    // A click on a column title: sorts on that stored column; again on the same
    // one toggles descending and ascending. False for any other column.
    bool SortOn(const QString& field);

    // The proposals of a new row, as the window asks them.
    static int NextReportNumber(); // MAX(NO_RAPPORT) + 1; 1 for an empty table
    static int NextCode(const QVariant& groupId); // MAX(CODE) of the family + 10; 10 for none

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRow();
    void clearRow();
    void writeRow();
    void deleteRow();
    void enableFields(bool editing);

    bool m_canWrite = false;
    bool m_prepared = false;
    QVariant m_storedVisible; // VISIBLE of the row shown, kept when no item is chosen
    qint64 m_savedId = -1;
};

// Opens the editor modally for the supervisor; anyone else is refused.
void OpenRapport(QWidget* parent);
