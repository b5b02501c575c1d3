// The invoice editor's two print menus: the print pop-up under "&Imprimer"
// and the main pop-up's "&Imprimer" submenu. Each entry constructs its layout,
// sets its fields from the shown invoice and runs it (printing/RunLayout.h).
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QComboBox>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/URptBL.h"
#include "printing/URptBL_A5.h"
#include "printing/URptBon_Charge.h"
#include "printing/URptFact.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact_Ref.h"
#include "printing/URptTicket.h"
#include "printing/VoucherChoice.h"
#include "documents/DocModel.h"
#include "sales/UFact.h"
#include "sales/UFact_Extra.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"
#include "ui/UDBGrid.h"

namespace {

// Shown when no voucher exists for the configured slip paper. mnPrintBonClick and
// mnPrintBonTTCClick stop with this message, while mnPrintBonRefClick returns in silence in the
// same case.
const QString kPaperMessage = QStringLiteral("Veuillez sélectionner une format de Bon de caisse !");
const QString kNoLines = QStringLiteral("Aucun article à imprimer !");

// One entry of a print menu: its objectName and caption, the command it
// runs, and when it is shown.
enum class Shown { Always, Serials, TillVoucher, Quorel, CustomerWords };

// A null name makes a separator. A null run sends buildPrintMenus to the map of printLayouts,
// under the key layoutKey cuts out of the name. So for an entry without a run the name is more
// than an identifier: renaming it changes the key, and a key the map doesn't hold leaves the entry
// greyed.
struct Entry {
    const char* name;
    const char* caption;
    // The handlers named in the two tables test MayPrint themselves, so they stay guarded when
    // something other than a menu calls them.
    void (TFrmFact::*run)();
    Shown shown = Shown::Always;
};

// A document layout handed the invoice alone (and, withTables, its tables).
template <class Layout>
void printDoc(TFrmFact* w, bool withTables) {
    // The layout sits on the stack and dies when printDoc returns, so RunLayout must be through
    // with it by then. The test on withTables is an ordinary if, compiled for each Layout: a type
    // printed with false must still have HeaderTable and DetailTable, and keeps there what its own
    // constructor put in.
    Layout rpt;
    rpt.IdFact = w->IdFact;
    if (withTables) {
        rpt.HeaderTable = QStringLiteral("FENT");
        rpt.DetailTable = QStringLiteral("FDET");
    }
    RunLayout(rpt, w);
}

// The print pop-up's entries, in their order (a null name is a separator).
std::vector<Entry> popupEntries() {
    using F = TFrmFact;
    // The separators have no Shown test. When a whole group between two of them is hidden the two
    // come together, and QMenu draws neighbouring separators as one by default, so no gap shows.
    const Entry sep{nullptr, nullptr, nullptr};
    return {
        {"mnPrintBonWithEmballage", "Bon de Caisse avec Emballage - F11", &F::mnPrintBonWithEmballageClick},
        {"mnSitEmb", "Situation des emballages", &F::mnSitEmbClick},
        sep,
        {"mnPrintBon", "Bon de Caisse simple - F10", &F::mnPrintBonClick, Shown::TillVoucher},
        {"mnPrintBonTTC", "Bon de Caisse simple en TTC", &F::mnPrintBonTTCClick, Shown::TillVoucher},
        {"mnPrintTicket", "Ticket de caisse", &F::mnPrintTicketClick, Shown::TillVoucher},
        sep,
        {"mnPrintBonRef", "Bon de Caisse simple avec référence", &F::mnPrintBonRefClick},
        {"mnPrintBonCB", "Bon de Caisse simple avec code à barre", &F::mnPrintBonCBClick},
        sep,
        {"mnPrintBon_Charge", "Bon de chargement", &F::mnPrintBon_ChargeClick},
        {"mnPrintBon_Charge_Tkt", "Bon de chargement - Ticket", &F::mnPrintBon_Charge_TktClick},
        sep,
        {"mnPrintFact_Quorel", "Facture Quorel", nullptr, Shown::Quorel},
        {"mnPrintFact_TTC_Quorel", "Facture Quorel - TTC", nullptr, Shown::Quorel},
        {"mnPrintPrempQuorel1", "PréImprimé Quorel", nullptr, Shown::Quorel},
        {"mnPrintFact_Brunavel", "Facture Brunavel", nullptr, Shown::CustomerWords},
        {"mnPrintBL_Brunavel", "Bon de Livraison  Brunavel", nullptr, Shown::CustomerWords},
        sep,
        {"mnPrintFactStd", "Facture Standard", nullptr},
        {"mnPrintFactTTC", "Facture en TTC", nullptr},
        sep,
        {"mnPrintFactStd_Ref", "Facture Standard avec Références", nullptr},
        {"mnPrintFactStd_CB", "Facture Standard avec code à barre", nullptr},
        sep,
        {"mnPrintExcel", "vers MS Excel", nullptr},
        sep,
        {"mnPrintBL_Quorel", "Bon de Livraison Quorel", nullptr, Shown::Quorel},
        {"mnPrintBL_WSerie", "Bon de Livraison avec N° de série", nullptr, Shown::Serials},
        {"mnPrintList_Serie", "Listing des N° de série", nullptr, Shown::Serials},
        sep,
        {"mnPrintBL", "Bon de Livraison", nullptr},
        {"mnPrintBL_Sld", "Bon de Livraison avec solde", nullptr},
        {"mnPrintBL_Ref", "Bon de Livraison avec Références", nullptr},
        {"mnPrintBL_TTC", "Bon de Livraison en TTC", nullptr},
        {"mnPrintBL_CB", "Bon de Livraison avec code à barre", nullptr},
        sep,
        {"mnPrintBL_A5", "Bon de Livraison - Format A5", nullptr},
        sep,
        {"mnPrintFactRoute", "Facture Extra", &F::mnPrintFactRouteClick},
    };
}

// The main submenu: the same commands (its three entries without an action of
// their own run their print pop-up twins).
std::vector<Entry> mainEntries() {
    using F = TFrmFact;
    const Entry sep{nullptr, nullptr, nullptr};
    // The names here end in 1 (mnPrintFactTTC1), carry it in the middle (mnPrintBL1_Ref,
    // mnPrintFactStd1_CB) or end in _1 (mnPrintBL_A5_1). layoutKey knows these forms alone, so a
    // new entry without a run must follow one of them to reach the layout of its pop-up twin.
    return {
        {"mnPrintBonWithEmballage1", "Bon de Caisse avec Emballage", &F::mnPrintBonWithEmballageClick},
        {"mnSitEmb1", "Situation des emballages", &F::mnSitEmbClick},
        sep,
        {"mnPrintBon1", "Bon de Caisse simple", &F::mnPrintBonClick, Shown::TillVoucher},
        {"mnPrintBonTTC1", "Bon de Caisse simple - TTC", &F::mnPrintBonTTCClick, Shown::TillVoucher},
        {"mnPrintTicket1", "Ticket de caisse", &F::mnPrintTicketClick, Shown::TillVoucher},
        sep,
        {"mnPrintFactStd1", "Facture Standard", nullptr},
        {"mnPrintFactTTC1", "Facture en TTC", nullptr},
        sep,
        {"mnPrintFactStd1_Ref", "Facture Standard avec Références", nullptr},
        {"mnPrintFactStd1_CB", "Facture Standard avec code à barre", nullptr},
        {"mnPrintBon_Charge1", "Bon de chargement", &F::mnPrintBon_ChargeClick},
        {"mnPrintBon_Charge_Tkt1", "Bon de chargement - Ticket", &F::mnPrintBon_Charge_TktClick},
        sep,
        {"mnPrintExcel1", "Vers MS Excel", nullptr},
        sep,
        {"mnPrintFactRoute1", "Facture Extra", &F::mnPrintFactRouteClick},
        sep,
        {"mnPrintBL1", "Bon de Livraison", nullptr},
        {"mnPrintBL_WSerie1", "Bon de Livraison avec N° de série", nullptr, Shown::Serials},
        {"mnPrintList_Serie1", "Listing des N° de série", nullptr, Shown::Serials},
        {"mnPrintBL1_Ref", "Bon de Livraison avec Références", nullptr},
        {"mnPrintBL_CB1", "Bon de Livraison avec code à barre", nullptr},
        sep,
        {"mnPrintBL_A5_1", "Bon de Livraison - Format A5", nullptr},
    };
}

// The entry's layout key: its name without "mnPrint", the main submenu's "1"
// and the "_1" of the A5 note.
QString layoutKey(QString name) {
    // Seven characters for "mnPrint", two for a plain "mn". mnPrintFactStd1_CB becomes FactStd1_CB
    // here and FactStd_CB after the next step, which is its key in printLayouts.
    name.remove(0, name.startsWith(QLatin1String("mnPrint")) ? 7 : 2);
    name.replace(QLatin1String("Std1"), QLatin1String("Std"));
    name.replace(QLatin1String("BL1"), QLatin1String("BL"));
    // "_1" is tried before "1": BL_A5_1 gives BL_A5, where cutting "1" first would leave "BL_A5_",
    // a key the map lacks. The pop-up's own mnPrintPrempQuorel1 loses its 1 here as well and finds
    // PrempQuorel.
    for (const char* tail : {"_1", "1"})
        if (name.endsWith(QLatin1String(tail))) name.chop(int(qstrlen(tail)));
    return name;
}

// Whether the options show an entry.
bool shownNow(Shown s) {
    // The options are read while the menus are being filled. An option changed afterwards doesn't
    // show or hide an entry until buildPrintMenus runs again.
    const WorkingContext& wc = WC();
    switch (s) {
    case Shown::Serials: return wc.UseSerialNumbers;
    case Shown::TillVoucher: return wc.UseTillVoucher;
    case Shown::Quorel: return wc.OptQuorelLayouts;
    case Shown::CustomerWords: return wc.CompanyStatutHas(wc.CustomerLayoutWords);
    case Shown::Always: break;
    }
    // Reached by Shown::Always. With no default label in the switch, a compiler can still warn
    // when a new Shown value has no case.
    return true;
}

} // namespace

