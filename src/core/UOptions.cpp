/*
 * Shows the dossier's settings on four tabs and saves them to the T_PARAMS row and the dossier INI
 * file together. The constructor builds the widgets and loads the table values; the first show
 * then fills the lists and loads the INI values, because the INI's printer name can be found only
 * in a filled list. OK checks what was typed, builds a new settings object from the widgets,
 * writes it, and hands it to the session once the write has succeeded. m_settings carries the
 * loaded values between these steps, and m_asRead holds the row as it was read, so that a save
 * over another station's change is refused. A new logo stays a path and a name in memory until the
 * save.
 */
#include "core/UOptions.h"
#include "core/RightsObjects.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "ui/Modal.h"
#include "core/UDM.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/StampDuty.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/IniFile.h"
#include "platform/SafeFiles.h"

namespace {

const QString kInfoSection = QStringLiteral("INFORMATIONS");

// A choice list that clears its choice when it is dropped down, so that the user
// can also choose "none".
class ClearingCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Closing the list without picking leaves the index at -1. chosenId and shownSettings then
    // read that as "none": an id of -1, or an empty printer name.
    void showPopup() override {
        setCurrentIndex(-1);
        QComboBox::showPopup();
    }
};

// Amounts the stamp-duty formula is tried on when the settings are saved: the
// check never touches a document's own amounts.
const DocAmounts kSampleAmounts{Money(2500), Money(425), Money(0)};

const QString kEnglishLayout = QStringLiteral("00010409");
const QString kFrenchLayout = QStringLiteral("0000040c");

QString money2(const Money& m) { return m.toString(2); }

// Edit for a number with `decimals` decimals (the shared numeric field: "," or ".").
QLineEdit* amountEdit(QWidget* parent, const char* name, int decimals, bool negative = false) {
    return NumericEdit(parent, name, decimals, negative);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Adding items to an empty combo makes Qt select the first one, so a list given items here starts
// at index 0 until the stored value is loaded. Those made with {} stay at -1 and are filled by
// fillLists.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, bool clearing = false) {
    QComboBox* c = clearing ? new ClearingCombo(parent) : new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

Money amountOf(const QLineEdit* ed) { return NumericAmount(ed); }

// The dossier INI as it is on disk, to put back when the save fails.
struct FileSnapshot {
    QString path;
    // Tells a missing file from an empty one: restore deletes a file that the save created, but
    // writes an empty one back as empty.
    bool existed = false;
    QByteArray bytes;
    explicit FileSnapshot(const QString& p) : path(p) {
        QFile f(p);
        existed = f.exists();
        if (existed && f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    }
    void restore() const {
        if (!existed) {
            QFile::remove(path);
            return;
        }
        // Whole or not at all, as every settings file is written.
        WritePrivateFile(path, bytes);
    }
};

// The position in the list is the value stored: 0 is "Facturer", 1 "Ne pas Facturer", 2 "Demander
// mon avis". Reordering the entries would change the meaning of settings already saved. The stock
// and credit choices share this list.
const QStringList kDecisionItems = {QStringLiteral("Facturer "), QStringLiteral("Ne pas Facturer"),
                                    QStringLiteral("Demander mon avis")};
// Stored by position in SlipPaper, so the order must stay as it is.
const QStringList kPaperItems = {QStringLiteral("210×297 mm (A4)"), QStringLiteral("148×210 mm (A5)"),
                                 QStringLiteral("Petit modèle"), QStringLiteral("210×279 mm (Letter)"),
                                 QStringLiteral("Ticket de caisse (80mm)")};
// Stored by position in LoadingNotePaper, and numbered apart from kPaperItems: Letter is 2 here
// but 3 there. An index must not be carried from one list to the other.
const QStringList kLoadingPaperItems = {QStringLiteral("210×297 mm (A4)"), QStringLiteral("148×210 mm (A5)"),
                                        QStringLiteral("210×279 mm (Letter)")};

} // namespace

// ---------------------------------------------------------------- window

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Paramètres"));
    buildUi();
    cmbDepot->setCurrentIndex(-1);
    // Loads the table values only. The INI values and the client, supplier, depot and printer
    // lists wait for the first showEvent; until then m_listsFilled is false and chosenId answers
    // with the stored ids.
    RunAction([this] { readParams(); });
}

TfrmOptions::~TfrmOptions() = default;

// The tabs and the OK/Cancel row come before the connections, since they create the buttons and
// chkUseBon that connect needs.
void TfrmOptions::buildUi() {
    auto* lay = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lay->addWidget(PageControl1);
    PageControl1->addTab(buildGeneralTab(), QStringLiteral("Général"));
    PageControl1->addTab(buildInvoicingTab(), QStringLiteral("Facturation"));
    PageControl1->addTab(buildPrintTab(), QStringLiteral("Impression"));
    PageControl1->addTab(buildPointOfSaleTab(), QStringLiteral("Point de vente"));

    lay->addLayout(OkCancelRow(this, btnOk, btnCancel));

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnLogo, &QPushButton::clicked, this, [this] { RunAction([this] { btnLogoClick(); }); });
    connect(btnDelLogo, &QPushButton::clicked, this, [this] { RunAction([this] { btnDelLogoClick(); }); });
    // Also fires when readParams changes the box, not just on a user's click. It stays silent when
    // the stored value equals the box's initial state, which is why showEvent calls applyUseBon
    // once itself.
    connect(chkUseBon, &QCheckBox::toggled, this, [this] { applyUseBon(); });
}

