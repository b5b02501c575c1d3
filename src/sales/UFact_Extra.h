#pragma once
// The road invoice ("Facture de Route"): a scratch copy of one sales invoice in
// the work tables FENT_XT / FDET_XT that the user re-prices, re-rates and edits
// freely, then prints on the invoice layout. The work tables are global
// temporary tables: each connection sees only its own copy, so two
// workstations preparing road invoices at once never replace each other's,
// and nothing done here reaches the invoice, its stock or its payment row.
//
// Opening protocol: create, set IdFact (the invoice to copy; the copy keeps its
// id), show modally. Nothing is read back.
#include <QDialog>
#include <QVariantMap>
#include "documents/DocTotals.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class TDBGrid;

class TfrmFact_Extra : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFact_Extra(QWidget* parent = nullptr);
    ~TfrmFact_Extra() override;

    qint64 IdFact = -1;
    const QString HeaderTable = QStringLiteral("FENT_XT");
    const QString DetailTable = QStringLiteral("FDET_XT");

    // ---------- state ----------
    DocTotalsValue Totals;
    Money TotalToPay; // the running total handed to the line dialogs
    int LineCount = 0; // counted with the totals
    int ClientCategory = 0;
    Money ClientCreditMax;
    int DeleteMarkNum = -100; // the line being confirmed for deletion
    bool Loaded = false; // the copy was made and shown

    // ---------- controls ----------
    QLineEdit *edNoFact = nullptr, *edCdClient = nullptr, *edDFact = nullptr, *edBnq = nullptr, *edChq = nullptr,
              *edNB = nullptr, *edDateEch = nullptr, *edTVA = nullptr;
    QPushButton *btnFindClient = nullptr, *btnCalend = nullptr;
    QComboBox *cmbMP = nullptr, *cmbPrix = nullptr;
    QLabel *lClient = nullptr, *lblAvoir = nullptr;
    TDBGrid* grdFact_xt = nullptr;
    QPushButton *btnDelLine = nullptr, *btnPrint = nullptr, *btnModifLine = nullptr, *btnAddLine = nullptr,
                *btnClose = nullptr, *btnOk = nullptr;
    QLabel *lblHTBrut = nullptr, *lblRem = nullptr, *lblHT = nullptr, *lblTVA = nullptr, *lblTTC = nullptr,
           *lblTimbre = nullptr, *lblTotAPayer = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[5] = {};
    QMenu* PopupMenu1 = nullptr;

    // ---------- commands ----------
    // Copies the invoice into the work tables and shows the copy (done when the
    // window shows; false when the invoice does not exist any more).
    bool Prepare();
    // "Valider": the header's checks, then every line at the rate typed, the
    // totals and the header written to the copy. False when a check refused.
    bool btnOkClick();
    // The price column chosen in cmbPrix (0: P_VENTE, 1..4: PV1..PV4) given
    // to the lines; lines at 0 change only when the user says so.
    void RepriceLines(int index);
    void ComputeTotals();
    void btnAddLineClick();
    void btnModifLineClick();
    void btnDelLineClick(); // asks first
    void btnFindClientClick();
    void btnPrintClick();
    // The payment-mode rules on the bank, reference and due-date fields.
    void ApplyPaymentMode();
    int CurrentLineNum() const;
    void LocateLine(int num);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildUi();
    QLabel* buildBanner();
    QWidget* buildHeader();
    TDBGrid* buildLineGrid();
    QHBoxLayout* buildButtons();
    QGridLayout* buildTotals();
    QStatusBar* buildStatusBar();
    void buildMenu();
    void connectCommands();
    void copyInvoice();
    void loadCopy();
    void openLines();
    void headerChanged();
    std::vector<ReRatedLine> workLines() const;
    // "Valider"; `linesRated` when the lines already carry the rate shown and
    // the totals were computed from them (the opening).
    bool validate(bool linesRated);
    QVariantMap m_row; // the copy's header as loaded
    Money m_loadedDiscount; // REMISE of the copy as loaded: the totals' document discount
    bool m_loading = false;
    bool m_shown = false;
};

// The print menu's "Facture Extra": the road invoice of the invoice `idFact`.
void OpenRoadInvoice(QWidget* parent, qint64 idFact);
