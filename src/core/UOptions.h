#pragma once
// The settings window: the dossier's business rules (the single T_PARAMS row)
// and its display and printing options ([INFORMATIONS] of the dossier's
// NARDEX.INI). The window works on a DossierSettings: it loads both stores into
// it, OK checks every value, then writes both stores and the session's copy
// from it; the cancel button applies nothing.
#include <QDialog>
#include <QString>
#include <QVector>
#include <optional>
#include "core/RowAsRead.h"
#include "core/Settings.h"

class QTabWidget;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QGroupBox;

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    // Creation reads T_PARAMS and seeds its first row when the table is empty.
    explicit TfrmOptions(QWidget* parent = nullptr);
    ~TfrmOptions() override;

    QTabWidget* PageControl1 = nullptr;
    // "Général"
    QLineEdit* edMargeMax = nullptr;
    QLineEdit* edNbDecimals = nullptr;
    QLineEdit* edTva = nullptr;
    QLineEdit* edSuffixe = nullptr;
    QLineEdit* edFormule = nullptr;
    QLineEdit* edPlafond = nullptr;
    QLineEdit* edNbDecTmb = nullptr;
    QCheckBox* chkUseMaj = nullptr;
    QCheckBox* chkShowExer = nullptr;
    QCheckBox* chkHideRS = nullptr;
    QLabel* imLogo = nullptr;
    QPushButton* btnLogo = nullptr;
    QPushButton* btnDelLogo = nullptr;
    // "Facturation"
    QComboBox* cmbDec_Stk = nullptr;
    QComboBox* cmbDec_CrdMax = nullptr;
    QComboBox* cmbFmtNoFact = nullptr;
    QComboBox* cmbMP = nullptr;
    QLineEdit* edNbPiece = nullptr;
    QComboBox* cmbClient = nullptr;
    QComboBox* cmbFour = nullptr;
    QLabel* lDepot = nullptr;
    QComboBox* cmbDepot = nullptr;
    QCheckBox* chkModifP_HA = nullptr;
    QCheckBox* chkFactByFact = nullptr;
    QCheckBox* chkQteStk = nullptr;
    QCheckBox* chkSaisieRapide = nullptr;
    QCheckBox* chkUsePack = nullptr;
    QCheckBox* chkModifDesig = nullptr;
    QCheckBox* chkRemGlobMt = nullptr;
    QCheckBox* chkUseNoSerie = nullptr;
    QCheckBox* chkDelai_Pmt = nullptr;
    // "Impression"
    QCheckBox* chkUseBon = nullptr;
    QComboBox* cmbPaper = nullptr;
    QComboBox* cmbBonCharge = nullptr;
    QComboBox* cmbQte_Pos = nullptr;
    QComboBox* cmbDefaultPrinter = nullptr;
    QCheckBox* chkEntete = nullptr;
    QCheckBox* chkPrintNord = nullptr;
    QCheckBox* chkNoBon = nullptr;
    QCheckBox* chkPrintOldsolde = nullptr;
    QCheckBox* chkPrintLines = nullptr;
    QCheckBox* chkPrintHorizLines = nullptr;
    QCheckBox* chkQteInt = nullptr;
    QCheckBox* chkPrintPack = nullptr;
    QCheckBox* chkPrintPack_B = nullptr;
    QCheckBox* chkPrintTVA = nullptr;
    QCheckBox* chkPrintRem = nullptr;
    QCheckBox* chkTriEmpl = nullptr;
    QCheckBox* chkPrintTel = nullptr;
    // "Point de vente"
    QComboBox* cmbLangue = nullptr;
    QComboBox* cmbTypeTicket = nullptr;
    QLineEdit* edRemTarvo = nullptr;
    QCheckBox* chkPrintPU = nullptr;
    QCheckBox* chkPrintDesig = nullptr;
    QCheckBox* chkModifTicket = nullptr;
    QCheckBox* chkPrintGondOnEtiq = nullptr;
    QCheckBox* chkModifyPxInTarvo = nullptr;
    QCheckBox* chkRemInTarvo = nullptr;
    QLineEdit* edEtiqWidth = nullptr;
    QLineEdit* edEtiqHeight = nullptr;
    QLineEdit* edTop = nullptr;
    QLineEdit* edLeft = nullptr;
    QGroupBox* pnlFidelite = nullptr; // "Fidélité", shown only with the till program
    QLineEdit* edValPoint = nullptr;
    QLineEdit* edCaPoint = nullptr;
    QLineEdit* edMinBonus = nullptr;
    QCheckBox* chkApplyRemAuto = nullptr;

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Loads the picture into the window; its copy under the same file name in the
    // dossier settings folder (and the file key LOGO) are written by OK, so that
    // cancelling changes nothing. False, with the message, on failure.
    bool LoadLogo(const QString& filePath);
    QString LogoFileName; // logo file name, without folder

    // Checks every value; writes T_PARAMS, the dossier INI and the session values
    // when all pass, then closes; true when saved.
    bool btnOkClick();
    void btnLogoClick();
    void btnDelLogoClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildUi();
    QWidget* buildGeneralTab();
    QWidget* buildInvoicingTab();
    QWidget* buildPrintTab();
    QWidget* buildPointOfSaleTab();
    void readParams();
    void fillLists();
    void readIni();
    void applyUseBon();
    void applyTillMode();
    void save();
    int chosenId(QComboBox* cmb, const QVector<int>& ids, int saved) const;
    // The steps of btnOkClick: the typed values checked, the settings as
    // shown, then saved.
    struct TypedOptions {
        int listRows = 0, decimals = 0, stampDecimals = 0;
        double width = 0, height = 0;
        int top = 0, left = 0;
        QString formula;
    };
    std::nullopt_t refuseOption(QWidget* w, const QString& message);
    std::optional<TypedOptions> checkedTypedOptions();
    DossierSettings shownSettings(const TypedOptions& t) const;
    bool saveSettings(const DossierSettings& s);
    QVector<int> m_clientIds, m_supplierIds, m_depotIds;
    DossierSettings m_settings; // as stored, then as saved by OK
    QString m_pendingLogoSource; // picture to copy into the dossier folder at OK
    QString m_storedLogo; // logo file name when the window opened
    RowAsRead m_asRead; // the settings' row as the window read it, checked when it is saved
    bool m_shownOnce = false;
    bool m_listsFilled = false;
};