// Margins, decimals, VAT, invoice suffix, stamp duty, input and display
// switches, and the logo.
QWidget* TfrmOptions::buildGeneralTab() {
    // Made without a parent: addTab in buildUi reparents the page to the tab widget, which then
    // owns it and its fields. The other three pages are built the same way.
    auto* tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* fg = new QFormLayout(tsGeneral);
    edMargeMax = amountEdit(tsGeneral, "edMargeMax", 2);
    edNbDecimals = amountEdit(tsGeneral, "edNbDecimals", 0, true);
    edTva = amountEdit(tsGeneral, "edTva", 2);
    edSuffixe = UpperEdit(tsGeneral, "edSuffixe", 2);
    edFormule = UpperEdit(tsGeneral, "edFormule", 30);
    edFormule->setToolTip(QStringLiteral("TTC, HT, TVA, +, -, *, / et les chiffres de 0 à 9"));
    edPlafond = amountEdit(tsGeneral, "edPlafond", 0);
    edNbDecTmb = amountEdit(tsGeneral, "edNbDecTmb", 0, true);
    chkUseMaj = check(tsGeneral, "chkUseMaj", QStringLiteral("Utiliser les majuscules à la saisie des articles"));
    chkShowExer = check(tsGeneral, "chkShowExer", QStringLiteral("Montrer l'exercice"));
    chkHideRS = check(tsGeneral, "chkHideRS", QStringLiteral("Cacher la raison sociale"));
    fg->addRow(QStringLiteral("Marge max.en %: "), edMargeMax);
    fg->addRow(QStringLiteral("Nbre de décimales : "), edNbDecimals);
    fg->addRow(QStringLiteral("TVA par défaut : "), edTva);
    fg->addRow(QStringLiteral("Suffixe pour n° de Facture : "), edSuffixe);
    fg->addRow(QStringLiteral("Formule de calcul du timbre"), edFormule);
    fg->addRow(QStringLiteral("Max timbre"), edPlafond);
    fg->addRow(QStringLiteral("Nbre déc. Tmb : "), edNbDecTmb);
    fg->addRow(chkUseMaj);
    fg->addRow(chkShowExer);
    fg->addRow(chkHideRS);
    auto* logoRow = new QHBoxLayout;
    btnLogo = FormButton(tsGeneral, "btnLogo", QStringLiteral("Logo"));
    btnDelLogo = FormButton(tsGeneral, "btnDelLogo", QStringLiteral("Supprimer"));
    imLogo = new QLabel(tsGeneral);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setFixedSize(160, 80);
    imLogo->setFrameShape(QFrame::Box);
    imLogo->setAlignment(Qt::AlignCenter);
    logoRow->addWidget(btnLogo);
    logoRow->addWidget(btnDelLogo);
    logoRow->addWidget(imLogo);
    logoRow->addStretch();
    fg->addRow(logoRow);
    return tsGeneral;
}

// Decisions on stock and credit, numbering, payment mode, the default
// customer, supplier and depot, and the invoicing switches.
QWidget* TfrmOptions::buildInvoicingTab() {
    auto* tsFact = new QWidget;
    tsFact->setObjectName(QStringLiteral("tsFacturation"));
    auto* ff = new QFormLayout(tsFact);
    cmbDec_Stk = combo(tsFact, "cmbDec_Stk", kDecisionItems);
    cmbDec_CrdMax = combo(tsFact, "cmbDec_CrdMax", kDecisionItems);
    cmbFmtNoFact =
        combo(tsFact, "cmbFmtNoFact", {QStringLiteral("N° d'ordre simple"), QStringLiteral("N° d'ordre journalier")});
    // The position of a name in PaymentModeNames is the value saved as DefaultPaymentMode, so this
    // list has to keep that order.
    QStringList modes;
    for (const QString& m : PaymentModeNames) modes << m;
    cmbMP = combo(tsFact, "cmbMP", modes);
    edNbPiece = amountEdit(tsFact, "edNbPiece", 0, true);
    // These three choices may be left at "none", hence the clearing list. They start empty;
    // fillLists adds the names and keeps the matching ids beside them.
    cmbClient = combo(tsFact, "cmbClient", {}, true);
    cmbFour = combo(tsFact, "cmbFour", {}, true);
    cmbDepot = combo(tsFact, "cmbDepot", {}, true);
    // Kept as a member, unlike the labels given to addRow as plain text, because fillLists hides
    // it together with cmbDepot when there is no choice of depot to make.
    lDepot = new QLabel(QStringLiteral("Dépôt : "), tsFact);
    lDepot->setObjectName(QStringLiteral("lDepot"));
    chkModifP_HA = check(tsFact, "chkModifP_HA", QStringLiteral("Modifier Px Ha lors de l'achat "));
    chkFactByFact = check(tsFact, "chkFactByFact", QStringLiteral("Afficher Factures/Facturier"));
    chkQteStk = check(tsFact, "chkQteStk", QStringLiteral("Afficher la Quantité en stock"));
    chkSaisieRapide = check(tsFact, "chkSaisieRapide", QStringLiteral("Saisie rapide des articles"));
    chkUsePack = check(tsFact, "chkUsePack", QStringLiteral("Utiliser le Pack"));
    chkModifDesig = check(tsFact, "chkModifDesig", QStringLiteral("Modifier désig/art à la facturation"));
    chkRemGlobMt = check(tsFact, "chkRemGlobMt", QStringLiteral("Remise globale en montant"));
    chkUseNoSerie = check(tsFact, "chkUseNoSerie", QStringLiteral("Gérer les N° de série"));
    chkDelai_Pmt = check(tsFact, "chkDelai_Pmt", QStringLiteral("Délai au lieu de date échéance"));
    ff->addRow(QStringLiteral("Si stock insuffisant : "), cmbDec_Stk);
    ff->addRow(QStringLiteral("Si crédit max atteint : "), cmbDec_CrdMax);
    ff->addRow(QStringLiteral("Format N° de facture : "), cmbFmtNoFact);
    ff->addRow(QStringLiteral("Mode Pmt par défaut : "), cmbMP);
    ff->addRow(QStringLiteral("Nbre facts à afficher dans listings : "), edNbPiece);
    auto* defaults = new QGroupBox(QStringLiteral("Par défaut"), tsFact);
    defaults->setObjectName(QStringLiteral("gbDefaults"));
    auto* fd = new QFormLayout(defaults);
    fd->addRow(QStringLiteral("Client : "), cmbClient);
    fd->addRow(QStringLiteral("Four : "), cmbFour);
    fd->addRow(lDepot, cmbDepot);
    ff->addRow(defaults);
    for (QCheckBox* c : {chkModifP_HA, chkFactByFact, chkQteStk, chkSaisieRapide, chkUsePack, chkModifDesig,
                         chkRemGlobMt, chkUseNoSerie, chkDelai_Pmt})
        ff->addRow(c);
    return tsFact;
}

