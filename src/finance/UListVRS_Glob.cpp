/*
 * Lists one side's payments over a period for every party together, the current row deciding which
 * party the commands act on. The caller sets Side after construction, and Prepare then builds the
 * window at the first show with that side's captions, colours and rights. RunList filters the rows
 * and remembers the period; ShowFigures starts the count and total for the same period, which
 * arrive through a callback. After a payment is opened or deleted, rows and figures are read
 * again.
 */
#include "finance/UListVRS_Glob.h"

#include <QAction>
#include <QCloseEvent>
#include "ui/DateField.h"
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "finance/PaymentSide.h"
#include "finance/PaymentViews.h"
#include "finance/UVCR.h"
#include "platform/Busy.h"
#include "platform/Colors.h"
#include "reports/URptListVrsD.h"
#include "ui/ListTotal.h"
#include "money/TillFigures.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

// Side is not known yet, so the widgets that depend on it wait for Prepare.
TfrmListVRS_Glob::TfrmListVRS_Glob(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListVRS_Glob"));
    resize(760, 520);
    RestoreFormPosition(this);
}

TfrmListVRS_Glob::~TfrmListVRS_Glob() = default;

// Side "F" makes the test false and gives the suppliers; another value, "C" say, gives the
// customers. It is worked out at each call, so Side must not change once Prepare has built the
// list for it.
const PaymentSide& TfrmListVRS_Glob::side() const { return PaymentsOf(Side != QLatin1String("F")); }

void TfrmListVRS_Glob::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

void TfrmListVRS_Glob::Prepare() {
    // A second call would add the widgets and the connections again.
    if (m_prepared && List) return;
    m_prepared = true;
    const PaymentSide& s = side();
    const bool c = s.customer;
    setWindowTitle(c ? QStringLiteral("Versements des clients") : QStringLiteral("Versements aux fournisseurs"));
    auto* lay = new QVBoxLayout(this);
    auto* crit = new QHBoxLayout;
    edDateD = PeriodEdit(this, "edDateD", QDate(WC().ExerciseYear, 1, 1));
    edDateF = PeriodEdit(this, "edDateF", QDate(WC().ExerciseYear, 12, 31));
    auto* btnPost = FormButton(this, "btnPost", QStringLiteral("Afficher les versements"));
    crit->addWidget(new QLabel(QStringLiteral("Du : "), this));
    crit->addWidget(edDateD);
    crit->addWidget(new QLabel(QStringLiteral("au : "), this));
    crit->addWidget(edDateF);
    crit->addWidget(btnPost);
    crit->addStretch();
    lay->addLayout(crit);

    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, PaymentListConfig(s, true), this);
    List->canWrite = [this] { return m_canWrite; };
    SetPaymentRowColours(List);
    // The side's colours: light green and a green frame for customers, the
    // tool-tip yellow and a red frame for suppliers.
    QPalette pal = List->grid()->palette();
    pal.setColor(QPalette::Base, c ? ColorFromWin(14876405) : pal.color(QPalette::ToolTipBase));
    List->grid()->setPalette(pal);
    List->grid()->setStyleSheet(c ? QStringLiteral("QTableView { border: 2px solid green; }")
                                  : QStringLiteral("QTableView { border: 2px solid red; }"));
    lay->addWidget(List, 1);
    // The list's canWrite reads this member when asked, so it may be set after the list is made.
    m_canWrite = DM()->CanWrite(s.globalListRight, WC().CurrentUserId);
    m_rightOld = MayChangeSavedPayments(s);
    // NeedsRow, unlike in the one-party list: here the party itself comes from the row, so without
    // one there is nobody to open.
    mnModif = List->addCommand(QStringLiteral("Modif"), QStringLiteral("Modifier"), TListFrame::NeedsRow,
                               [this] { OpenPayment(); });
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeletePayment(); });
    mnPrintListVrs = List->addCommand(QStringLiteral("PrintListVrs"), QStringLiteral("Listing des versements"),
                                      TListFrame::NeedsRow, [this] { PrintListing(); });
    List->button(mnPrintListVrs)->hide();
    List->setOpenCommand(mnModif);
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnClose});
    lTotal = new QLabel(this);
    lTotal->setObjectName(QStringLiteral("lTotal"));
    lTotal->setAlignment(Qt::AlignRight);
    lay->addWidget(lTotal);
    if (QLabel* f = List->statusPanel(QStringLiteral("pnlFilter"))) f->hide();
    connect(btnPost, &QPushButton::clicked, this, [this] { RunAction([this] { RunList(); }); });
    // The party follows the current row. Row -1 puts IdParty back to -1, so the party of an
    // earlier row does not linger. The connection is made before the first RunList, so that run's
    // row changes are heard too.
    connect(List, &TListFrame::currentRowChanged, this,
            [this](int row) { IdParty = row < 0 ? -1 : List->value(row, side().partyField).toLongLong(); });
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
    RunList();
}

