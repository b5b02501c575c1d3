#include "core/UOptions.h"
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
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/IniFile.h"

namespace {

const QString kInfo = QStringLiteral("INFORMATIONS");

// A choice list that clears its choice when it is dropped down, so that the user
// can also choose "none".
class ClearingCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        setCurrentIndex(-1);
        QComboBox::showPopup();
    }
};

// A file name from the settings, reduced to its base name.
QString baseName(const QString& stored) {
    QString s = stored.trimmed();
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(s).fileName();
}

// The [INFORMATIONS] keys with the defaults the session uses.
struct IniValues {
    int slipPaper = 1, loadingPaper = 1, listRows = 500, langue = 1, top = 8, left = 6;
    bool vertLines = true, horizLines = true, sortByLocation = false, shelfOnLabel = false, intQty = false,
         editPurchasePrice = true, showExer = false;
    double width = 42.0, height = 27.5;
    QString printer, logo;
    QString listRowsText = QStringLiteral("500");
};

double readDouble(const IniFile& ini, const QString& key, double def) {
    bool ok = false;
    const double v = ini.ReadString(kInfo, key).trimmed().toDouble(&ok);
    return ok ? v : def;
}

IniValues readIniValues() {
    IniFile ini(DossierIniFile());
    IniValues v;
    v.slipPaper = ini.ReadInteger(kInfo, QStringLiteral("BONPAPER"), 1);
    v.loadingPaper = ini.ReadInteger(kInfo, QStringLiteral("BON_CHARGE"), 1);
    v.listRowsText = ini.ReadString(kInfo, QStringLiteral("NB_PIECE"), QStringLiteral("500"));
    v.listRows = ini.ReadInteger(kInfo, QStringLiteral("NB_PIECE"), 500);
    v.vertLines = ini.ReadBool(kInfo, QStringLiteral("PRINTLINES"), true);
    v.horizLines = ini.ReadBool(kInfo, QStringLiteral("PRINTHORIZLINES"), true);
    v.sortByLocation = ini.ReadBool(kInfo, QStringLiteral("TRIEMP"), false);
    v.shelfOnLabel = ini.ReadBool(kInfo, QStringLiteral("GOND_ON_ETIQ"), false);
    v.intQty = ini.ReadBool(kInfo, QStringLiteral("INTQTE"), false);
    v.editPurchasePrice = ini.ReadBool(kInfo, QStringLiteral("MDIF_P_HA"), true);
    v.showExer = ini.ReadBool(kInfo, QStringLiteral("SHOWEXER"), false);
    v.langue = ini.ReadInteger(kInfo, QStringLiteral("LANGUE"), 1);
    v.width = readDouble(ini, QStringLiteral("ETIQ_WIDTH"), 42.0);
    v.height = readDouble(ini, QStringLiteral("ETIQ_HEIGTH"), 27.5);
    v.top = ini.ReadInteger(kInfo, QStringLiteral("ETIQ_TOP"), 8);
    v.left = ini.ReadInteger(kInfo, QStringLiteral("ETIQ_LEFT"), 6);
    v.printer = DefaultPrinterFromIni(ini.ReadString(kInfo, QStringLiteral("DEF_PRINTER"), QStringLiteral("-1")));
    v.logo = baseName(ini.ReadString(kInfo, QStringLiteral("LOGO")));
    return v;
}

QString layoutOf(int langue) { return langue == 0 ? QStringLiteral("00010409") : QStringLiteral("0000040c"); }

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

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, bool clearing = false) {
    QComboBox* c = clearing ? new ClearingCombo(parent) : new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

int flag(const QCheckBox* c) { return c->isChecked() ? 1 : 0; }

Money amountOf(const QLineEdit* ed) { return NumericAmount(ed); }

// The dossier INI as it is on disk, to put back when the save fails.
struct FileSnapshot {
    QString path;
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
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }
};

const QStringList kDecisionItems = {QStringLiteral("Facturer "), QStringLiteral("Ne pas Facturer"),
                                    QStringLiteral("Demander mon avis")};
const QStringList kPaperItems = {QStringLiteral("210×297 mm (A4)"), QStringLiteral("148×210 mm (A5)"),
                                 QStringLiteral("Petit modèle"), QStringLiteral("210×279 mm (Letter)"),
                                 QStringLiteral("Ticket de caisse (80mm)")};
const QStringList kLoadingPaperItems = {QStringLiteral("210×297 mm (A4)"), QStringLiteral("148×210 mm (A5)"),
                                        QStringLiteral("210×279 mm (Letter)")};

} // namespace

QString DefaultPrinterFromIni(const QString& stored) {
    const QString s = stored.trimmed();
    if (s.isEmpty() || s == QLatin1String("-1")) return QString();
    bool isIndex = false;
    const int index = s.toInt(&isIndex);
    if (isIndex) {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        return index >= 0 && index < printers.size() ? printers[index] : QString();
    }
    return s;
}

