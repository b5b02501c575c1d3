/*
 * Lists the payments of one party, customer or supplier, over a period, with their count and
 * total. One class serves both sides: the PaymentSide given to the constructor picks captions,
 * rights and queries. RunList is the centre, reached from the first show, the display button, a
 * newly chosen party and a delete. It checks the period, filters the rows and remembers the dates,
 * and ShowFigures then totals that same period. IdParty must be set before RunList, since rows and
 * figures are read for it; -1 means none is chosen.
 */
#include "finance/UListVCR.h"

#include <QAction>
#include "ui/DateField.h"
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "finance/PaymentSide.h"
#include "finance/PartyPicker.h"
#include "finance/PaymentViews.h"
#include "finance/UListVFR.h"
#include "finance/USitClient.h"
#include "finance/UVCR.h"
#include "money/Figures.h"
#include "platform/Busy.h"
#include "reports/URptListVrsD.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

// m_side is kept as a reference, so the PaymentSide passed in has to outlive the window. Only
// widgets are built here; rights and rows wait for Prepare, by which time the caller has set
// IdParty.
TPaymentList::TPaymentList(const PaymentSide& side, QWidget* parent) : QDialog(parent), m_side(side) {
    const bool c = side.customer;
    setObjectName(c ? QStringLiteral("frmListVCR") : QStringLiteral("frmListVFR"));
    setWindowTitle(c ? QStringLiteral("Versements Client") : QStringLiteral("Versements au fournisseur"));
    resize(640, 480);
    auto* lay = new QVBoxLayout(this);
    lNom = new QLabel(this);
    lNom->setObjectName(QStringLiteral("lNom"));
    lNom->setAlignment(Qt::AlignCenter);
    QFont f = lNom->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    lNom->setFont(f);
    lay->addWidget(lNom);
    auto* crit = new QHBoxLayout;
    // The period starts as the whole exercise year: for 2024, from 1 January 2024 to 31 December
    // 2024.
    edDateD = PeriodEdit(this, "edDateD", QDate(WC().ExerciseYear, 1, 1));
    edDateF = PeriodEdit(this, "edDateF", QDate(WC().ExerciseYear, 12, 31));
    btnPost = FormButton(this, "btnPost", QStringLiteral("Afficher les versements"));
    btnFind = FormButton(this, "btnFind",
                         c ? QStringLiteral("Sélectionner un client") : QStringLiteral("Sélectionner un fournisseur"));
    crit->addWidget(new QLabel(QStringLiteral("Du : "), this));
    crit->addWidget(edDateD);
    crit->addWidget(new QLabel(QStringLiteral("au : "), this));
    crit->addWidget(edDateF);
    crit->addWidget(btnPost);
    crit->addStretch();
    crit->addWidget(btnFind);
    lay->addLayout(crit);

    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, PaymentListConfig(side, false), this);
    List->setObjectName(QStringLiteral("grdVrs"));
    List->canWrite = [this] { return m_canWrite; };
    SetPaymentRowColours(List);
    lay->addWidget(List, 1);

    // Handed to the commands that need a party. It looks at IdParty when called, so a party chosen
    // later counts.
    auto chosen = [this] { return partyChosen(); };
    // No NeedsRow: the payments window can open for a chosen party that has no row in the period.
    mnModif = List->addCommand(
        QStringLiteral("Modif"), QStringLiteral("Modifier"), 0, [this] { OpenPayment(); }, chosen);
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeletePayment(); });
    mnSituation = List->addCommand(
        QStringLiteral("SitClt"), c ? QStringLiteral("Situation Client") : QStringLiteral("Situation Fournisseur"), 0,
        [this] { OpenStatement(m_side.customer, this, IdParty, lNom->text(), true); }, chosen);
    mnSolde = List->addCommand(
        QStringLiteral("Solde"), c ? QStringLiteral("Solde Client") : QStringLiteral("Solde Fournisseur"), 0,
        [this] { InfoBox(BalanceMessage()); }, chosen);
    mnCA = List->addCommand(
        QStringLiteral("CA"), c ? QStringLiteral("Chiffre d'affaire") : QStringLiteral("Chiffre d'affaire Fournisseur"),
        0, [this] { InfoBox(TurnoverMessage()); }, chosen);
    mnPrintRecu = List->addCommand(
        QStringLiteral("PrintRecu"),
        c ? QStringLiteral("Reçu de versement") : QStringLiteral("Imprimer le reçu de versements"),
        TListFrame::NeedsRow, [this] { PrintRecu(); }, chosen);
    mnPrintList = List->addCommand(
        QStringLiteral("PrintList"),
        c ? QStringLiteral("Listing des versements") : QStringLiteral("Imprimer le Listing des versements"), 0,
        [this] { PrintListing(); }, chosen);
    List->setOpenCommand(mnModif);
    // The buttons are hidden but the actions stay in use: the print button set up below works
    // through mnPrintRecu and mnPrintList.
    for (QAction* a : {mnSituation, mnSolde, mnCA, mnPrintRecu, mnPrintList}) List->button(a)->hide();
    List->button(mnModif)->setText(QStringLiteral("Modifier"));
    // The print button: the receipt and the listing for customers, the listing
    // at once for suppliers.
    btnPrint = FormButton(this, "btnPrint",
                          c ? QStringLiteral("Imprimer ...") : QStringLiteral("Imprimer le listing des versements"));
    if (c) {
        PopPrint = new QMenu(this);
        PopPrint->setObjectName(QStringLiteral("PopPrint"));
        // The menu shares the list's own actions, so an action disabled by the list is disabled
        // here too.
        PopPrint->addAction(mnPrintRecu);
        PopPrint->addAction(mnPrintList);
        btnPrint->setMenu(PopPrint);
    } else {
        connect(btnPrint, &QPushButton::clicked, this, [this] { List->trigger(mnPrintList); });
    }
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnPrint, btnClose});
    lTotal = new QLabel(this);
    lTotal->setObjectName(QStringLiteral("lTotal"));
    lTotal->setAlignment(Qt::AlignRight);
    lay->addWidget(lTotal);
    connect(btnPost, &QPushButton::clicked, this, [this] { RunAction([this] { RunList(); }); });
    m_picker = new PartyPicker(c ? PartyKind::Customer : PartyKind::Supplier, this, nullptr, lNom, btnFind);
    m_picker->current = [this] { return IdParty; };
    // The id is stored before RunList, whose filter and totals read IdParty.
    m_picker->chosen = [this](qint64 id, const QString&) {
        IdParty = id;
        RunList();
    };
    // Printing depends on the party and not on the row, so a move to no row leaves the button
    // enabled while a party is chosen.
    connect(List, &TListFrame::currentRowChanged, this, [this] { btnPrint->setEnabled(partyChosen()); });
}

