/*
 * Lists the expenses of a period, of one family or of all, with their total, and lets the user
 * edit, delete and print them. The controls are built on the first show, which ends with a first
 * load. LoadList turns the period and the family into the list's filter, then loadTotal sums under
 * that same filter in the background, so the filter has to be set first. Each edit or deletion
 * refreshes both the rows and the total, as neither follows the other by itself.
 */
#include "finance/UListDep.h"

#include <QAction>
#include <QComboBox>
#include "ui/DateField.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/KeptPeriod.h"
#include "core/RightLevels.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "finance/PaymentViews.h"
#include "finance/UDep.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "reports/URptListVrs.h"
#include "ui/UFormHelpers.h"
#include "ui/ListTotal.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

namespace {

// The family list: dropping it down clears the choice, closing it reloads
// (without a new choice, every family).
class ExpenseFamilyCombo final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Empty until Prepare has filled the families, hence the test in hidePopup.
    std::function<void()> closed;
    void showPopup() override {
        // Index 0 is the blank entry that Prepare adds first, with -1 as its data; the families
        // start at index 1.
        setCurrentIndex(0);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (closed) closed();
    }
};

} // namespace

TfrmListDep::TfrmListDep(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListDep"));
    setWindowTitle(QStringLiteral("Dépenses"));
    resize(700, 520);
    // Comes after resize, so that a kept position is not overridden by the default size.
    RestoreFormPosition(this);
}

// Defined here because TListTotal is only declared in the header, and destroying m_figures needs
// its full type.
TfrmListDep::~TfrmListDep() = default;

void TfrmListDep::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

// The guard lets a caller run this before the show without building the controls twice; the flag
// is set first, so a show during the build does not start it again.
void TfrmListDep::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    auto* lay = new QVBoxLayout(this);
    auto* crit = new QHBoxLayout;
    auto* fam = new ExpenseFamilyCombo(this);
    cmbFam = fam;
    cmbFam->setObjectName(QStringLiteral("cmbFam"));
    cmbFam->setMinimumWidth(200);
    edDateD = PeriodEdit(this, "edDateD", QDate(WC().ExerciseYear, 1, 1));
    edDateF = PeriodEdit(this, "edDateF", YearPeriodEnd(WC().ExerciseYear, SessionToday()));
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnOk->setDefault(true);
    crit->addWidget(new QLabel(QStringLiteral("Famille"), this));
    crit->addWidget(cmbFam);
    crit->addWidget(new QLabel(QStringLiteral("Du :"), this));
    crit->addWidget(edDateD);
    crit->addWidget(new QLabel(QStringLiteral("Au :"), this));
    crit->addWidget(edDateF);
    crit->addWidget(btnOk);
    crit->addStretch();
    lay->addLayout(crit);

    TListFrame::Config cfg;
    // ID_DEP and ID_FAM are read without being shown: ID_DEP is the row's key and, in the order
    // below, puts the expenses of one day in a fixed sequence, the highest number first.
    cfg.select = QStringLiteral("SELECT ID_DEP, ID_FAM, DATE_DEP, LIBELLE, MONTANT FROM FDEP");
    cfg.orderBy = QStringLiteral("DATE_DEP DESC, ID_DEP DESC");
    cfg.keyField = QStringLiteral("ID_DEP");
    cfg.gridName = QStringLiteral("grdRD");
    cfg.columns = {{QStringLiteral("DATE_DEP"), QStringLiteral("Date")},
                   {QStringLiteral("LIBELLE"), QStringLiteral("Nature de la dépense")},
                   {QStringLiteral("MONTANT"), QStringLiteral("Montant")}};
    cfg.alternateRowColor.reset();
    // A sort on a column orders the period's rows in memory, all read: the
    // engine, with no index on the amount or the label, would sort the period
    // once for the rows and again to find the current row among the first.
    cfg.sortHeldRows = true;
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->holdAllRows = [this] { return List->model()->fetchAll(); };
    // The right is read once and the list asks for the kept answer, so a right changed meanwhile
    // counts only when the window is opened again.
    m_canWrite = DM()->CanWrite(QStringLiteral("mnListDep"), WC().CurrentUserId);
    List->canWrite = [this] { return m_canWrite; };
    lay->addWidget(List, 1);
    // No flag here, unlike the deletion below: the command needs neither a current row nor the
    // write right, so an empty list can still open the form through EditCurrent.
    mnModif =
        List->addCommand(QStringLiteral("Modif"), QStringLiteral("Ajouter/Modifier"), 0, [this] { EditCurrent(); });
    List->button(mnModif)->setToolTip(QStringLiteral("Modifier les informations"));
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeleteCurrent(); });
    List->button(mnDelete)->setToolTip(QStringLiteral("Supprimer l'enregistrement courant"));
    mnPrint = List->addCommand(QStringLiteral("Print"), QStringLiteral("Imprimer le listing"), TListFrame::NeedsRow,
                               [this] { PrintListing(); });
    List->setOpenCommand(mnModif);
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    btnClose->setToolTip(QStringLiteral("Quitter cet écran"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnClose});
    auto* totRow = new QHBoxLayout;
    totRow->addStretch();
    totRow->addWidget(new QLabel(QStringLiteral("Total :"), this));
    lTot = new QLabel(QStringLiteral("0.00"), this);
    lTot->setObjectName(QStringLiteral("lTot"));
    lTot->setMinimumWidth(120);
    lTot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totRow->addWidget(lTot);
    lay->addLayout(totRow);
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
    List->statusPanel(QStringLiteral("pnlToday"))->setText(SessionToday().toString(QStringLiteral("dd/MM/yyyy")));

    // The -1 of the blank entry is what FamilyId returns for every family, so LoadList adds no
    // family condition for it.
    cmbFam->addItem(QString(), -1);
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM_DEP ORDER BY LIBELLE"));
    for (q.Open(); !q.Eof(); q.Next())
        cmbFam->addItem(q.FieldByIndex(1).AsString().trimmed(), q.FieldByIndex(0).AsInteger());
    cmbFam->setCurrentIndex(0);
    // Set once the families are in, so the first load is the explicit call below.
    fam->closed = [this] { RunAction([this] { LoadList(); }); };
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { LoadList(); }); });
    LoadList();
}