// ---------------------------------------------------------------- window

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Paramètres"));
    buildUi();
    cmbDepot->setCurrentIndex(-1);
    RunAction([this] { readParams(); });
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::buildUi() {
    auto* lay = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lay->addWidget(PageControl1);

    // --- Général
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
    PageControl1->addTab(tsGeneral, QStringLiteral("Général"));

    // --- Facturation
    auto* tsFact = new QWidget;
    tsFact->setObjectName(QStringLiteral("tsFacturation"));
    auto* ff = new QFormLayout(tsFact);
    cmbDec_Stk = combo(tsFact, "cmbDec_Stk", kDecisionItems);
    cmbDec_CrdMax = combo(tsFact, "cmbDec_CrdMax", kDecisionItems);
    cmbFmtNoFact =
        combo(tsFact, "cmbFmtNoFact", {QStringLiteral("N° d'ordre simple"), QStringLiteral("N° d'ordre journalier")});
    QStringList modes;
    for (const QString& m : PaymentModeNames) modes << m;
    cmbMP = combo(tsFact, "cmbMP", modes);
    edNbPiece = amountEdit(tsFact, "edNbPiece", 0, true);
    cmbClient = combo(tsFact, "cmbClient", {}, true);
    cmbFour = combo(tsFact, "cmbFour", {}, true);
    cmbDepot = combo(tsFact, "cmbDepot", {}, true);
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
    PageControl1->addTab(tsFact, QStringLiteral("Facturation"));

    // --- Impression
    auto* tsPrint = new QWidget;
    tsPrint->setObjectName(QStringLiteral("tsImpression"));
    auto* fp = new QFormLayout(tsPrint);
    chkUseBon = check(tsPrint, "chkUseBon", QStringLiteral("Utiliser le Bon de caisse"));
    cmbPaper = combo(tsPrint, "cmbPaper", kPaperItems);
    cmbBonCharge = combo(tsPrint, "cmbBonCharge", kLoadingPaperItems);
    cmbQte_Pos =
        combo(tsPrint, "cmbQte_Pos", {QStringLiteral("Avant la désignation"), QStringLiteral("Après la désignation")});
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
    PageControl1->addTab(tsPrint, QStringLiteral("Impression"));

    // --- Point de vente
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
    PageControl1->addTab(tsPos, QStringLiteral("Point de vente"));

    lay->addLayout(OkCancelRow(this, btnOk, btnCancel));

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnLogo, &QPushButton::clicked, this, [this] { RunAction([this] { btnLogoClick(); }); });
    connect(btnDelLogo, &QPushButton::clicked, this, [this] { RunAction([this] { btnDelLogoClick(); }); });
    connect(chkUseBon, &QCheckBox::toggled, this, [this] { applyUseBon(); });
}

void TfrmOptions::readParams() {
    if (!DM() || !WC().DbConnected) return;
    bool empty = true;
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM T_PARAMS "));
        q.Open();
        empty = q.Eof();
    }
    if (empty) {
        SeedFirstRow();
        return;
    }
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM T_PARAMS "));
    q.Open();
    if (q.Eof()) return;
    auto i = [&q](const char* col, int def = 0) {
        fb::Field& f = q.FieldByName(QLatin1String(col));
        return f.IsNull() ? def : int(f.AsInteger());
    };
    auto m = [&q](const char* col) {
        fb::Field& f = q.FieldByName(QLatin1String(col));
        return f.IsNull() ? Money() : f.AsDecimal();
    };
    auto s = [&q](const char* col) { return q.FieldByName(QLatin1String(col)).AsString().trimmed(); };
    auto setFlag = [&](QCheckBox* c, const char* col) { c->setChecked(i(col) == 1); };
    auto setIndex = [&](QComboBox* c, const char* col) {
        const int v = i(col, -1);
        c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1);
    };

    edMargeMax->setText(money2(m("MARGE_MAX")));
    edNbDecimals->setText(QString::number(i("NB_DECIMALS", 2)));
    edTva->setText(money2(m("DEF_TVA")));
    edSuffixe->setText(s("SUFF_NOFACT").left(2));
    edFormule->setText(s("TMB_FORMULE"));
    edPlafond->setText(QString::number(m("TMB_PLAFOND").integerPart()));
    edNbDecTmb->setText(QString::number(i("TMB_NB_DEC", 2)));
    setFlag(chkUseMaj, "USE_MAJ");
    setFlag(chkHideRS, "HIDE_RS");
    setIndex(cmbDec_Stk, "DEC_STK");
    setIndex(cmbDec_CrdMax, "DEC_CRD_MAX");
    setIndex(cmbFmtNoFact, "FMT_NO_FACT");
    setIndex(cmbMP, "DEFAULT_MP");
    m_savedClientId = i("ID_CLIENT_DEF", -1);
    m_savedSupplierId = i("ID_FOUR_DEF", -1);
    m_savedDepotId = i("ID_DEPOT_DEF", -1);
    setFlag(chkFactByFact, "FACT_BY_FACT");
    setFlag(chkQteStk, "DISPLAY_QT_ST");
    setFlag(chkSaisieRapide, "SAISIE_RAPIDE");
    setFlag(chkUsePack, "USE_PACK");
    setFlag(chkModifDesig, "MODIF_DESIG");
    setFlag(chkRemGlobMt, "REM_GLOB_MT");
    setFlag(chkUseNoSerie, "USE_NO_SERIE");
    setFlag(chkDelai_Pmt, "DELAI_PMT");
    setFlag(chkUseBon, "USE_BON_CAISSE");
    setIndex(cmbQte_Pos, "QTE_POS");
    setFlag(chkEntete, "ENTETE");
    setFlag(chkPrintNord, "NORD_BON");
    setFlag(chkNoBon, "NO_BON");
    setFlag(chkPrintOldsolde, "PRINT_OLD_SOLDE");
    setFlag(chkPrintPack, "PRINT_PACK");
    setFlag(chkPrintPack_B, "PRINT_PACK_B");
    setFlag(chkPrintTVA, "PRINT_TVA");
    setFlag(chkPrintRem, "PRINT_REM");
    setFlag(chkPrintTel, "PRINT_TEL");
    setIndex(cmbTypeTicket, "TYPE_TICKET");
    edRemTarvo->setText(money2(m("REM_TARVO")));
    setFlag(chkPrintPU, "PRINT_PU");
    setFlag(chkPrintDesig, "PRINT_DESIG");
    setFlag(chkModifTicket, "MODIF_TICKET");
    setFlag(chkModifyPxInTarvo, "MODIFY_PX_IN_TARVO");
    setFlag(chkRemInTarvo, "ENABLE_REM_TARVO");
    edValPoint->setText(money2(m("VAL_POINT")));
    edCaPoint->setText(money2(m("CA_POINT")));
    edMinBonus->setText(money2(m("MIN_BONUS")));
    setFlag(chkApplyRemAuto, "APPLY_REM_AUTO");
    LogoFileName = baseName(s("LOGO"));
    m_storedLogo = LogoFileName;
}