// The pop-up is searched before the submenu and the first action of that name wins. A menu that is
// still null is passed over, and an unknown name gives null, so the caller has to test the result.
QAction* TFrmFact::printAction(const QString& name) const {
    for (QMenu* m : {PopMenuPrint, mnPrint})
        if (m)
            for (QAction* a : m->actions())
                if (a->objectName() == name) return a;
    return nullptr;
}

// The layouts handed over with their fields alone, by entry name.
std::map<QString, std::function<void()>> TFrmFact::printLayouts() {
    // The keys must be spelled exactly as layoutKey returns them. The lambdas hold this and
    // nothing else, so they stay usable as long as the window lives. printDoc, printBL, printBLSld
    // and printBLA5 make no MayPrint test of their own: they count on the one buildPrintMenus puts
    // before each triggered entry.
    return {
        {QStringLiteral("FactStd"), [this] { printDoc<TfrmRptFact>(this, true); }},
        {QStringLiteral("FactTTC"), [this] { printDoc<TfrmRptFact_TTC>(this, false); }},
        {QStringLiteral("FactStd_Ref"), [this] { printDoc<TfrmRptFact_Ref>(this, false); }},
        {QStringLiteral("FactStd_CB"), [this] { printDoc<TfrmRptFact_CB>(this, false); }},
        {QStringLiteral("Fact_Quorel"), [this] { printDoc<TfrmRptFact_Quorel>(this, false); }},
        {QStringLiteral("Fact_TTC_Quorel"), [this] { printDoc<TfrmRptFact_TTC_Quorel>(this, false); }},
        {QStringLiteral("PrempQuorel"),
         [this] {
             TfrmRptPreImp_Quorel rpt;
             RunLayout(rpt, this);
         }},
        {QStringLiteral("Fact_Brunavel"), [this] { printDoc<TfrmRptFact_Brunavel>(this, false); }},
        {QStringLiteral("BL_Brunavel"), [this] { printDoc<TfrmRptBL_Brunavel>(this, true); }},
        {QStringLiteral("BL_Quorel"), [this] { printDoc<TfrmRptBL_Quorel>(this, true); }},
        {QStringLiteral("BL_WSerie"), [this] { printBL(true); }},
        {QStringLiteral("List_Serie"), [this] { printDoc<TfrmRptList_Serie>(this, true); }},
        {QStringLiteral("BL"), [this] { printBL(false); }},
        {QStringLiteral("BL_Sld"), [this] { printBLSld(); }},
        {QStringLiteral("BL_Ref"), [this] { printDoc<TfrmRptBL_Ref>(this, true); }},
        {QStringLiteral("BL_TTC"), [this] { printDoc<TfrmRptBL_TTC>(this, true); }},
        {QStringLiteral("BL_CB"), [this] { printDoc<TfrmRptBL_CB>(this, true); }},
        {QStringLiteral("BL_A5"), [this] { printBLA5(); }},
        {QStringLiteral("Excel"), [this] { mnPrintExcelClick(); }},
    };
}

