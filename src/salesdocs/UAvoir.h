#pragma once
// The older credit vouchers ("Saisie d'un Bon Avoir"): customer vouchers of
// the earlier edition kept in their Paradox table files (core/OldVouchers.h).
// A voucher is a numbered, dated header for a customer with at most NBLIGNE
// lines typed into the grid (code, designation, quantity, price, served and
// its date); nothing moves stock or reaches the balances. Only the supervisor
// writes.
//
// Settings of the dossier's NARDEX.INI, [INFORMATIONS]: NBLIGNE (grid rows,
// 20), PRINT (1 preview, 0 print directly), AVOIR_DIR (the vouchers' folder;
// the dossier folder when empty).
#include <QDialog>
#include <memory>
#include <optional>
#include "documents/OldVouchers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QCheckBox;

class TFrmAvoir : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAvoir(QWidget* parent = nullptr);
    ~TFrmAvoir() override;

    enum Column { colNo = 0, colCode, colDesig, colQte, colPrix, colServi, colDate };

    int LineRows = 20; // NBLIGNE, or more when a voucher holds more lines
    bool PrintPreview = true; // PRINT
    QString Folder; // of FENTA.db / FDETA.DB
    bool LinesChanged = false;
    bool HeaderEdited = false; // new voucher or header changed, not saved
    bool Creating = false;
    OldVoucher Current; // as stored (empty number: none)

    QLineEdit *edNoFact = nullptr, *edDFact = nullptr, *edClient = nullptr;
    QComboBox* cbClient = nullptr; // "Nom;Code"
    QPushButton *btnToutServi = nullptr, *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr,
                *btnLast = nullptr, *btnNew = nullptr, *btnSave = nullptr, *btnCancel = nullptr, *btnFind = nullptr,
                *btnArticles = nullptr, *btnClients = nullptr, *btnClose = nullptr, *btnAddLine = nullptr,
                *btnDelLine = nullptr, *btnPostLines = nullptr, *btnCancelLines = nullptr, *btnCancelBon = nullptr,
                *btnPrint = nullptr;
    QTableWidget* grdDetail = nullptr;
    QCheckBox* chkServi = nullptr; // over the current Servi cell

    OldVoucherFiles& Files() { return *m_files; }

    // ---------- commands ----------
    bool Open(); // reads the settings and the tables, shows the last voucher
    void ShowVoucher(const QString& noFact); // asks first when something changed
    void Navigate(int step); // -2 first, -1 prior, 1 next, 2 last
    void NewVoucher();
    bool SaveVoucher(); // checks, then header and lines in one replacement
    void CancelChanges(); // header and grid as stored
    void CancelLines(); // asks, then the grid as stored
    void CancelBon(); // asks, then every row emptied
    void DeleteRow(int row); // asks, rows below move up
    void AllServed();
    void SetServed(int row, bool served);
    void FindVoucher();
    void PrintVoucher();
    // A cell was typed into: the code fills the article, numbers are normalised.
    void CellEdited(int row, int column);
    void SetButtons();
    void LoadLines();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildUi();
    void clearGrid(); // LineRows empty rows
    void clearGrid(int rows);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    bool mayWrite() const; // the supervisor only; says why otherwise
    // "Enregister ?" on unsaved changes: false when the user cancels.
    bool askLeave();
    void placeServedBox(int row, int column);
    std::unique_ptr<OldVoucherFiles> m_files;
    bool m_loading = false;
};

// The number typed in a cell, read as every typed number is (ReadTypedNumber):
// nullopt when empty or not a number ("abc", "1,5,3").
std::optional<double> VoucherNumber(const QString& text);