// The till voucher's and loading note's papers and what they print.
QWidget* TfrmOptions::buildPrintTab() {
    auto* tsPrint = new QWidget;
    tsPrint->setObjectName(QStringLiteral("tsImpression"));
    auto* fp = new QFormLayout(tsPrint);
    chkUseBon = check(tsPrint, "chkUseBon", QStringLiteral("Utiliser le Bon de caisse"));
    cmbPaper = combo(tsPrint, "cmbPaper", kPaperItems);
    cmbBonCharge = combo(tsPrint, "cmbBonCharge", kLoadingPaperItems);
    cmbQte_Pos =
        combo(tsPrint, "cmbQte_Pos", {QStringLiteral("Avant la désignation"), QStringLiteral("Après la désignation")});
    // Clearing as well: no printer chosen is a valid setting and is saved as an empty name.
    cmbDefaultPrinter = combo(tsPrint, "cmbDefaultPrinter", {}, true);
    chkEntete = check(tsPrint, "chkEntete", QStringLiteral("Imprimer l'entête sur le Bon"));
    chkPrintNord = check(tsPrint, "chkPrintNord", QStringLiteral("Imprimer No d'ordre sur le Bon"));
    chkNoBon = check(tsPrint, "chkNoBon", QStringLiteral("Imprimer le No du Bon"));
    chkPrintOldsolde = check(tsPrint, "chkPrintOldsolde", QStringLiteral("Imprimer l'ancien solde"));
    chkPrintLines = check(tsPrint, "chkPrintLines", QStringLiteral("Imprimer les lignes verticales"));
    chkPrintHorizLines = check(tsPrint, "chkPrintHorizLines", QStringLiteral("Imprimer les lignes horizontales"));
    chkQteInt = check(tsPrint, "chkQteInt", QStringLiteral("Imprimer les qtés en nbre entier"));
    chkPrintPack = check(tsPrint, "chkPrintPack", QStringLiteral("Imprimer en pack dans l'inventaire"));
    chkPrintPack_B = check(tsPrint, "chkPrintPack_B", QStringLiteral("Imprimer le pack sur le Bon"));
    chkPrintTVA = check(tsPrint, "chkPrintTVA", QStringLiteral("Imprimer la TVA sur le Bon"));
    chkPrintRem = check(tsPrint, "chkPrintRem", QStringLiteral("Imprimer la remise sur le Bon"));
    chkTriEmpl = check(tsPrint, "chkTriEmpl", QStringLiteral("Trier le bon sur l'emplacement"));
    chkPrintTel = check(tsPrint, "chkPrintTel", QStringLiteral("Imprimer N° tél. sur le Bon"));
    fp->addRow(chkUseBon);
    fp->addRow(QStringLiteral("Format Bon de Caisse"), cmbPaper);
    fp->addRow(QStringLiteral("Format Bon de chargement"), cmbBonCharge);
    fp->addRow(QStringLiteral("Imprimer la quantité sur le Bon"), cmbQte_Pos);
    fp->addRow(QStringLiteral("Imprimante par défaut"), cmbDefaultPrinter);
    for (QCheckBox* c : {chkEntete, chkPrintNord, chkNoBon, chkPrintOldsolde, chkPrintLines, chkPrintHorizLines,
                         chkQteInt, chkPrintPack, chkPrintPack_B, chkPrintTVA, chkPrintRem, chkTriEmpl, chkPrintTel})
        fp->addRow(c);
    return tsPrint;
}

// Barcode readers, tickets, the barcode labels and loyalty points.
QWidget* TfrmOptions::buildPointOfSaleTab() {
    auto* tsPos = new QWidget;
    tsPos->setObjectName(QStringLiteral("tsPointDeVente"));
    auto* fv = new QFormLayout(tsPos);
    cmbLangue = combo(tsPos, "cmbLangue", {QStringLiteral("ANGLAIS"), QStringLiteral("FRANCAIS")});
    cmbTypeTicket = combo(tsPos, "cmbTypeTicket", {QStringLiteral("80 mm"), QStringLiteral("58 mm")});
    edRemTarvo = amountEdit(tsPos, "edRemTarvo", 2);
    chkPrintPU = check(tsPos, "chkPrintPU", QStringLiteral("Inclure le prix dans le code barre"));
    chkPrintDesig = check(tsPos, "chkPrintDesig", QStringLiteral("Inclure la désignation dans le code barre"));
    chkModifTicket = check(tsPos, "chkModifTicket", QStringLiteral("Modifier les tickets de caisse"));
    chkPrintGondOnEtiq =
        check(tsPos, "chkPrintGondOnEtiq", QStringLiteral("Imprimer la gondole sur étiquette code à barre"));
    chkModifyPxInTarvo = check(tsPos, "chkModifyPxInTarvo", QStringLiteral("Modifier les prix de vente dans Tarvo"));
    chkRemInTarvo = check(tsPos, "chkRemInTarvo", QStringLiteral("Remise variable dans Tarvo"));
    edEtiqWidth = amountEdit(tsPos, "edEtiqWidth", 4);
    edEtiqHeight = amountEdit(tsPos, "edEtiqHeight", 4);
    edTop = amountEdit(tsPos, "edTop", 0, true);
    edLeft = amountEdit(tsPos, "edLeft", 0, true);
    fv->addRow(QStringLiteral("Langue des lecteurs code barres : "), cmbLangue);
    fv->addRow(QStringLiteral("Type de ticket de caisse : "), cmbTypeTicket);
    auto* lRemTarvo = new QLabel(QStringLiteral("Remise fixe dans Tarvo : "), tsPos);
    // applyTillMode looks this label up by its object name, as no member keeps it. With another
    // name here the label would stay on screen while its field is hidden.
    lRemTarvo->setObjectName(QStringLiteral("lRemTarvo"));
    fv->addRow(lRemTarvo, edRemTarvo);
    for (QCheckBox* c :
         {chkPrintPU, chkPrintDesig, chkModifTicket, chkPrintGondOnEtiq, chkModifyPxInTarvo, chkRemInTarvo})
        fv->addRow(c);
    auto* label = new QGroupBox(QStringLiteral("Format Etiquette code barre en mm"), tsPos);
    label->setObjectName(QStringLiteral("gbEtiquette"));
    auto* fl = new QFormLayout(label);
    fl->addRow(QStringLiteral("Longueur : "), edEtiqWidth);
    fl->addRow(QStringLiteral("Largeur : "), edEtiqHeight);
    fl->addRow(QStringLiteral("Marge haute : "), edTop);
    fl->addRow(QStringLiteral("Marge gauche : "), edLeft);
    fv->addRow(label);
    // One member for the whole loyalty group: hiding the box in applyTillMode hides the fields
    // inside it too.
    pnlFidelite = new QGroupBox(QStringLiteral("Fidélité"), tsPos);
    pnlFidelite->setObjectName(QStringLiteral("pnlFidelite"));
    auto* fl2 = new QFormLayout(pnlFidelite);
    edValPoint = amountEdit(pnlFidelite, "edValPoint", 2);
    edCaPoint = amountEdit(pnlFidelite, "edCaPoint", 2);
    edMinBonus = amountEdit(pnlFidelite, "edMinBonus", 2);
    chkApplyRemAuto = check(pnlFidelite, "chkApplyRemAuto", QStringLiteral("Appliquer automatiq. la remise"));
    fl2->addRow(QStringLiteral("Valeur du point"), edValPoint);
    fl2->addRow(QStringLiteral("Pour gagner 1 point, il faut acheter pour : "), edCaPoint);
    fl2->addRow(QStringLiteral("Bonus min."), edMinBonus);
    fl2->addRow(chkApplyRemAuto);
    fv->addRow(pnlFidelite);
    return tsPos;
}