// The print pop-up and the main pop-up's submenu: each entry runs its command
// or its layout, and only on a saved document shown in browse.
void TFrmFact::buildPrintMenus() {
    const std::map<QString, std::function<void()>> layouts = printLayouts();
    auto fill = [&](QMenu* menu, const std::vector<Entry>& entries) {
        for (const Entry& e : entries) {
            if (!e.name) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(e.caption));
            a->setObjectName(QLatin1String(e.name));
            a->setVisible(shownNow(e.shown));
            std::function<void()> run;
            if (e.run) {
                // The pointer is copied out of the entry because e refers into the vector passed
                // to fill, a temporary that is gone once the menu is filled. A lambda holding e
                // would read freed memory at the first click.
                auto fn = e.run;
                run = [this, fn] { (this->*fn)(); };
            } else {
                auto it = layouts.find(layoutKey(QLatin1String(e.name)));
                // The function is copied too, since the layouts map is local to buildPrintMenus
                // and the connection outlives it.
                if (it != layouts.end()) run = it->second;
            }
            if (!run) {
                // An entry without a layout runs nothing.
                a->setEnabled(false);
                continue;
            }
            // The condition is asked again at the click: the single entries aren't greyed when the
            // document changes, as updatePrintCommands acts on the button and on the submenu's
            // title.
            connect(a, &QAction::triggered, this, [this, run] {
                if (MayPrint()) RunAction(run);
            });
        }
    };
    // Both menus are children of the window and are deleted with it. PopMenuPrint opens under
    // btnPrint, while mnPrint hangs in PopupMenu1, which must exist before this method runs.
    PopMenuPrint = new QMenu(this);
    PopMenuPrint->setObjectName(QStringLiteral("PopMenuPrint"));
    fill(PopMenuPrint, popupEntries());
    mnPrint = new QMenu(QStringLiteral("&Imprimer"), this);
    mnPrint->setObjectName(QStringLiteral("mnPrint"));
    fill(mnPrint, mainEntries());
    PopupMenu1->addMenu(mnPrint);
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { btnPrintClick(); }); });
}

