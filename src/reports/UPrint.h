#pragma once
// The report catalogue ("Impressions"): the rows of RAPPORT the user may print,
// as a tree by family, one page of criteria for the selected row, the last
// criteria kept in the dossier's NARDEX.INI, and the print button, which reads
// the controls into one CatalogueCriteria value and hands it to the dispatch.
// The window stays open under the listing's preview.
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QString>
#include <functional>
#include <vector>
#include "reports/CatalogueCriteria.h"

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDM;

// A family's root caption: "1 - V E N T E S"; a family without a label (6,
// or outside 1..7) shows its number alone.
QString ReportGroupCaption(int family);

// The catalogue's tree as the user may see it: one family per GROUPE_ID that
// has a row with VISIBLE <> 0, in order, with the rows whose VISIBLE is 1 and
// whose object "REPORT_" + ID_RAPPORT the user may write, by CODE.
struct ReportTreeRow {
    qint64 id = -1; // ID_RAPPORT
    QString title; // TITRE, trimmed
};
struct ReportTreeFamily {
    int family = 0; // GROUPE_ID
    std::vector<ReportTreeRow> rows;
};
std::vector<ReportTreeFamily> ReadReportTree(TDM& dm, int userId);

// A lookup combo over rows of a table (an id or a code behind each item):
// dropping it down first clears the choice, so that a list closed without a
// choice leaves none; `closedUp` follows every closing of the list.
class TLookupCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // Fills the items from a query's two first columns (key, text).
    void Fill(const QString& sql);
    // The chosen row's key; -1 (or an empty text) when there is none.
    qint64 Key() const;
    QString KeyText() const;
    void showPopup() override;

Q_SIGNALS:
    void closedUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_watching = false;
};