// Runs from the constructor, and again after a stale-row refusal in saveSettings. Each run starts
// afresh from the session's settings, lays the T_PARAMS values over them, takes a new m_asRead and
// rewrites the table's widgets, so table values typed but not saved are replaced.
void TfrmOptions::readParams() {
    // The session's copy holds what the stores do not (the company identity).
    m_settings = WC();
    // Without a connection the widgets stay as they were built. btnOkClick does not save in that
    // state either.
    if (!DM() || !WC().DbConnected) return;
    fb::Connection& c = DM()->NARDEX;
    if (!m_settings.LoadFromParams(c)) {
        // An empty table gets its first row, as at the session start.
        SeedDossierSettings(c);
        if (!m_settings.LoadFromParams(c)) {
            // Not written (the message was shown): the window shows the seed values.
            const DossierSettings seed = DossierSettings::SeedValues(QDate::currentDate());
            // Each column holds a pointer to a settings member, in a variant because the members
            // differ in type; the generic lambda copies whichever it is. Just the T_PARAMS members
            // are overwritten, so the company identity and the other values taken from the session
            // stay.
            for (const ParamColumn& col : ParamColumns())
                std::visit([&](auto member) { m_settings.*member = seed.*member; }, col.member);
        }
    }
    // Only columns marked as saved go into the comparison row.
    QStringList stored;
    for (const ParamColumn& col : ParamColumns())
        if (col.saved) stored << QLatin1String(col.name);
    // Read after the seeding, so that a row just created is the one the save compares with.
    // saveSettings calls Check on it before it writes.
    m_asRead = RowAsRead::Read(c, QStringLiteral("T_PARAMS"), QString(), 0, stored);
    const DossierSettings& s = m_settings;
    // A stored value outside the list shows no choice instead of a wrong one. With the three
    // decision items, 2 selects the last and 3 gives -1. On saving, shownSettings turns -1 into 0
    // for most of these lists, whereas for cmbMP checkedTypedOptions refuses it.
    auto setIndex = [](QComboBox* c, int v) { c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1); };

    edMargeMax->setText(money2(s.MaxMargin));
    edNbDecimals->setText(QString::number(s.AmountDecimals));
    edTva->setText(money2(s.DefaultTVA));
    // Cut to two characters, the figure edSuffixe is built with. The save reads the field, so what
    // was cut off here is not written back.
    edSuffixe->setText(s.DocNumberSuffix.left(2));
    edFormule->setText(s.StampFormula);
    // The field takes no decimals, so just the whole part is shown: a ceiling of 2500.75 appears
    // as 2500, and that is what the next save stores.
    edPlafond->setText(QString::number(s.StampCeiling.integerPart()));
    edNbDecTmb->setText(QString::number(s.StampDecimals));
    chkUseMaj->setChecked(s.UpperCaseDesignations);
    chkHideRS->setChecked(s.HideCompanyName);
    setIndex(cmbDec_Stk, s.StockShortageAction);
    setIndex(cmbDec_CrdMax, s.CreditLimitAction);
    setIndex(cmbFmtNoFact, s.DocNumberFormat);
    setIndex(cmbMP, s.DefaultPaymentMode);
    chkFactByFact->setChecked(s.DocsByUser);
    chkQteStk->setChecked(s.ShowStockQty);
    chkSaisieRapide->setChecked(s.QuickArticleEntry);
    chkUsePack->setChecked(s.UsePack);
    chkModifDesig->setChecked(s.EditDesignation);
    chkRemGlobMt->setChecked(s.GlobalDiscountAsAmount);
    chkUseNoSerie->setChecked(s.UseSerialNumbers);
    chkDelai_Pmt->setChecked(s.UsePaymentDelay);
    chkUseBon->setChecked(s.UseTillVoucher);
    setIndex(cmbQte_Pos, s.QtyColumnPos);
    chkEntete->setChecked(s.PrintSlipHeader);
    chkPrintNord->setChecked(s.PrintLineNumbers);
    chkNoBon->setChecked(s.PrintSlipNumber);
    chkPrintOldsolde->setChecked(s.PrintOldBalance);
    chkPrintPack->setChecked(s.InventoryInPacks);
    chkPrintPack_B->setChecked(s.PrintPackOnSlip);
    chkPrintTVA->setChecked(s.PrintTVAOnSlip);
    chkPrintRem->setChecked(s.PrintDiscountOnSlip);
    chkPrintTel->setChecked(s.PrintPhoneOnSlip);
    setIndex(cmbTypeTicket, s.TicketType);
    edRemTarvo->setText(money2(s.TillFixedDiscount));
    chkPrintPU->setChecked(s.BarcodeWithPrice);
    chkPrintDesig->setChecked(s.BarcodeWithDesignation);
    chkModifTicket->setChecked(s.EditTickets);
    chkModifyPxInTarvo->setChecked(s.TillEditPrices);
    chkRemInTarvo->setChecked(s.TillVariableDiscount);
    edValPoint->setText(money2(s.LoyaltyPointValue));
    edCaPoint->setText(money2(s.LoyaltyPointTurnover));
    edMinBonus->setText(money2(s.LoyaltyMinBonus));
    chkApplyRemAuto->setChecked(s.LoyaltyAutoDiscount);
    LogoFileName = s.LogoFileName;
    // The name on record, kept apart from LogoFileName, which follows the user's choices. After a
    // save the two are compared to decide whether an old logo file has to go. readIni sets both
    // again.
    m_storedLogo = LogoFileName;
}