// Browse mode ("B") is required because the prints read the stored rows through printHeader and
// IdFact. During an edit the paper could differ from what the screen shows.
bool TFrmFact::MayPrint() const { return hasDocument() && IdFact > 0 && EditState == QLatin1String("B"); }

void TFrmFact::updatePrintCommands() {
    const bool on = MayPrint();
    btnPrint->setEnabled(on);
    // The submenu may not be built yet when this is called, hence the test. btnPrint has no such
    // test and must exist before the first call.
    if (mnPrint) mnPrint->menuAction()->setEnabled(on);
}

void TFrmFact::btnPrintClick() {
    if (!MayPrint()) return;
    SetLocaleFormats();
    // popup returns at once without waiting for a choice. The chosen entry runs later through its
    // own triggered connection, outside this call.
    PopMenuPrint->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height())));
}

// Reads the header as stored, by IdFact, and not the editor's fields. A missing row throws, so the
// callers use the result without testing it. A null column stays in the map as an invalid
// QVariant, which then reads as an empty text, as 0 or, through amountOf, as a zero amount.
QVariantMap TFrmFact::printHeader() const {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_FACT, NOFACT, NOFACT1, DFACT, HFACT, ID_CLIENT, ID_CHAUF, MP, NB, MTHT, "
                               "MTTVA, MTREMISE, MT_TH, MTTMB, MT_VERSE, AVOIR FROM FENT WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    QVariantMap row;
    if (q.Eof()) throw std::runtime_error("Facture introuvable ou non accessible !");
    for (int i = 0; i < q.FieldCount(); ++i) {
        fb::Field& f = q.FieldByIndex(i);
        // The keys are the column names as the query returns them. QVariantMap tells upper case
        // from lower, so a lookup must be spelled like the SELECT.
        row.insert(f.Name(), f.IsNull() ? QVariant() : f.AsVariant());
    }
    return row;
}

QString TFrmFact::printNumber(const QVariantMap& row) const {
    return PrintedInvoiceNumber(row.value(QStringLiteral("NOFACT")).toString(),
                                row.value(QStringLiteral("NOFACT1")).toString());
}

bool TFrmFact::printBalancesAsked() {
    return MsgBox(QStringLiteral("Voulez-vous imprimer les soldes ?"), mtConfirmation, mbYesNo) == mrYes;
}