// Gives -1 before the combo box exists, without a current entry, or when the entry carries no
// data; callers need no test of their own.
qint64 TfrmListDep::FamilyId() const {
    if (!cmbFam || cmbFam->currentIndex() < 0) return -1;
    const QVariant v = cmbFam->currentData();
    return v.isValid() ? v.toLongLong() : -1;
}

// A refused period leaves the rows and the total as they were. Both dates are included: 1 to 31
// March with family 7 gives three conditions, and with the blank family only the two on DATE_DEP.
void TfrmListDep::LoadList() {
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return;
    BusyCursor busy;
    std::vector<TListFrame::FilterTerm> terms{
        {QStringLiteral("DATE_DEP >= :DATED"), {{QStringLiteral("DATED"), period->from}}},
        {QStringLiteral("DATE_DEP <= :DATEF"), {{QStringLiteral("DATEF"), period->to}}}};
    if (FamilyId() != -1)
        terms.push_back({QStringLiteral("ID_FAM = :ID_FAM"), {{QStringLiteral("ID_FAM"), FamilyId()}}});
    List->setFilter(terms);
    loadTotal();
}

// The TListTotal is made on the first call, when lTot exists, and reused afterwards. m_total
// changes only when a sum arrives, so until then Total() still returns the previous one and
// TotalPending() tells the difference.
void TfrmListDep::loadTotal() {
    // A year of expenses takes a noticeable moment to add up: the sum of the
    // list's own conditions is read in the background, after the first screen.
    if (!m_figures)
        m_figures = std::make_unique<TListTotal>(lTot, [](const Money& sum) { return FormatCurrency(sum).trimmed(); });
    m_figures->show(DM()->NARDEX.Database(), WC().DbUser, WC().DbPassword, QStringLiteral("MONTANT"),
                    QStringLiteral("FDEP"), List->filter(), [this](qint64) { m_total = m_figures->sum(); });
    // The "Total :" beside the label says what is coming.
    lTot->setText(QStringLiteral("calcul en cours..."));
}

bool TfrmListDep::TotalPending() const { return m_figures && m_figures->pending(); }

void TfrmListDep::EditCurrent() {
    // Without a current row the key is invalid and the form receives -1 instead of an expense
    // number.
    const QVariant key = List->currentKey();
    // Each expense the form saves or deletes shows in the list and its total
    // at once, the form still open.
    OpenExpense(this, key.isValid() ? key.toLongLong() : -1, [this](qint64 saved) {
        // A saved number such as 42 is passed on as the key to refresh on; a negative one becomes
        // an empty QVariant, as there is no row to go back to.
        List->refresh(saved >= 0 ? QVariant(saved) : QVariant());
        loadTotal();
    });
    List->reload();
    loadTotal();
}

void TfrmListDep::DeleteCurrent() {
    // The key is taken before the question, so the expense deleted is the one that was current
    // when the command was given.
    const QVariant key = List->currentKey();
    if (!key.isValid()) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return;
    BusyCursor busy;
    // When the write step fails, the rows and the total stay as they are; they are read again only
    // after a deletion that went through.
    if (!DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM FDEP WHERE ID_DEP=:ID_DEP"));
            q.ParamByName(QStringLiteral("ID_DEP")).AsInteger(key.toLongLong());
            q.ExecSQL();
        }))
        return;
    List->reload();
    loadTotal();
}

// The period and the family come from the controls, not from the list's filter: dates changed
// without pressing OK are already those of the printout.
void TfrmListDep::PrintListing() {
    CheckReportRight(QStringLiteral("RPT_LIST_RD"));
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return;
    TfrmrptListRD rpt;
    rpt.IdFam = FamilyId();
    rpt.WithDetail = true;
    rpt.DateD = period->from;
    rpt.DateF = period->to;
    RunListing(rpt, this);
}

// The close button, Escape and the window's own close all come through here, so the position is
// saved in this one place, before the dialog is hidden.
void TfrmListDep::reject() {
    SaveFormPosition(this);
    QDialog::reject();
}