void TfrmListVRS_Glob::RunList() {
    BusyCursor busy;
    const PaymentSide& s = side();
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    // Nothing has been touched at this point, so a refused period keeps the previous list and
    // figures.
    if (!period) return;
    m_listedFrom = period->from;
    m_listedTo = period->to;
    // std::nullopt stands where the one-party list passes its IdParty: the rows are not narrowed
    // to a party.
    List->setFilter(PaymentPeriodFilter(s, std::nullopt, m_listedFrom, m_listedTo));
    ShowFigures();
}

void TfrmListVRS_Glob::ShowFigures() {
    // Made on first use, since lTotal does not exist before Prepare, and reused by later runs.
    if (!m_figures)
        m_figures = std::make_unique<TListTotal>(lTotal, [](const Money& sum) { return PaymentTotalText(sum); });
    QLabel* count = List->statusPanel(QStringLiteral("pnlCount"));
    // Blank until the callback brings the new count, so that an old number does not stand beside
    // new rows.
    count->clear();
    // A financial credit note's row is listed, but it is no payment: neither
    // counted nor summed.
    const QString amount =
        till::PaymentAmountSql(side().customer ? PartySide::Customer : PartySide::Supplier, QStringLiteral("A"));
    // The amount expression was built for the alias A, so the table name must carry that same
    // alias. The total gets the database with a user and password, not the NARDEX object itself.
    // Until the callback runs, m_count and m_total still hold the values of the run before.
    m_figures->show(
        DM()->NARDEX.Database(), WC().DbUser, WC().DbPassword, amount, side().table + QStringLiteral(" A"),
        PaymentPeriodFilter(side(), std::nullopt, m_listedFrom, m_listedTo),
        [this, count](qint64 rows) {
            m_count = int(rows);
            m_total = m_figures->sum();
            count->setText(PaymentCountText(rows));
        },
        amount);
}

// False before the first run, when m_figures does not exist yet. Code that needs the count or the
// total should wait until this is false.
bool TfrmListVRS_Glob::FiguresPending() const { return m_figures && m_figures->pending(); }

void TfrmListVRS_Glob::OpenPayment() {
    const QVariant key = List->currentKey();
    if (!key.isValid()) return;
    // Party, name and key belong to the same current row, IdParty having been set when that row
    // became current.
    OpenPaymentWindow(side().customer, this, IdParty, List->currentValue(QStringLiteral("NOM")).toString().trimmed(),
                      key.toLongLong());
    // The payments window may have changed what is listed, so both are read again, the figures for
    // the period last listed and not for dates typed since.
    List->reload();
    ShowFigures();
}

void TfrmListVRS_Glob::DeletePayment() {
    // As in the one-party lists: without the right to change saved payments
    // none is deleted here either, and each side refuses in its own words.
    if (DeleteListedPayment(List, side(), m_canWrite, m_rightOld)) RunList();
}

// Prints for the current row's party and not for the whole list: on a row of party 12, idParty is
// 12 and the name is that row's NOM. The dates are taken from the fields at this moment.
void TfrmListVRS_Glob::PrintListing() {
    ListVrsDCriteria c;
    c.side = side().code;
    c.idParty = IdParty;
    c.partyName = List->currentValue(QStringLiteral("NOM")).toString().trimmed();
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return;
    c.dateD = period->from;
    c.dateF = period->to;
    PreviewListVrsD(this, c);
}

void TfrmListVRS_Glob::closeEvent(QCloseEvent* e) {
    // Saved while the window is still on screen, as QDialog::closeEvent goes on to reject and hide
    // it.
    SaveFormPosition(this);
    QDialog::closeEvent(e);
}