namespace {
// A null column and a name missing from the row both give an invalid QVariant, which can't convert
// to Money, so both count as zero. A misspelled column therefore prints 0 without any error.
Money amountOf(const QVariantMap& row, const char* column) {
    const QVariant v = row.value(QLatin1String(column));
    return v.canConvert<Money>() ? v.value<Money>() : Money(0);
}

// The fields every till voucher takes from the header.
void voucherFields(TVoucherBase& v, const QVariantMap& row, const QString& number, const QString& clientName) {
    v.IdFact = row.value(QStringLiteral("ID_FACT")).toLongLong();
    v.NoFact = number;
    v.DFact = row.value(QStringLiteral("DFACT")).toDate();
    v.HFact = row.value(QStringLiteral("HFACT")).toTime();
    v.IdClient = row.value(QStringLiteral("ID_CLIENT")).toLongLong();
    v.ClientName = clientName;
    v.MP = row.value(QStringLiteral("MP")).toInt();
    v.NB = row.value(QStringLiteral("NB")).toString().trimmed();
    v.MtHT = amountOf(row, "MTHT");
    v.MtTVA = amountOf(row, "MTTVA");
    v.MtRemise = amountOf(row, "MTREMISE");
    v.MtTH = amountOf(row, "MT_TH");
    v.MtTmb = amountOf(row, "MTTMB");
    v.MtVerse = amountOf(row, "MT_VERSE");
    v.Avoir = row.value(QStringLiteral("AVOIR")).toInt();
}
} // namespace

void TFrmFact::mnPrintBonClick() {
    if (!MayPrint()) return;
    // The question is put only when PrintOldBalance is on. With the option off nothing is asked
    // and the voucher prints without balances.
    const bool balances = WC().PrintOldBalance && printBalancesAsked();
    const QVariantMap row = printHeader();
    const int paper = WC().SlipPaper;
    if (paper == PaperTicket) {
        // The 80 mm ticket, whatever the ticket type; its lines are the
        // invoice's, each its tax-inclusive amount as the invoice counts it.
        TfrmRptTicket t;
        t.IdFact = IdFact;
        // ReadDocument takes no argument, so IdFact must be on the ticket before the call. The
        // fields set by hand come after it.
        t.ReadDocument();
        t.IdClient = row.value(QStringLiteral("ID_CLIENT")).toLongLong();
        t.ChequeNo = QString();
        t.MtEsp = TotalToPay;
        t.MtChq = Money(0);
        t.NoFact = numberField()->text().trimmed();
        t.TillId = QStringLiteral("0");
        t.IdVendor = 0;
        RunLayout(t, this);
        return;
    }
    std::unique_ptr<TVoucherBase> v = VoucherForPaper(paper);
    if (!v) {
        InfoBox(kPaperMessage);
        return;
    }
    voucherFields(*v, row, printNumber(row), lClient->text());
    v->PrintBalances = balances;
    // On A6 neither the price mode nor ID_CHAUF is handed over, and the voucher keeps the values
    // it was created with.
    if (paper != PaperA6) {
        v->PricesTTC = false;
        v->IdChauf = row.value(QStringLiteral("ID_CHAUF")).toLongLong();
    }
    RunLayout(*v, this);
}

void TFrmFact::mnPrintBonTTCClick() {
    if (!MayPrint()) return;
    // The opposite default of mnPrintBonClick: when the company's words match, the balances print
    // without a question, and otherwise the user is asked whatever PrintOldBalance says.
    const bool balances = WC().CompanyStatutHas(WC().BalancesUnaskedWords) || printBalancesAsked();
    const QVariantMap row = printHeader();
    const int paper = WC().SlipPaper;
    std::unique_ptr<TVoucherBase> v = VoucherForPaper(paper);
    if (!v) {
        InfoBox(kPaperMessage);
        return;
    }
    voucherFields(*v, row, printNumber(row), lClient->text());
    v->PrintBalances = balances;
    if (paper != PaperA6) v->PricesTTC = true;
    RunLayout(*v, this);
}

void TFrmFact::mnPrintBonRefClick() {
    if (!MayPrint()) return;
    const bool balances = WC().PrintOldBalance && printBalancesAsked();
    // The voucher is sought before the header is read, so a paper without this form costs no
    // query.
    std::unique_ptr<TVoucherBase> v = VoucherForPaper(WC().SlipPaper, VoucherSide::Sales, VoucherForm::Ref);
    if (!v) return; // no voucher with references on that paper
    const QVariantMap row = printHeader();
    voucherFields(*v, row, printNumber(row), lClient->text());
    v->PricesTTC = false;
    v->PrintBalances = balances;
    RunLayout(*v, this);
}