void TfrmOptions::SeedFirstRow() {
    WorkingContext& wc = WC();
    edMargeMax->setText(QStringLiteral("0.00"));
    edNbDecimals->setText(QStringLiteral("2"));
    edTva->setText(QStringLiteral("19.00"));
    edSuffixe->clear();
    edFormule->setText(wc.StampFormula.trimmed());
    edPlafond->setText(QStringLiteral("2500"));
    edNbDecTmb->setText(QStringLiteral("2"));
    chkUseMaj->setChecked(false);
    chkHideRS->setChecked(false);
    cmbDec_Stk->setCurrentIndex(2);
    cmbDec_CrdMax->setCurrentIndex(2);
    cmbFmtNoFact->setCurrentIndex(0);
    cmbMP->setCurrentIndex(2);
    chkFactByFact->setChecked(false);
    chkQteStk->setChecked(true);
    chkSaisieRapide->setChecked(false);
    chkUsePack->setChecked(false);
    chkModifDesig->setChecked(false);
    chkUseBon->setChecked(true);
    cmbQte_Pos->setCurrentIndex(1);
    chkEntete->setChecked(false);
    chkPrintNord->setChecked(false);
    chkNoBon->setChecked(true);
    chkPrintOldsolde->setChecked(false);
    chkPrintPack->setChecked(false);
    chkPrintPack_B->setChecked(true);
    chkPrintTVA->setChecked(true);
    chkPrintRem->setChecked(true);
    chkPrintPU->setChecked(true);
    chkPrintDesig->setChecked(true);
    chkModifTicket->setChecked(false);
    chkModifyPxInTarvo->setChecked(false);
    chkRemInTarvo->setChecked(false);
    LogoFileName.clear();
    m_storedLogo.clear();
    if (!DM() || !wc.DbConnected) return;

    fb::Connection& c = DM()->NARDEX;
    DM()->WriteStep([&] {
        // Written only while the table is still empty: a row another workstation
        // seeded meanwhile is kept.
        fb::Query q(
            c,
            QStringLiteral(
                "INSERT INTO T_PARAMS (FMT_NO_FACT, FACT_BY_FACT, DEF_TVA, LOGO, TMB_FORMULE, TMB_PLAFOND, TMB_NB_DEC, "
                "HIDE_RS, USE_BON_CAISSE, DEC_CRD_MAX, ENTETE, NO_BON, NORD_BON, DEC_STK, QTE_POS, USE_PACK, "
                "PRINT_PACK, "
                "PRINT_PU, PRINT_DESIG, PRINT_OLD_SOLDE, MODIF_DESIG, NB_DECIMALS, PRINT_PACK_B, PRINT_TVA, PRINT_REM, "
                "MODIFY_PX_IN_TARVO, ENABLE_REM_TARVO, SAISIE_RAPIDE, MODIF_TICKET, SUFF_NOFACT, DEFAULT_MP, USE_MAJ, "
                "DISPLAY_QT_ST, MARGE_MAX, DATE_OPENED) "
                "SELECT :FMT_NO_FACT, :FACT_BY_FACT, :DEF_TVA, :LOGO, :TMB_FORMULE, :TMB_PLAFOND, :TMB_NB_DEC, "
                ":HIDE_RS, :USE_BON_CAISSE, :DEC_CRD_MAX, :ENTETE, :NO_BON, :NORD_BON, :DEC_STK, :QTE_POS, :USE_PACK, "
                ":PRINT_PACK, :PRINT_PU, :PRINT_DESIG, :PRINT_OLD_SOLDE, :MODIF_DESIG, :NB_DECIMALS, :PRINT_PACK_B, "
                ":PRINT_TVA, :PRINT_REM, :MODIFY_PX_IN_TARVO, :ENABLE_REM_TARVO, :SAISIE_RAPIDE, :MODIF_TICKET, "
                ":SUFF_NOFACT, :DEFAULT_MP, :USE_MAJ, :DISPLAY_QT_ST, :MARGE_MAX, :DATE_OPENED FROM RDB$DATABASE "
                "WHERE NOT EXISTS (SELECT 1 FROM T_PARAMS)"));
        auto p = [&q](const char* name) -> fb::Param& { return q.ParamByName(QLatin1String(name)); };
        p("FMT_NO_FACT").AsInteger(cmbFmtNoFact->currentIndex());
        p("FACT_BY_FACT").AsInteger(flag(chkFactByFact));
        p("DEF_TVA").AsDecimal(amountOf(edTva));
        p("LOGO").AsString(LogoFileName);
        p("TMB_FORMULE").AsString(edFormule->text().trimmed());
        p("TMB_PLAFOND").AsDecimal(amountOf(edPlafond));
        p("TMB_NB_DEC").AsInteger(NumericInt(edNbDecTmb));
        p("HIDE_RS").AsInteger(flag(chkHideRS));
        p("USE_BON_CAISSE").AsInteger(flag(chkUseBon));
        p("DEC_CRD_MAX").AsInteger(cmbDec_CrdMax->currentIndex());
        p("ENTETE").AsInteger(flag(chkEntete));
        p("NO_BON").AsInteger(flag(chkNoBon));
        p("NORD_BON").AsInteger(flag(chkPrintNord));
        p("DEC_STK").AsInteger(cmbDec_Stk->currentIndex());
        p("QTE_POS").AsInteger(cmbQte_Pos->currentIndex());
        p("USE_PACK").AsInteger(flag(chkUsePack));
        p("PRINT_PACK").AsInteger(flag(chkPrintPack));
        p("PRINT_PU").AsInteger(flag(chkPrintPU));
        p("PRINT_DESIG").AsInteger(flag(chkPrintDesig));
        p("PRINT_OLD_SOLDE").AsInteger(flag(chkPrintOldsolde));
        p("MODIF_DESIG").AsInteger(flag(chkModifDesig));
        p("NB_DECIMALS").AsInteger(NumericInt(edNbDecimals));
        p("PRINT_PACK_B").AsInteger(flag(chkPrintPack_B));
        p("PRINT_TVA").AsInteger(flag(chkPrintTVA));
        p("PRINT_REM").AsInteger(flag(chkPrintRem));
        p("MODIFY_PX_IN_TARVO").AsInteger(flag(chkModifyPxInTarvo));
        p("ENABLE_REM_TARVO").AsInteger(flag(chkRemInTarvo));
        p("SAISIE_RAPIDE").AsInteger(flag(chkSaisieRapide));
        p("MODIF_TICKET").AsInteger(flag(chkModifTicket));
        p("SUFF_NOFACT").AsString(edSuffixe->text().trimmed());
        p("DEFAULT_MP").AsInteger(cmbMP->currentIndex());
        p("USE_MAJ").AsInteger(flag(chkUseMaj));
        p("DISPLAY_QT_ST").AsInteger(flag(chkQteStk));
        p("MARGE_MAX").AsDecimal(amountOf(edMargeMax));
        p("DATE_OPENED").AsDate(QDate::currentDate());
        q.ExecSQL();
    });
}