TPaymentList::~TPaymentList() = default;

// The two subclasses pass their side and add no behaviour. IdClient and IdFour are references to
// the base's IdParty, so setting one sets the party.
TfrmListVCR::TfrmListVCR(QWidget* parent) : TPaymentList(CustomerPayments(), parent) {}
TfrmListVFR::TfrmListVFR(QWidget* parent) : TPaymentList(SupplierPayments(), parent) {}

void TPaymentList::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

// Runs once per window: the rights read here hold until it closes. They are read before RunList,
// which ends by updating the commands.
void TPaymentList::Prepare() {
    m_prepared = true;
    m_rightOld = MayChangeSavedPayments(m_side);
    m_canWrite = DM()->CanWrite(m_side.oneListRight, WC().CurrentUserId);
    RestoreFormPosition(this);
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
    RunList();
}

void TPaymentList::RunList() {
    BusyCursor busy;
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    // A refused period leaves the rows, the remembered dates and the figures as they were.
    if (!period) return;
    // Kept so that the figures follow the rows and not the date fields. With January listed and
    // February typed but not yet displayed, ShowFigures after an edit still totals January.
    m_listedFrom = period->from;
    m_listedTo = period->to;
    List->setFilter(PaymentPeriodFilter(m_side, IdParty, m_listedFrom, m_listedTo));
    ShowFigures();
    btnPrint->setEnabled(partyChosen());
    // The commands' party test may give another answer now that IdParty can have changed, so the
    // list is told to look again.
    List->updateCommands();
}