class TfrmPrint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrint(QWidget* parent = nullptr);
    ~TfrmPrint() override;

    // The tree: roots by family, report nodes below.
    QTreeWidget* TVReport = nullptr;
    QTabWidget* pgControl = nullptr;
    QWidget *tbDefault = nullptr, *tbArt = nullptr, *tbClient = nullptr, *tbFact = nullptr, *tbPeriode = nullptr,
            *tbRD = nullptr, *tbPalmares = nullptr, *tbVenteHa = nullptr, *tbVCR = nullptr, *tbVFR = nullptr,
            *pgEmb = nullptr;

    // The period controls (moved onto the page shown while they are enabled).
    QLabel *lblDu = nullptr, *lblAu = nullptr, *lblMois = nullptr;
    QLineEdit *DateDeb = nullptr, *DateFin = nullptr;
    QToolButton *btnDateD = nullptr, *btnDateF = nullptr;
    QComboBox* cmbMois = nullptr;

    // The filter controls (moved onto page 0 or 1).
    QLabel* lblFilter = nullptr;
    QLineEdit* edTextSearch = nullptr;
    QWidget* pnlButtons = nullptr;
    std::vector<QToolButton*> LetterButtons; // btnA .. btnZ

    // Articles.
    QLabel *lFam = nullptr, *lFamEx = nullptr, *lDepot = nullptr;
    TLookupCombo *cmbFam = nullptr, *cmbFamEx = nullptr, *cmbDepot = nullptr;

    // Customer.
    QLabel* lClt = nullptr;
    QLineEdit *edCode = nullptr, *ledClient = nullptr;
    QToolButton* btnFind = nullptr;
    QCheckBox* chkWithDetail1 = nullptr;
    QComboBox* cmbTypeFact1 = nullptr; // hidden

    // Invoices.
    QLabel *lFact = nullptr, *lTypeFact = nullptr, *lUser = nullptr, *lCaisse = nullptr;
    QComboBox *cmbTypeFact = nullptr, *cmbCaisse = nullptr;
    QCheckBox* chkWithDetail = nullptr;
    TLookupCombo* cmbUser = nullptr;

    // Period page.
    QLabel *lblTri = nullptr, *lFour1 = nullptr, *lFour = nullptr, *lCmbFamNw = nullptr, *lArt1 = nullptr,
           *lDesig = nullptr;
    QComboBox* cmbTri = nullptr;
    QLineEdit* edFour = nullptr;
    QToolButton* btnFindFour = nullptr;
    TLookupCombo* cmbFamNw = nullptr;
    QToolButton* btnGetArt = nullptr;
    QFrame* shpArt = nullptr;
    QComboBox* cmbTypeFactH = nullptr; // hidden

    // Expenses.
    QLabel *lRD = nullptr, *lFamDep = nullptr;
    TLookupCombo* cmbFamDep = nullptr;
    QCheckBox* chkDetDep = nullptr;

    // Palmarès (the article fields also go to the customer and period pages).
    QLabel *lClient1 = nullptr, *lClient = nullptr, *lArt = nullptr, *lArticle = nullptr, *lFam_Palm = nullptr;
    QLineEdit *edCodeClt = nullptr, *edCodeArt = nullptr;
    QToolButton *btnClient = nullptr, *btnArticle = nullptr;
    TLookupCombo* cmbFam_Palm = nullptr;

    // Sales against purchases.
    QLabel *lVentes = nullptr, *lAchats = nullptr;
    QLineEdit *DateDebV = nullptr, *DateFinV = nullptr, *DateDebH = nullptr, *DateFinH = nullptr;
    QToolButton *btnDateDebV = nullptr, *btnDateFinV = nullptr, *btnDateDebH = nullptr, *btnDateFinH = nullptr;
    QComboBox *cmbMoisV = nullptr, *cmbMoisH = nullptr;
    QCheckBox* chkDetail = nullptr;

    // Customer payments.
    QLabel *lVCR1 = nullptr, *lVCR = nullptr, *lMP = nullptr;
    QLineEdit* edVCR = nullptr;
    QToolButton* btnVCR = nullptr;
    QCheckBox* chkTypeVrsC = nullptr;
    QComboBox* cmbMP = nullptr;

    // Supplier payments.
    QLabel *lVFR1 = nullptr, *lVFR = nullptr;
    QLineEdit* edVFR = nullptr;
    QToolButton* btnVFR = nullptr;
    QCheckBox* chkTypeVrsF = nullptr;

    // Packaging.
    QLabel *lTiers = nullptr, *lCodeEmb = nullptr, *lClt_Emb = nullptr, *lCom = nullptr;
    QLineEdit* edClt_Emb = nullptr;
    QToolButton* btnClt_Emb = nullptr;
    TLookupCombo* cmbCom = nullptr;

    QLabel* lPaper = nullptr;
    QComboBox* cmbPaper = nullptr;
    QPushButton *btnPrint = nullptr, *btnClose = nullptr;

    // Window state.
    int SelectedReportNo = 0; // NO_RAPPORT of the selected row
    QString SelectedReportCode; // its RAPPORT code
    QString PeriodText; // the period caption the print button built
    int ReportPaper = 255;
    qint64 GetArtTag = -1; // the tag of btnGetArt: the article of the profit reports

    // Builds the tree again; nothing is selected.
    void BuildReportTree();
    // The criteria as the controls hold them now.
    CatalogueCriteria Criteria() const;
    // The print button (also Enter, F9 and a double click on a report node).
    void btnPrintClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    // One page of pgControl with its grid (m_grid), in NO_PAGE order.
    QWidget* addPage(const char* name, const QString& caption);
    void buildArticlesPage();
    void buildCustomerPage();
    void buildInvoicesPage();
    void buildPeriodPage();
    void buildExpensesPage();
    void buildPalmaresPage();
    void buildSalesPurchasesPage();
    void buildPaymentsPages();
    void buildPackagingPage();
    void buildPeriodBlock();
    void buildFilterBlock();
    void connectRules();
    void formShow();
    void readIni();
    void writeIni();
    void openLists();
    void selectNode(QTreeWidgetItem* node);
    void selectSecondNode();
    void showCriteria(unsigned shown);
    void endDateOnly();
    void applyPeriodRules(int periode);
    void monthRule();
    void datesRule();
    void pageSevenMonthRule(bool sales);
    void pageSevenDatesRule(bool sales);
    void familyRule(bool keptChanged);
    void paintColours();
    void fillUsers(int kind);
    void placePeriodOn(QWidget* page);
    void placeBlockOn(QWidget* block, QWidget* page);
    bool isReportNode(const QTreeWidgetItem* node) const;
    void pickCalendar(QLineEdit* ed);
    // The shared pickers; `chosen` receives the id and the name on OK.
    void pickParty(bool supplier, int positionOn, const std::function<void(int, const QString&)>& chosen);
    void pickArticle(const std::function<void(qint64, const QString&)>& chosen);

    QGridLayout* m_grid = nullptr; // the grid of the page being built
    QWidget* m_period = nullptr; // the period controls' block
    QWidget* m_filter = nullptr; // the filter controls' block
    QWidget* m_articleBlock = nullptr; // lArt, edCodeArt, btnArticle, lArticle
    QWidget* m_commercialBlock = nullptr; // lCom, cmbCom
    qint64 m_reportId = -1;
    QString m_title;
    bool m_rowFound = false;
    bool m_shown = false;
    int m_depotCount = 0;
    QFont m_rootFont, m_reportFont;
    QIcon m_rootIcon, m_reportIcon;
};

// The one catalogue window while it is open (null otherwise).
extern TfrmPrint* frmPrint;
// The menu item's action: the program password, then the catalogue, modal.
void OpenReportCatalogue(QWidget* parent);