void TfrmOptions::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time the window reappears, and loading again would wipe out what
    // the user has typed.
    if (m_shownOnce) return;
    // Set before the work starts, so a load that fails is not tried again by a later show.
    m_shownOnce = true;
    RunAction([this] {
        PageControl1->setCurrentIndex(0);
        applyTillMode();
        // Must come before readIni, which looks the stored printer up in the list filled here. A
        // printer sought in an empty list would come out as "none".
        fillLists();
        readIni();
        // Needed even though toggled is connected: a stored "off" leaves the box in its initial
        // state, so no signal was sent and the dependent fields would still be enabled.
        applyUseBon();
    });
}

void TfrmOptions::applyTillMode() {
    // The till program's own settings are offered only where it is installed.
    const bool tarvo = WC().OptTarvo;
    // Hidden fields are still loaded, checked and saved. Without the till program a save therefore
    // writes back the values readParams put in them.
    pnlFidelite->setVisible(tarvo);
    edRemTarvo->setVisible(tarvo);
    if (auto* l = findChild<QLabel*>(QStringLiteral("lRemTarvo"))) l->setVisible(tarvo);
    chkModifyPxInTarvo->setVisible(tarvo);
    chkRemInTarvo->setVisible(tarvo);
    chkModifTicket->setVisible(tarvo);
}