void TfrmOptions::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    RunAction([this] {
        PageControl1->setCurrentIndex(0);
        applyTillMode();
        fillLists();
        readIni();
        applyUseBon();
    });
}

void TfrmOptions::applyTillMode() {
    // The till program's own settings are offered only where it is installed.
    const bool tarvo = WC().OptTarvo;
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
    cmbClient->setCurrentIndex(int(m_clientIds.indexOf(m_savedClientId)));
    cmbFour->setCurrentIndex(int(m_supplierIds.indexOf(m_savedSupplierId)));
    cmbDepot->setCurrentIndex(int(m_depotIds.indexOf(m_savedDepotId)));
    const bool multi = m_depotIds.size() > 1;
    cmbDepot->setVisible(multi);
    lDepot->setVisible(multi);
    m_listsFilled = true;
}

void TfrmOptions::readIni() {
    const IniValues v = readIniValues();
    cmbPaper->setCurrentIndex(v.slipPaper >= 0 && v.slipPaper <= 4 ? v.slipPaper : 0);
    cmbBonCharge->setCurrentIndex(v.loadingPaper >= 0 && v.loadingPaper <= 2 ? v.loadingPaper : 0);
    edNbPiece->setText(v.listRowsText);
    chkPrintLines->setChecked(v.vertLines);
    chkPrintHorizLines->setChecked(v.horizLines);
    chkTriEmpl->setChecked(v.sortByLocation);
    chkPrintGondOnEtiq->setChecked(v.shelfOnLabel);
    chkQteInt->setChecked(v.intQty);
    chkModifP_HA->setChecked(v.editPurchasePrice);
    chkShowExer->setChecked(v.showExer);
    cmbLangue->setCurrentIndex(v.langue == 0 ? 0 : 1);
    edEtiqWidth->setText(QString::number(v.width));
    edEtiqHeight->setText(QString::number(v.height));
    edTop->setText(QString::number(v.top));
    edLeft->setText(QString::number(v.left));
    cmbDefaultPrinter->setCurrentIndex(v.printer.isEmpty() ? -1 : cmbDefaultPrinter->findText(v.printer));
    // The file key LOGO names the logo the layouts print.
    if (!v.logo.isEmpty()) LogoFileName = v.logo;
    m_storedLogo = LogoFileName;
    imLogo->clear();
    if (!LogoFileName.isEmpty()) {
        QPixmap pm(WC().DossierSettingsDir + LogoFileName);
        if (!pm.isNull()) imLogo->setPixmap(pm.scaled(imLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TfrmOptions::applyUseBon() {
    const bool on = chkUseBon->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{chkEntete, chkNoBon, chkPrintNord, chkTriEmpl, cmbPaper,
                                                      cmbQte_Pos, chkPrintOldsolde})
        w->setEnabled(on);
}

int TfrmOptions::chosenId(QComboBox* cmb, const QVector<int>& ids, int saved) const {
    if (!m_listsFilled) return saved;
    const int i = cmb->currentIndex();
    return i >= 0 && i < ids.size() ? ids[i] : -1;
}

bool TfrmOptions::LoadLogo(const QString& filePath) {
    const QString name = QFileInfo(filePath).fileName();
    if (name.size() > 30) {
        InfoBox(
            QStringLiteral("Le nom du fichier contenant le logo ne devrait pas dépasser 30 car. !\r"
                           "Veuillez le renommer et recharger SVP."));
        return false;
    }
    BusyCursor busy;
    QPixmap pm(filePath);
    if (pm.isNull()) {
        MsgBox(QStringLiteral("Impossible de charger le logo !"), mtWarning, mbOK);
        return false;
    }
    imLogo->setPixmap(pm.scaled(imLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_pendingLogoSource = filePath;
    LogoFileName = name;
    return true;
}

void TfrmOptions::btnLogoClick() {
    QFileDialog dlg(this, QStringLiteral("Logo"));
    dlg.setObjectName(QStringLiteral("dlgLogo"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png *.gif)"));
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    LoadLogo(dlg.selectedFiles().constFirst());
}

void TfrmOptions::btnDelLogoClick() {
    if (MsgBox(QStringLiteral("Voulez-vous, vraiment,  supprimer le logo ?"), mtConfirmation, mbYesNo) != mrYes) return;
    imLogo->clear();
    m_pendingLogoSource.clear();
    LogoFileName.clear();
}

bool TfrmOptions::btnOkClick() {
    // Saving needs the write right of the settings' menu item (the seeding of
    // the first row, at the session start, is no user's choice and is not
    // checked).
    if (DM() && !DM()->CanWrite(QStringLiteral("mnParam"), WC().CurrentUserId)) DenyWrite();
    auto refuse = [this](QWidget* w, const QString& message) {
        InfoBox(message);
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->widget(i)->isAncestorOf(w)) PageControl1->setCurrentIndex(i);
        w->setFocus();
        return false;
    };

    // 1. The stamp-duty formula, tried on sample amounts.
    const QString formula = edFormule->text().trimmed();
    edFormule->setText(formula);
    DocAmountHT = Money(2500);
    DocAmountTVA = Money(425);
    if (!formula.isEmpty() && EvalStampFormula(formula) == QLatin1String("E"))
        return refuse(edFormule,
                      QStringLiteral("La formule de calcul du timbre est incorrecte ! \r"
                                     "Veuillez la revoir SVP."));
    // 2. The default payment mode.
    if (cmbMP->currentIndex() < 0)
        return refuse(cmbMP, QStringLiteral("Le mode de paiement par défaut est incorret !"));
    // 3. Documents listed.
    const std::optional<Money> pieces = NumericValue(edNbPiece);
    if (!pieces) return refuse(edNbPiece, QStringLiteral("Le Nbre de pièces à afficher doit être numérique !"));
    int listRows = *pieces < Money(1) ? 1 : *pieces > Money(1000000000) ? 1000000000 : int(pieces->integerPart());
    // 4. Decimals.
    bool okDec = false, okTmb = false;
    const int decimals = NumericInt(edNbDecimals, &okDec);
    if (!okDec || decimals < 0 || decimals > 4)
        return refuse(edNbDecimals, QStringLiteral("Le Nombre de décimales doit être compris entre 0 et 4 !"));
    const int stampDecimals = NumericInt(edNbDecTmb, &okTmb);
    if (!okTmb || stampDecimals < 0 || stampDecimals > 4)
        return refuse(edNbDecTmb, QStringLiteral("Le Nombre de décimales doit être compris entre 0 et 4 !"));
    // 5. Label sizes.
    bool ok = false;
    const std::optional<Money> widthValue = NumericValue(edEtiqWidth);
    if (!widthValue) return refuse(edEtiqWidth, QStringLiteral("La longueur de l'étiquette est incorrecte !"));
    const double width = widthValue->toDouble();
    const std::optional<Money> heightValue = NumericValue(edEtiqHeight);
    if (!heightValue) return refuse(edEtiqHeight, QStringLiteral("La hauteur de l'étiquette est incorrecte !"));
    const double height = heightValue->toDouble();
    const int top = NumericInt(edTop, &ok);
    if (!ok) return refuse(edTop, QStringLiteral("La marge haute de l'étiquette est incorrecte !"));
    const int left = NumericInt(edLeft, &ok);
    if (!ok) return refuse(edLeft, QStringLiteral("La marge gauche de l'étiquette est incorrecte !"));

    edNbPiece->setText(QString::number(listRows));
    if (!DM() || !WC().DbConnected) return false;

    // 6 and 7. T_PARAMS and the dossier INI, all or nothing.
    const QString iniPath = DossierIniFile();
    QDir().mkpath(WC().DossierSettingsDir);
    const FileSnapshot snapshot(iniPath);
    const int clientId = chosenId(cmbClient, m_clientIds, m_savedClientId);
    const int supplierId = chosenId(cmbFour, m_supplierIds, m_savedSupplierId);
    // A hidden depot choice (one depot) keeps the stored default.
    const int depotId = !cmbDepot->isHidden() ? chosenId(cmbDepot, m_depotIds, m_savedDepotId) : m_savedDepotId;
    const QString printer = cmbDefaultPrinter->currentIndex() >= 0 ? cmbDefaultPrinter->currentText() : QString();
    bool saved = false;
    try {
        saved = DM()->WriteStep([&] {
            fb::Query q(
                DM()->NARDEX,
                QStringLiteral(
                    "UPDATE T_PARAMS SET FMT_NO_FACT=:FMT_NO_FACT, FACT_BY_FACT=:FACT_BY_FACT, DEF_TVA=:DEF_TVA, "
                    "LOGO=:LOGO, TMB_FORMULE=:TMB_FORMULE, TMB_PLAFOND=:TMB_PLAFOND, TMB_NB_DEC=:TMB_NB_DEC, "
                    "NB_DECIMALS=:NB_DECIMALS, QTE_POS=:QTE_POS, ENTETE=:ENTETE, NO_BON=:NO_BON, NORD_BON=:NORD_BON, "
                    "USE_PACK=:USE_PACK, USE_MAJ=:USE_MAJ, USE_BON_CAISSE=:USE_BON_CAISSE, PRINT_PACK=:PRINT_PACK, "
                    "PRINT_PU=:PRINT_PU, PRINT_DESIG=:PRINT_DESIG, PRINT_OLD_SOLDE=:PRINT_OLD_SOLDE, "
                    "DISPLAY_QT_ST=:DISPLAY_QT_ST, MARGE_MAX=:MARGE_MAX, MODIF_DESIG=:MODIF_DESIG, "
                    "MODIF_TICKET=:MODIF_TICKET, DEFAULT_MP=:DEFAULT_MP, DEC_STK=:DEC_STK, DEC_CRD_MAX=:DEC_CRD_MAX, "
                    "HIDE_RS=:HIDE_RS, SUFF_NOFACT=:SUFF_NOFACT, PRINT_PACK_B=:PRINT_PACK_B, PRINT_TVA=:PRINT_TVA, "
                    "PRINT_REM=:PRINT_REM, SAISIE_RAPIDE=:SAISIE_RAPIDE, REM_GLOB_MT=:REM_GLOB_MT, "
                    "ID_DEPOT_DEF=:ID_DEPOT_DEF, ID_CLIENT_DEF=:ID_CLIENT_DEF, ID_FOUR_DEF=:ID_FOUR_DEF, "
                    "USE_NO_SERIE=:USE_NO_SERIE, TYPE_TICKET=:TYPE_TICKET, CA_POINT=:CA_POINT, VAL_POINT=:VAL_POINT, "
                    "MIN_BONUS=:MIN_BONUS, APPLY_REM_AUTO=:APPLY_REM_AUTO, REM_TARVO=:REM_TARVO, "
                    "MODIFY_PX_IN_TARVO=:MODIFY_PX_IN_TARVO, ENABLE_REM_TARVO=:ENABLE_REM_TARVO, "
                    "PRINT_TEL=:PRINT_TEL, DELAI_PMT=:DELAI_PMT"));
            auto p = [&q](const char* name) -> fb::Param& { return q.ParamByName(QLatin1String(name)); };
            p("FMT_NO_FACT").AsInteger(std::max(0, cmbFmtNoFact->currentIndex()));
            p("FACT_BY_FACT").AsInteger(flag(chkFactByFact));
            p("DEF_TVA").AsDecimal(amountOf(edTva));
            p("LOGO").AsString(LogoFileName);
            p("TMB_FORMULE").AsString(formula);
            p("TMB_PLAFOND").AsDecimal(amountOf(edPlafond));
            p("TMB_NB_DEC").AsInteger(stampDecimals);
            p("NB_DECIMALS").AsInteger(decimals);
            p("QTE_POS").AsInteger(std::max(0, cmbQte_Pos->currentIndex()));
            p("ENTETE").AsInteger(flag(chkEntete));
            p("NO_BON").AsInteger(flag(chkNoBon));
            p("NORD_BON").AsInteger(flag(chkPrintNord));
            p("USE_PACK").AsInteger(flag(chkUsePack));
            p("USE_MAJ").AsInteger(flag(chkUseMaj));
            p("USE_BON_CAISSE").AsInteger(flag(chkUseBon));
            p("PRINT_PACK").AsInteger(flag(chkPrintPack));
            p("PRINT_PU").AsInteger(flag(chkPrintPU));
            p("PRINT_DESIG").AsInteger(flag(chkPrintDesig));
            p("PRINT_OLD_SOLDE").AsInteger(flag(chkPrintOldsolde));
            p("DISPLAY_QT_ST").AsInteger(flag(chkQteStk));
            p("MARGE_MAX").AsDecimal(amountOf(edMargeMax));
            p("MODIF_DESIG").AsInteger(flag(chkModifDesig));
            p("MODIF_TICKET").AsInteger(flag(chkModifTicket));
            p("DEFAULT_MP").AsInteger(cmbMP->currentIndex());
            p("DEC_STK").AsInteger(std::max(0, cmbDec_Stk->currentIndex()));
            p("DEC_CRD_MAX").AsInteger(std::max(0, cmbDec_CrdMax->currentIndex()));
            p("HIDE_RS").AsInteger(flag(chkHideRS));
            p("SUFF_NOFACT").AsString(edSuffixe->text().trimmed());
            p("PRINT_PACK_B").AsInteger(flag(chkPrintPack_B));
            p("PRINT_TVA").AsInteger(flag(chkPrintTVA));
            p("PRINT_REM").AsInteger(flag(chkPrintRem));
            p("SAISIE_RAPIDE").AsInteger(flag(chkSaisieRapide));
            p("REM_GLOB_MT").AsInteger(flag(chkRemGlobMt));
            p("ID_DEPOT_DEF").AsInteger(depotId); // -1: none
            p("ID_CLIENT_DEF").AsInteger(clientId); // -1: none
            p("ID_FOUR_DEF").AsInteger(supplierId); // -1: none
            p("USE_NO_SERIE").AsInteger(flag(chkUseNoSerie));
            p("TYPE_TICKET").AsInteger(std::max(0, cmbTypeTicket->currentIndex()));
            p("CA_POINT").AsDecimal(amountOf(edCaPoint));
            p("VAL_POINT").AsDecimal(amountOf(edValPoint));
            p("MIN_BONUS").AsDecimal(amountOf(edMinBonus));
            p("APPLY_REM_AUTO").AsInteger(flag(chkApplyRemAuto));
            p("REM_TARVO").AsDecimal(amountOf(edRemTarvo));
            p("MODIFY_PX_IN_TARVO").AsInteger(flag(chkModifyPxInTarvo));
            p("ENABLE_REM_TARVO").AsInteger(flag(chkRemInTarvo));
            p("PRINT_TEL").AsInteger(flag(chkPrintTel));
            p("DELAI_PMT").AsInteger(flag(chkDelai_Pmt));
            if (q.ExecSQL() == 0) throw std::runtime_error("La ligne des paramètres est introuvable.");

            // The logo copy goes with the save.
            if (!m_pendingLogoSource.isEmpty()) {
                const QString target = WC().DossierSettingsDir + LogoFileName;
                if (QFileInfo(m_pendingLogoSource).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
                    QFile::remove(target);
                    if (!QFile::copy(m_pendingLogoSource, target)) {
                        MsgBox(QStringLiteral("Impossible de charger le logo !"), mtWarning, mbOK);
                        throw SilentAbort{};
                    }
                }
            }

            IniFile ini(iniPath);
            ini.WriteInteger(kInfo, QStringLiteral("BONPAPER"), std::max(0, cmbPaper->currentIndex()));
            ini.WriteInteger(kInfo, QStringLiteral("BON_CHARGE"), std::max(0, cmbBonCharge->currentIndex()));
            ini.WriteString(kInfo, QStringLiteral("NB_PIECE"), QString::number(listRows));
            ini.WriteBool(kInfo, QStringLiteral("PRINTLINES"), chkPrintLines->isChecked());
            ini.WriteBool(kInfo, QStringLiteral("PRINTHORIZLINES"), chkPrintHorizLines->isChecked());
            ini.WriteBool(kInfo, QStringLiteral("GOND_ON_ETIQ"), chkPrintGondOnEtiq->isChecked());
            ini.WriteBool(kInfo, QStringLiteral("TRIEMP"), chkTriEmpl->isChecked());
            ini.WriteBool(kInfo, QStringLiteral("INTQTE"), chkQteInt->isChecked());
            ini.WriteBool(kInfo, QStringLiteral("SHOWEXER"), chkShowExer->isChecked());
            ini.WriteBool(kInfo, QStringLiteral("MDIF_P_HA"), chkModifP_HA->isChecked());
            ini.WriteInteger(kInfo, QStringLiteral("LANGUE"), cmbLangue->currentIndex() == 0 ? 0 : 1);
            ini.WriteString(kInfo, QStringLiteral("ETIQ_WIDTH"), QString::number(width));
            ini.WriteString(kInfo, QStringLiteral("ETIQ_HEIGTH"), QString::number(height));
            ini.WriteInteger(kInfo, QStringLiteral("ETIQ_TOP"), top);
            ini.WriteInteger(kInfo, QStringLiteral("ETIQ_LEFT"), left);
            ini.WriteString(kInfo, QStringLiteral("DEF_PRINTER"), printer.isEmpty() ? QStringLiteral("-1") : printer);
            ini.WriteString(kInfo, QStringLiteral("LOGO"), LogoFileName);
            if (!ini.lastWriteOk())
                throw std::runtime_error(
                    QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(iniPath).toStdString());
        });
    } catch (...) {
        snapshot.restore();
        throw;
    }
    if (!saved) {
        snapshot.restore();
        return false;
    }
    // A logo removed by the user: its copy goes once the save is done.
    if (!m_storedLogo.isEmpty() && m_storedLogo != LogoFileName) QFile::remove(WC().DossierSettingsDir + m_storedLogo);
    m_storedLogo = LogoFileName;
    m_pendingLogoSource.clear();

    // 8. The session's copies.
    WorkingContext& wc = WC();
    wc.MaxMargin = TruncDecimals(2, amountOf(edMargeMax));
    wc.AmountDecimals = decimals;
    wc.DefaultTVA = amountOf(edTva);
    wc.DocNumberSuffix = edSuffixe->text().trimmed();
    wc.StampFormula = formula;
    wc.StampCeiling = amountOf(edPlafond);
    wc.StampDecimals = stampDecimals;
    wc.UpperCaseDesignations = chkUseMaj->isChecked();
    wc.ShowExerciseBannerOn = chkShowExer->isChecked();
    wc.HideCompanyName = chkHideRS->isChecked();
    wc.LogoFileName = LogoFileName;
    wc.StockShortageAction = std::max(0, cmbDec_Stk->currentIndex());
    wc.CreditLimitAction = std::max(0, cmbDec_CrdMax->currentIndex());
    wc.DocNumberFormat = std::max(0, cmbFmtNoFact->currentIndex());
    wc.DefaultPaymentMode = cmbMP->currentIndex();
    wc.ListRowLimit = listRows;
    wc.DefaultClientId = clientId;
    wc.DefaultSupplierId = supplierId;
    wc.DefaultDepotId = depotId;
    wc.EditPurchasePrice = chkModifP_HA->isChecked();
    wc.DocsByUser = chkFactByFact->isChecked();
    wc.ShowStockQty = chkQteStk->isChecked();
    wc.QuickArticleEntry = chkSaisieRapide->isChecked();
    wc.UsePack = chkUsePack->isChecked();
    wc.EditDesignation = chkModifDesig->isChecked();
    wc.GlobalDiscountAsAmount = chkRemGlobMt->isChecked();
    wc.UseSerialNumbers = chkUseNoSerie->isChecked();
    wc.UsePaymentDelay = chkDelai_Pmt->isChecked();
    wc.UseTillVoucher = chkUseBon->isChecked();
    wc.SlipPaper = std::max(0, cmbPaper->currentIndex());
    wc.LoadingNotePaper = std::max(0, cmbBonCharge->currentIndex());
    wc.QtyColumnPos = std::max(0, cmbQte_Pos->currentIndex());
    wc.DefaultPrinterName = printer;
    wc.PrintSlipHeader = chkEntete->isChecked();
    wc.PrintLineNumbers = chkPrintNord->isChecked();
    wc.PrintSlipNumber = chkNoBon->isChecked();
    wc.PrintOldBalance = chkPrintOldsolde->isChecked();
    wc.PrintVertLines = chkPrintLines->isChecked();
    wc.PrintHorizLines = chkPrintHorizLines->isChecked();
    wc.PrintIntegerQty = chkQteInt->isChecked();
    wc.InventoryInPacks = chkPrintPack->isChecked();
    wc.PrintPackOnSlip = chkPrintPack_B->isChecked();
    wc.SortSlipByLocation = chkTriEmpl->isChecked();
    wc.PrintPhoneOnSlip = chkPrintTel->isChecked();
    wc.BarcodeKeyboardLayout = layoutOf(cmbLangue->currentIndex() == 0 ? 0 : 1);
    wc.TicketType = std::max(0, cmbTypeTicket->currentIndex());
    wc.BarcodeWithPrice = chkPrintPU->isChecked();
    wc.BarcodeWithDesignation = chkPrintDesig->isChecked();
    wc.EditTickets = chkModifTicket->isChecked();
    wc.PrintShelfOnLabel = chkPrintGondOnEtiq->isChecked();
    wc.LabelWidth = width;
    wc.LabelHeight = height;
    wc.LabelTop = top;
    wc.LabelLeft = left;
    done(mrOk);
    return true;
}

// ---------------------------------------------------------------- session start

bool LoadDossierSettings() {
    if (!DM() || !WC().DbConnected) return false;
    WorkingContext& wc = WC();
    fb::Connection& c = DM()->NARDEX;
    bool empty = true;
    {
        fb::Query q(c, QStringLiteral("SELECT * FROM T_PARAMS "));
        q.Open();
        empty = q.Eof();
    }
    if (empty) {
        BusyCursor busy;
        TfrmOptions seed; // its creation writes the first row
    }
    {
        fb::Query q(c, QStringLiteral("SELECT * FROM T_PARAMS "));
        q.Open();
        if (!q.Eof()) {
            auto i = [&q](const char* col, int def = 0) {
                if (!q.HasField(QLatin1String(col))) return def;
                fb::Field& f = q.FieldByName(QLatin1String(col));
                return f.IsNull() ? def : int(f.AsInteger());
            };
            auto fl = [&](const char* col) { return i(col) == 1; };
            auto m = [&q](const char* col) {
                if (!q.HasField(QLatin1String(col))) return Money();
                fb::Field& f = q.FieldByName(QLatin1String(col));
                return f.IsNull() ? Money() : f.AsDecimal();
            };
            auto s = [&q](const char* col) {
                return q.HasField(QLatin1String(col)) ? q.FieldByName(QLatin1String(col)).AsString().trimmed()
                                                      : QString();
            };
            wc.DocNumberFormat = i("FMT_NO_FACT");
            wc.DefaultPaymentMode = i("DEFAULT_MP", 2);
            wc.DocsByUser = fl("FACT_BY_FACT");
            wc.DefaultTVA = m("DEF_TVA");
            wc.StampFormula = s("TMB_FORMULE");
            wc.StampCeiling = Money(m("TMB_PLAFOND").integerPart());
            wc.AmountDecimals = std::max(2, i("NB_DECIMALS", 2));
            wc.StampDecimals = i("TMB_NB_DEC", 2);
            wc.MaxMargin = m("MARGE_MAX");
            wc.PrintSlipHeader = fl("ENTETE");
            wc.PrintSlipNumber = fl("NO_BON");
            wc.PrintLineNumbers = fl("NORD_BON");
            wc.StockShortageAction = i("DEC_STK", 2);
            wc.CreditLimitAction = i("DEC_CRD_MAX", 2);
            wc.UsePack = fl("USE_PACK");
            wc.UpperCaseDesignations = fl("USE_MAJ");
            wc.UseTillVoucher = fl("USE_BON_CAISSE");
            wc.InventoryInPacks = fl("PRINT_PACK");
            wc.BarcodeWithPrice = fl("PRINT_PU");
            wc.BarcodeWithDesignation = fl("PRINT_DESIG");
            wc.PrintOldBalance = fl("PRINT_OLD_SOLDE");
            wc.EditDesignation = fl("MODIF_DESIG");
            wc.EditTickets = fl("MODIF_TICKET");
            wc.QuickArticleEntry = fl("SAISIE_RAPIDE");
            wc.ShowStockQty = fl("DISPLAY_QT_ST");
            wc.QtyColumnPos = i("QTE_POS", 1);
            wc.PrintPackOnSlip = fl("PRINT_PACK_B");
            wc.HideCompanyName = fl("HIDE_RS");
            wc.DocNumberSuffix = s("SUFF_NOFACT");
            wc.GlobalDiscountAsAmount = fl("REM_GLOB_MT");
            wc.UseSerialNumbers = fl("USE_NO_SERIE");
            wc.DefaultDepotId = i("ID_DEPOT_DEF", -1);
            wc.DefaultClientId = i("ID_CLIENT_DEF", -1);
            wc.DefaultSupplierId = i("ID_FOUR_DEF", -1);
            wc.DateOpened = q.HasField(QStringLiteral("DATE_OPENED"))
                ? q.FieldByName(QStringLiteral("DATE_OPENED")).AsDate()
                : QDate();
            wc.TicketType = i("TYPE_TICKET");
            wc.LoyaltyPointTurnover = m("CA_POINT");
            wc.PrintPhoneOnSlip = fl("PRINT_TEL");
            wc.UsePaymentDelay = fl("DELAI_PMT");
            wc.LogoFileName = baseName(s("LOGO"));
        }
    }

    const IniValues v = readIniValues();
    wc.SlipPaper = v.slipPaper >= 0 && v.slipPaper <= 4 ? v.slipPaper : 0;
    wc.LoadingNotePaper = v.loadingPaper >= 0 && v.loadingPaper <= 2 ? v.loadingPaper : 0;
    wc.PrintVertLines = v.vertLines;
    wc.PrintHorizLines = v.horizLines;
    wc.SortSlipByLocation = v.sortByLocation;
    wc.PrintIntegerQty = v.intQty;
    wc.ShowExerciseBannerOn = v.showExer;
    wc.PrintShelfOnLabel = v.shelfOnLabel;
    wc.ListRowLimit = v.listRows >= 1 ? v.listRows : 500;
    wc.LabelWidth = v.width;
    wc.LabelHeight = v.height;
    wc.LabelTop = v.top;
    wc.LabelLeft = v.left;
    wc.BarcodeKeyboardLayout = layoutOf(v.langue);
    wc.DefaultPrinterName = v.printer;
    // The purchase-price box of the settings is kept across sessions.
    wc.EditPurchasePrice = v.editPurchasePrice;
    if (!v.logo.isEmpty()) wc.LogoFileName = v.logo;
    return true;
}