void TPaymentList::ShowFigures() {
    // The totals are read before this returns, so Count and Total are up to date at once, whereas
    // the list over every party gets them later through a callback.
    const PaymentFigures fig = PaymentTotals(m_side, IdParty, m_listedFrom, m_listedTo);
    m_count = fig.count;
    m_total = fig.total;
    ShowPaymentFigures(List, lTotal, fig);
}

void TPaymentList::PickParty() { m_picker->Pick(); }

void TPaymentList::OpenPayment() {
    // A direct call does not pass through the command's own party test, so it is repeated here.
    if (!partyChosen()) return;
    const QVariant key = List->currentKey();
    // An empty list opens the party's first payment.
    OpenPaymentWindow(m_side.customer, this, IdParty, lNom->text(), key.isValid() ? key.toLongLong() : 0);
    // The rows again, with their count and total.
    List->reload();
    ShowFigures();
}

void TPaymentList::DeletePayment() {
    // RunList and not a plain reload: it takes the period from the date fields again and brings
    // rows, figures and commands up to date together.
    if (DeleteListedPayment(List, m_side, m_canWrite, m_rightOld)) RunList();
}

// The balance is asked for at the session's date, whatever period is listed: with January on
// screen the message still speaks of today. The exercise year goes along with the date.
QString TPaymentList::BalanceMessage() {
    const QDate today = SessionToday();
    const Money m = PartyBalanceAt(DM()->NARDEX, m_side.customer ? PartySide::Customer : PartySide::Supplier, IdParty,
                                   today, QTime(), WC().ExerciseYear);
    return QStringLiteral("Le solde de M. ") + lNom->text() + QStringLiteral(", au ") + FormatDate(today) +
        QStringLiteral(", est de : ") + QStringLiteral("\r") + FormatCurrency(m);
}

// As with the balance, today's date is used and not the listed period. No start date and no year
// are passed.
QString TPaymentList::TurnoverMessage() {
    const QDate today = SessionToday();
    const Money m =
        PartyTurnoverTo(DM()->NARDEX, m_side.customer ? PartySide::Customer : PartySide::Supplier, IdParty, today);
    return QStringLiteral("Le Chiffre d'affaire de M. ") + lNom->text() + QStringLiteral(", au ") + FormatDate(today) +
        QStringLiteral(", est de : ") + QStringLiteral("\r") + FormatCurrency(m);
}

void TPaymentList::PrintRecu() {
    const QVariant key = List->currentKey();
    // The receipt is for the current row; with no row there is no key and nothing happens.
    if (key.isValid()) PrintPaymentReceipt(m_side, this, key.toLongLong(), lNom->text());
}

void TPaymentList::PrintListing() {
    ListVrsDCriteria c;
    c.side = m_side.code;
    c.idParty = IdParty;
    c.partyName = lNom->text();
    // The period comes from the date fields as they stand now, not from m_listedFrom and
    // m_listedTo, so dates typed since the last run count for the printout. A refused period ends
    // the method before the preview.
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return;
    c.dateD = period->from;
    c.dateF = period->to;
    c.manualOnly = false;
    PreviewListVrsD(this, c);
}

void OpenPaymentList(bool customer, QWidget* parent, qint64 id, const QString& name, bool fromStatement) {
    // The pointer destroys the window when this function returns, although it has a parent;
    // otherwise each opening would leave a hidden dialog with the parent until that one goes.
    std::unique_ptr<TPaymentList> w;
    if (customer)
        w = std::make_unique<TfrmListVCR>(parent);
    else
        w = std::make_unique<TfrmListVFR>(parent);
    // Party and name go in before ShowModal, because the first show runs Prepare and RunList,
    // which read IdParty at once.
    w->IdParty = id;
    w->lNom->setText(name);
    w->FromStatement = fromStatement;
    ShowModal(w.get());
}