void TFrmFact::mnPrintBonCBClick() {
    if (!MayPrint()) return;
    const QVariantMap row = printHeader();
    // This layout is fixed and doesn't follow SlipPaper, so there is no choice that could fail and
    // no paper message.
    TfrmRptFact2A4_CB v;
    voucherFields(v, row, printNumber(row), lClient->text());
    v.PricesTTC = true;
    RunLayout(v, this);
}

void TFrmFact::mnPrintBonWithEmballageClick() {
    if (!MayPrint()) return;
    const bool balances = printBalancesAsked();
    const QString code = edCdClient->text().trimmed();
    // The client code comes from the screen field and is turned into IdClient by toLongLong, which
    // gives 0 for a text. Anything that isn't a number therefore ends the command before a voucher
    // is created.
    if (!IsNumber(code)) return;
    const QVariantMap row = printHeader();
    std::unique_ptr<TfrmRptFact_Consigne> v = PackagingVoucherForPaper(WC().SlipPaper);
    v->PrintBalances = balances;
    v->IdFact = IdFact;
    v->IdClient = code.toLongLong();
    v->ClientName = lClient->text();
    v->IdChauf = row.value(QStringLiteral("ID_CHAUF")).toLongLong();
    RunLayout(*v, this);
}

void TFrmFact::mnPrintTicketClick() {
    if (!MayPrint()) return;
    if (WC().TicketType == 0) {
        // The invoice's lines, each its tax-inclusive amount as the invoice
        // counts it; no customer line.
        TfrmRptTicket t;
        t.IdFact = IdFact;
        t.ReadDocument();
        t.ChequeNo = QString();
        t.NoFact = numberField()->text().trimmed();
        t.MtEsp = TotalToPay;
        t.MtChq = Money(0);
        t.TillId = QStringLiteral("0");
        t.IdVendor = 0;
        RunLayout(t, this);
    } else {
        TfrmRptTicket_58 t;
        t.IdFact = IdFact;
        t.MtRem = Money(0);
        t.ChequeCaption = QString();
        // The 58 mm ticket shows the invoice's number too, as its papers
        // print it; what was handed over only for a sale paid in cash.
        const QVariantMap row = printHeader();
        t.NoFact = printNumber(row);
        bool mpKnown = false;
        // toInt gives 0 for an empty mode as well as for "0", and mpKnown tells them apart: a null
        // MP leaves Tendered false, a stored 0 makes it true. mpKnown has to stand on the right of
        // &&, because toInt sets it while the left side is evaluated.
        t.Tendered = row.value(QStringLiteral("MP")).toString().trimmed().toInt(&mpKnown) == 0 && mpKnown;
        t.MtEsp = TotalToPay;
        t.MtChq = Money(0);
        t.TillId = QStringLiteral("0");
        t.IdVendor = 0;
        RunLayout(t, this);
    }
}

// The customer's packaging statement at the invoice's date (the reports
// register it by name).
void TFrmFact::mnSitEmbClick() {
    if (!MayPrint()) return;
    // The layout is made from its registered name, so its class isn't known here and its fields go
    // in by name as text: the id through QString::number, the date through FormatDate. A name that
    // yields no layout ends the command quietly.
    std::unique_ptr<TRptLayout> rpt = CreateLayout(QStringLiteral("TfrmRptEtat_Emballage"));
    if (!rpt) return;
    const QVariantMap row = printHeader();
    rpt->SetField(QStringLiteral("Side"), QStringLiteral("C"));
    rpt->SetField(QStringLiteral("IdParty"), QString::number(row.value(QStringLiteral("ID_CLIENT")).toLongLong()));
    rpt->SetField(QStringLiteral("PartyName"), lClient->text());
    rpt->SetField(QStringLiteral("DateF"), FormatDate(row.value(QStringLiteral("DFACT")).toDate()));
    RunLayout(*rpt, this);
}