void TfrmOptions::fillLists() {
    cmbDefaultPrinter->clear();
    cmbDefaultPrinter->addItems(QPrinterInfo::availablePrinterNames());
    cmbDefaultPrinter->setCurrentIndex(-1);

    cmbClient->clear();
    cmbFour->clear();
    cmbDepot->clear();
    m_clientIds.clear();
    m_supplierIds.clear();
    m_depotIds.clear();
    if (DM() && WC().DbConnected) {
        // Adds one id and one name for each row in the same pass, so entry i of the combo belongs
        // to ids[i]. chosenId relies on this pairing: never sort, filter or insert into one
        // without the other.
        auto fill = [](const QString& sql, QComboBox* cmb, QVector<int>& ids) {
            fb::Query q(DM()->NARDEX, sql);
            q.Open();
            for (; !q.Eof(); q.Next()) {
                ids.push_back(int(q.FieldByIndex(0).AsInteger()));
                cmb->addItem(q.FieldByIndex(1).AsString().trimmed());
            }
        };
        fill(QStringLiteral("SELECT ID_DEPOT, LIBELLE FROM FDEPOT ORDER BY LIBELLE"), cmbDepot, m_depotIds);
        fill(QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL ORDER BY NOM"), cmbClient, m_clientIds);
        fill(QStringLiteral("SELECT ID_FOUR, NOM FROM FFR ORDER BY NOM"), cmbFour, m_supplierIds);
    }
    // indexOf gives -1 both for a stored -1 and for an id whose record is gone, and the combo then
    // shows no choice. Saving in that state stores -1. With ids 4, 9, 12 a stored 9 selects entry
    // 1.
    cmbClient->setCurrentIndex(int(m_clientIds.indexOf(m_settings.DefaultClientId)));
    cmbFour->setCurrentIndex(int(m_supplierIds.indexOf(m_settings.DefaultSupplierId)));
    cmbDepot->setCurrentIndex(int(m_depotIds.indexOf(m_settings.DefaultDepotId)));
    // With a single depot, or none, there is nothing to choose. The combo is hidden explicitly,
    // and shownSettings tests isHidden for that: isVisible would also be false while another tab
    // is in front, and a depot chosen on this tab would then be ignored.
    const bool multi = m_depotIds.size() > 1;
    cmbDepot->setVisible(multi);
    lDepot->setVisible(multi);
    // Set last. If a query throws, it stays false and chosenId keeps the stored ids instead of
    // reading half-filled lists as "none".
    m_listsFilled = true;
}

void TfrmOptions::readIni() {
    // Laid over the values readParams left in m_settings, so from here on the object holds both
    // sources, and shownSettings can start from it.
    m_settings.LoadFromIni(IniFile(DossierIniFile()));
    const DossierSettings& s = m_settings;
    cmbPaper->setCurrentIndex(s.SlipPaper);
    cmbBonCharge->setCurrentIndex(s.LoadingNotePaper);
    edNbPiece->setText(QString::number(s.ListRowLimit));
    chkPrintLines->setChecked(s.PrintVertLines);
    chkPrintHorizLines->setChecked(s.PrintHorizLines);
    chkTriEmpl->setChecked(s.SortSlipByLocation);
    chkPrintGondOnEtiq->setChecked(s.PrintShelfOnLabel);
    chkQteInt->setChecked(s.PrintIntegerQty);
    chkModifP_HA->setChecked(s.EditPurchasePrice);
    chkShowExer->setChecked(s.ShowExerciseBannerOn);
    // Any value other than kEnglishLayout, an empty one included, shows as the second entry.
    // shownSettings does the reverse, so such a value becomes kFrenchLayout at the next save.
    cmbLangue->setCurrentIndex(s.BarcodeKeyboardLayout == kEnglishLayout ? 0 : 1);
    edEtiqWidth->setText(QString::number(s.LabelWidth));
    edEtiqHeight->setText(QString::number(s.LabelHeight));
    edTop->setText(QString::number(s.LabelTop));
    edLeft->setText(QString::number(s.LabelLeft));
    // An empty name skips the search and means no choice. A name missing from this station's
    // printers gives -1 from findText and shows as no choice too.
    cmbDefaultPrinter->setCurrentIndex(
        s.DefaultPrinterName.isEmpty() ? -1 : cmbDefaultPrinter->findText(s.DefaultPrinterName));
    // The file key LOGO names the logo the layouts print.
    LogoFileName = s.LogoFileName;
    m_storedLogo = LogoFileName;
    imLogo->clear();
    if (!LogoFileName.isEmpty()) {
        // The folder and the name are joined with no separator between them, so DossierSettingsDir
        // has to end with one. saveSettings builds its paths the same way.
        QPixmap pm(WC().DossierSettingsDir + LogoFileName);
        // A file that is missing or is no readable image leaves the preview blank, but
        // LogoFileName keeps the name, so a save does not drop the logo from the settings.
        if (!pm.isNull()) imLogo->setPixmap(pm.scaled(imLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Greys out the fields that matter only with the till voucher. Their values are kept and still
// saved, so turning the voucher off and on again loses nothing.
void TfrmOptions::applyUseBon() {
    const bool on = chkUseBon->isChecked();
    // The element type is spelled out because check boxes and combos are mixed; a bare braced list
    // would give the compiler no common type.
    for (QWidget* w : std::initializer_list<QWidget*>{chkEntete, chkNoBon, chkPrintNord, chkTriEmpl, cmbPaper,
                                                      cmbQte_Pos, chkPrintOldsolde})
        w->setEnabled(on);
}

int TfrmOptions::chosenId(QComboBox* cmb, const QVector<int>& ids, int saved) const {
    // Lists never filled say nothing about the user's choice, so the stored id stands.
    if (!m_listsFilled) return saved;
    const int i = cmb->currentIndex();
    // With ids 4 and 9, index 1 gives 9, and index -1 gives -1, which is stored as "none". The
    // upper bound guards against a combo holding more entries than ids.
    return i >= 0 && i < ids.size() ? ids[i] : -1;
}

bool TfrmOptions::LoadLogo(const QString& filePath) {
    const QString name = QFileInfo(filePath).fileName();
    // Counts the file name with its extension but without the folder: 30 characters pass, 31 are
    // refused.
    if (name.size() > 30) {
        InfoBox(
            QStringLiteral("Le nom du fichier contenant le logo ne devrait pas dépasser 30 car. !\r"
                           "Veuillez le renommer et recharger SVP."));
        return false;
    }
    BusyCursor busy;
    // Loaded before any member changes, so a refused file leaves the former preview, name and
    // pending source as they were.
    QPixmap pm(filePath);
    if (pm.isNull()) {
        MsgBox(QStringLiteral("Impossible de charger le logo !"), mtWarning, mbOK);
        return false;
    }
    imLogo->setPixmap(pm.scaled(imLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Nothing is copied yet: saveSettings reads this path and writes the file into the dossier
    // folder under LogoFileName. The source must still be there when OK is pressed. Cancelling
    // leaves the folder untouched.
    m_pendingLogoSource = filePath;
    LogoFileName = name;
    return true;
}

void TfrmOptions::btnLogoClick() {
    QFileDialog dlg(this, QStringLiteral("Logo"));
    dlg.setObjectName(QStringLiteral("dlgLogo"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    // Narrows the files listed, no more. LoadLogo decides by whether the file really loads as an
    // image.
    dlg.setNameFilter(QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png *.gif)"));
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    LoadLogo(dlg.selectedFiles().constFirst());
}

void TfrmOptions::btnDelLogoClick() {
    if (MsgBox(QStringLiteral("Voulez-vous, vraiment,  supprimer le logo ?"), mtConfirmation, mbYesNo) != mrYes) return;
    imLogo->clear();
    // Also drops a logo picked in this window and not saved yet; otherwise the save would try to
    // copy it under an empty name. The file already in the dossier folder stays until saveSettings
    // has succeeded, so Cancel brings the logo back.
    m_pendingLogoSource.clear();
    LogoFileName.clear();
}

bool TfrmOptions::btnOkClick() {
    // Saving needs the write right of the settings' menu item (the seeding of
    // the first row, at the session start, is no user's choice and is not
    // checked).
    if (DM() && !DM()->CanWrite(kObjParams, WC().CurrentUserId)) DenyWrite();
    const std::optional<TypedOptions> typed = checkedTypedOptions();
    if (!typed) return false;
    // Shows the count after clamping, so the field agrees with what is saved: a typed 0 becomes 1.
    edNbPiece->setText(QString::number(typed->listRows));
    if (!DM() || !WC().DbConnected) return false;

    // Built as a separate object. m_settings and the session keep the old values until the write
    // has succeeded, and a refused save leaves the window open on them.
    const DossierSettings s = shownSettings(*typed);
    if (!saveSettings(s)) return false;

    // The session's copy.
    m_settings = s;
    // Reached only after saveSettings returned true, so the rest of the program never works with
    // settings that were not stored.
    WC().dossier() = s;
    done(mrOk);
    return true;
}

// A typed value refused: the user is told, its page is shown and it takes the
// focus.
std::nullopt_t TfrmOptions::refuseOption(QWidget* w, const QString& message) {
    InfoBox(message);
    // Looks for the page that contains the field at any depth, since some fields sit in a group
    // box inside their page, such as edEtiqWidth in gbEtiquette. The page is switched before the
    // focus is set, so the user sees the field.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(w)) PageControl1->setCurrentIndex(i);
    w->setFocus();
    // Converts to an empty TypedOptions result, which lets the checks write "return
    // refuseOption(...)" in one step.
    return std::nullopt;
}

// The typed values checked, those read as numbers given; nothing when one is
// refused.
std::optional<TfrmOptions::TypedOptions> TfrmOptions::checkedTypedOptions() {
    // The checks run one after another and the first refusal ends them, so the user is taken to
    // one field at a time. Nothing is stored here, though the trimmed formula is put back in its
    // field.
    TypedOptions t;
    // Every amount typed is a number of its field (read by amountOf below).
    for (QLineEdit* e : {edMargeMax, edTva, edPlafond, edRemTarvo, edValPoint, edCaPoint, edMinBonus}) {
        if (CheckedNumber(e)) continue;
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->widget(i)->isAncestorOf(e)) PageControl1->setCurrentIndex(i);
        e->setFocus();
        return std::nullopt;
    }
    // The stamp-duty formula, tried on sample amounts.
    t.formula = edFormule->text().trimmed();
    // The trimmed text goes back into the field, so what the user sees is what is tested and
    // saved.
    edFormule->setText(t.formula);
    // An empty formula is accepted untested. Otherwise it is worked out on the samples 2500, 425
    // and 0, and the answer "E" refuses it.
    if (!t.formula.isEmpty() && EvalStampFormula(t.formula, kSampleAmounts) == QLatin1String("E"))
        return refuseOption(edFormule,
                            QStringLiteral("La formule de calcul du timbre est incorrecte ! \r"
                                           "Veuillez la revoir SVP."));
    // The default payment mode.
    if (cmbMP->currentIndex() < 0)
        return refuseOption(cmbMP, QStringLiteral("Le mode de paiement par défaut est incorret !"));
    // Documents listed.
    const std::optional<Money> pieces = NumericValue(edNbPiece);
    if (!pieces) return refuseOption(edNbPiece, QStringLiteral("Le Nbre de pièces à afficher doit être numérique !"));
    // Brought into 1 to 1000000000 rather than refused: -5 and 0 give 1, 40 stays 40, 3000000000
    // gives 1000000000. The limits are tested on the Money value, before the conversion, because a
    // larger number would not fit an int.
    t.listRows = *pieces < Money(1) ? 1 : *pieces > Money(1000000000) ? 1000000000 : int(pieces->integerPart());
    // Decimals.
    bool okDec = false, okTmb = false;
    t.decimals = NumericInt(edNbDecimals, &okDec);
    // Both ends are allowed: 0 and 4 pass, -1 and 5 are refused. The flag is tested first, since
    // the int alone cannot tell a failed reading from a typed value.
    if (!okDec || t.decimals < 0 || t.decimals > 4)
        return refuseOption(edNbDecimals, QStringLiteral("Le Nombre de décimales doit être compris entre 0 et 4 !"));
    t.stampDecimals = NumericInt(edNbDecTmb, &okTmb);
    if (!okTmb || t.stampDecimals < 0 || t.stampDecimals > 4)
        return refuseOption(edNbDecTmb, QStringLiteral("Le Nombre de décimales doit être compris entre 0 et 4 !"));
    // Label sizes.
    bool ok = false;
    const std::optional<Money> widthValue = NumericValue(edEtiqWidth);
    if (!widthValue) return refuseOption(edEtiqWidth, QStringLiteral("La longueur de l'étiquette est incorrecte !"));
    t.width = widthValue->toDouble();
    const std::optional<Money> heightValue = NumericValue(edEtiqHeight);
    if (!heightValue) return refuseOption(edEtiqHeight, QStringLiteral("La hauteur de l'étiquette est incorrecte !"));
    t.height = heightValue->toDouble();
    // The margins are whole numbers, unlike the width and height, which may have decimals. No
    // range is checked, so a negative margin passes.
    t.top = NumericInt(edTop, &ok);
    if (!ok) return refuseOption(edTop, QStringLiteral("La marge haute de l'étiquette est incorrecte !"));
    t.left = NumericInt(edLeft, &ok);
    if (!ok) return refuseOption(edLeft, QStringLiteral("La marge gauche de l'étiquette est incorrecte !"));

    return t;
}

// The settings as the window shows them.
DossierSettings TfrmOptions::shownSettings(const TypedOptions& t) const {
    // The stored id is used only when the lists were never filled. After that an empty combo means
    // "none" and gives -1.
    const int clientId = chosenId(cmbClient, m_clientIds, m_settings.DefaultClientId);
    const int supplierId = chosenId(cmbFour, m_supplierIds, m_settings.DefaultSupplierId);
    // A hidden depot choice (one depot) keeps the stored default.
    const int depotId =
        !cmbDepot->isHidden() ? chosenId(cmbDepot, m_depotIds, m_settings.DefaultDepotId) : m_settings.DefaultDepotId;
    const QString printer = cmbDefaultPrinter->currentIndex() >= 0 ? cmbDefaultPrinter->currentText() : QString();

    // Starting from the loaded settings carries through whatever no widget shows, such as the
    // company identity. A new setting without a line below would silently keep its old value.
    DossierSettings s = m_settings;
    // amountOf returns a plain amount with no sign of failure, so the fields read with it must
    // have passed the CheckedNumber loop in checkedTypedOptions. A new amount field belongs in
    // that loop as well.
    s.MaxMargin = TruncDecimals(2, amountOf(edMargeMax));
    s.AmountDecimals = t.decimals;
    s.DefaultTVA = amountOf(edTva);
    s.DocNumberSuffix = edSuffixe->text().trimmed();
    s.StampFormula = t.formula;
    s.StampCeiling = amountOf(edPlafond);
    s.StampDecimals = t.stampDecimals;
    s.UpperCaseDesignations = chkUseMaj->isChecked();
    s.ShowExerciseBannerOn = chkShowExer->isChecked();
    s.HideCompanyName = chkHideRS->isChecked();
    s.LogoFileName = LogoFileName;
    // No choice (-1) is saved as 0, the first entry, here and for the other lists wrapped in
    // std::max. An out-of-range value that readParams showed as blank thus becomes 0.
    s.StockShortageAction = std::max(0, cmbDec_Stk->currentIndex());
    s.CreditLimitAction = std::max(0, cmbDec_CrdMax->currentIndex());
    s.DocNumberFormat = std::max(0, cmbFmtNoFact->currentIndex());
    // Needs no lower limit: checkedTypedOptions has already refused an index below 0.
    s.DefaultPaymentMode = cmbMP->currentIndex();
    s.ListRowLimit = t.listRows;
    s.DefaultClientId = clientId; // -1: none
    s.DefaultSupplierId = supplierId;
    s.DefaultDepotId = depotId;
    s.EditPurchasePrice = chkModifP_HA->isChecked();
    s.DocsByUser = chkFactByFact->isChecked();
    s.ShowStockQty = chkQteStk->isChecked();
    s.QuickArticleEntry = chkSaisieRapide->isChecked();
    s.UsePack = chkUsePack->isChecked();
    s.EditDesignation = chkModifDesig->isChecked();
    s.GlobalDiscountAsAmount = chkRemGlobMt->isChecked();
    s.UseSerialNumbers = chkUseNoSerie->isChecked();
    s.UsePaymentDelay = chkDelai_Pmt->isChecked();
    s.UseTillVoucher = chkUseBon->isChecked();
    s.SlipPaper = std::max(0, cmbPaper->currentIndex());
    s.LoadingNotePaper = std::max(0, cmbBonCharge->currentIndex());
    s.QtyColumnPos = std::max(0, cmbQte_Pos->currentIndex());
    s.DefaultPrinterName = printer;
    s.PrintSlipHeader = chkEntete->isChecked();
    s.PrintLineNumbers = chkPrintNord->isChecked();
    s.PrintSlipNumber = chkNoBon->isChecked();
    s.PrintOldBalance = chkPrintOldsolde->isChecked();
    s.PrintVertLines = chkPrintLines->isChecked();
    s.PrintHorizLines = chkPrintHorizLines->isChecked();
    s.PrintIntegerQty = chkQteInt->isChecked();
    s.InventoryInPacks = chkPrintPack->isChecked();
    s.PrintPackOnSlip = chkPrintPack_B->isChecked();
    s.PrintTVAOnSlip = chkPrintTVA->isChecked();
    s.PrintDiscountOnSlip = chkPrintRem->isChecked();
    s.SortSlipByLocation = chkTriEmpl->isChecked();
    s.PrintPhoneOnSlip = chkPrintTel->isChecked();
    // The reverse of readIni: index 0 is the English layout, and anything else, no choice
    // included, is the French one.
    s.BarcodeKeyboardLayout = cmbLangue->currentIndex() == 0 ? kEnglishLayout : kFrenchLayout;
    s.TicketType = std::max(0, cmbTypeTicket->currentIndex());
    s.BarcodeWithPrice = chkPrintPU->isChecked();
    s.BarcodeWithDesignation = chkPrintDesig->isChecked();
    s.EditTickets = chkModifTicket->isChecked();
    s.PrintShelfOnLabel = chkPrintGondOnEtiq->isChecked();
    s.TillFixedDiscount = amountOf(edRemTarvo);
    s.TillEditPrices = chkModifyPxInTarvo->isChecked();
    s.TillVariableDiscount = chkRemInTarvo->isChecked();
    s.LoyaltyPointValue = amountOf(edValPoint);
    s.LoyaltyPointTurnover = amountOf(edCaPoint);
    s.LoyaltyMinBonus = amountOf(edMinBonus);
    s.LoyaltyAutoDiscount = chkApplyRemAuto->isChecked();
    s.LabelWidth = t.width;
    s.LabelHeight = t.height;
    s.LabelTop = t.top;
    s.LabelLeft = t.left;

    return s;
}

// T_PARAMS, the logo and the dossier INI, all or nothing: the INI file comes
// back as it was when the save fails.
bool TfrmOptions::saveSettings(const DossierSettings& s) {
    const QString iniPath = DossierIniFile();
    // The folder may not exist yet, and both the logo copy and the INI file are written into it.
    QDir().mkpath(WC().DossierSettingsDir);
    // Has to be taken before the step below, which writes the file. Each way out without success
    // calls restore: the stale row, any other exception, and a false result.
    const FileSnapshot snapshot(iniPath);
    bool saved = false;
    try {
        saved = DM()->WriteStepRetried([&] {
            // Only over the settings as this window read them.
            m_asRead.Check(DM()->NARDEX,
                           {QStringLiteral("Un autre poste a modifié les paramètres du dossier depuis leur "
                                           "affichage : rien n'a été enregistré."),
                            QStringLiteral("Un autre poste a supprimé les paramètres du dossier depuis leur "
                                           "affichage : rien n'a été enregistré.")});
            // Zero means no row was written. Throwing here stops the step before the logo and the
            // INI file are touched.
            if (s.SaveToParams(DM()->NARDEX) == 0) throw std::runtime_error("La ligne des paramètres est introuvable.");

            // The logo copy goes with the save.
            if (!m_pendingLogoSource.isEmpty()) {
                const QString target = WC().DossierSettingsDir + LogoFileName;
                // The user may pick the logo already in the dossier folder, and copying a file
                // onto itself is skipped. Canonical paths are compared so that links or ".."
                // cannot hide that it is the same file. A target that does not exist yet has an
                // empty canonical path, so it differs from an existing source and the copy is
                // made.
                if (QFileInfo(m_pendingLogoSource).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
                    QFile source(m_pendingLogoSource);
                    const bool read = source.open(QIODevice::ReadOnly);
                    if (!read || !WritePrivateFile(target, source.readAll())) {
                        MsgBox(QStringLiteral("Impossible de charger le logo !"), mtWarning, mbOK);
                        // The user has just been told, so this exception carries no text of its
                        // own. It still has to be thrown: returning would let the step count as
                        // done with a logo name whose file was not written.
                        throw SilentAbort{};
                    }
                }
            }

            // Written last, so a stale row, a missing row or a failed logo copy ends the step with
            // the INI file still unchanged.
            IniFile ini(iniPath);
            if (!s.SaveToIni(ini))
                throw std::runtime_error(
                    QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(iniPath).toStdString());
        });
    } catch (const StaleRowError& e) {
        snapshot.restore();
        // When TellStaleRow answers true, the other station's values are loaded along with a fresh
        // m_asRead, so the next OK is compared with those. Otherwise the old row is kept and a
        // further save meets the same refusal. The window stays open either way.
        if (TellStaleRow(e)) readParams();
        return false;
    } catch (...) {
        snapshot.restore();
        // Passed on after the file is put back, so the error reaches the RunAction around
        // btnOkClick, and the lines that update the session are not run.
        throw;
    }
    // The step can also fail without throwing. The file is put back here too, and false keeps the
    // window open.
    if (!saved) {
        snapshot.restore();
        return false;
    }
    // A logo removed by the user: its copy goes once the save is done.
    if (!m_storedLogo.isEmpty() && m_storedLogo != LogoFileName) QFile::remove(WC().DossierSettingsDir + m_storedLogo);
    // The new name becomes the one on record. If a.png was stored and b.png is saved, a.png has
    // just been deleted, and b.png is what a later save compares with. A new picture under the
    // same name overwrote the old file in the step above, so nothing is deleted.
    m_storedLogo = LogoFileName;
    // Cleared only after success: when a save fails the path stays, and the next OK tries the copy
    // again.
    m_pendingLogoSource.clear();

    return true;
}