void TFrmFact::mnPrintBon_ChargeClick() {
    if (!MayPrint()) return;
    // Tested before the header is read and the note created, so an invoice without lines is
    // neither printed nor marked as loaded below.
    if (Grid->queryModel()->rowCount() == 0) {
        InfoBox(kNoLines);
        return;
    }
    const QVariantMap row = printHeader();
    std::unique_ptr<TfrmRptBon_Charge> note = LoadingNoteForPaper();
    LoadingNoteFields& f = note->Fields;
    f.IdFact = IdFact;
    f.NoFact = printNumber(row);
    f.DFact = row.value(QStringLiteral("DFACT")).toDate();
    f.HFact = row.value(QStringLiteral("HFACT")).toTime();
    f.IdClient = row.value(QStringLiteral("ID_CLIENT")).toLongLong();
    f.ClientName = lClient->text();
    RunLayout(*note, this);
    // The invoice is marked as loaded once its note was shown, printed or
    // not: a print mark of its own writing step (no write right asked).
    TDM& dm = *DM();
    dm.WriteStep([&] {
        // The mark renews the header's stamp: the window's own when the
        // document was still as it read it.
        bool asRead = true;
        try {
            // A StaleRowError means that the header changed since this window read it. It is
            // caught so that the mark is still written. noteOwnWrite is then skipped: the window
            // must not take the other change for its own and later save over it.
            claimDocument();
        } catch (const StaleRowError&) {
            asRead = false;
        }
        fb::Query q(dm.NARDEX, QStringLiteral("UPDATE FENT SET PRINT_B_CHRG=1 WHERE ID_FACT=:ID_FACT"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ExecSQL();
        if (asRead) noteOwnWrite();
    });
    Modified = true;
}

void TFrmFact::mnPrintBon_Charge_TktClick() {
    if (!MayPrint()) return;
    if (Grid->queryModel()->rowCount() == 0) {
        InfoBox(kNoLines);
        return;
    }
    const QVariantMap row = printHeader();
    TfrmRptBon_Chrg_Tkt t;
    t.IdFact = IdFact;
    t.NoFact = printNumber(row);
    // The ticket takes date and time as finished texts, where the loading note above gets a QDate
    // and a QTime.
    t.DateText = FormatDate(row.value(QStringLiteral("DFACT")).toDate()).trimmed();
    t.TimeText = FormatTime(row.value(QStringLiteral("HFACT")).toTime()).trimmed();
    t.IdClient = row.value(QStringLiteral("ID_CLIENT")).toLongLong();
    t.ClientName = lClient->text();
    RunLayout(t, this);
}

void TFrmFact::printBL(bool withSerials) {
    TfrmRptBL rpt;
    rpt.WithSerials = withSerials;
    rpt.HeaderTable = QStringLiteral("FENT");
    rpt.DetailTable = QStringLiteral("FDET");
    rpt.IdFact = IdFact;
    RunLayout(rpt, this);
}

void TFrmFact::printBLSld() {
    // A credit sale hands over what was paid on account; any other mode the
    // whole total to pay.
    TfrmRptBL_Sld rpt;
    rpt.HeaderTable = QStringLiteral("FENT");
    rpt.DetailTable = QStringLiteral("FDET");
    // With pmTerm chosen the amount is read from the edMt_Verse field on the screen, not from the
    // stored MT_VERSE that voucherFields uses.
    rpt.MtVerse = cmbMP->currentIndex() == pmTerm ? NumericAmount(edMt_Verse) : TotalToPay;
    rpt.IdFact = IdFact;
    RunLayout(rpt, this);
}

void TFrmFact::printBLA5() {
    const QVariantMap row = printHeader();
    TfrmRptBL_A5 rpt;
    rpt.IdFact = IdFact;
    rpt.NoFact = row.value(QStringLiteral("NOFACT")).toString().trimmed();
    rpt.DFact = row.value(QStringLiteral("DFACT")).toDate();
    rpt.HFact = row.value(QStringLiteral("HFACT")).toTime();
    rpt.IdClient = row.value(QStringLiteral("ID_CLIENT")).toLongLong();
    rpt.ClientName = lClient->text();
    rpt.MtHT = amountOf(row, "MTHT");
    rpt.MtTVA = amountOf(row, "MTTVA");
    rpt.MtRemise = amountOf(row, "MTREMISE");
    rpt.MtTH = amountOf(row, "MT_TH");
    rpt.MtTmb = amountOf(row, "MTTMB");
    RunLayout(rpt, this);
}

void TFrmFact::mnPrintFactRouteClick() {
    if (!MayPrint()) return;
    OpenRoadInvoice(this, IdFact);
}
