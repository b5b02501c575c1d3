/*
 * Lists the customers who bought nothing, paid nothing, or did neither in a period. Display checks
 * the typed dates and passes them with the chosen kind to run, which builds the statement, fills
 * the grid and shows the number of customers. run also keeps the period and the kind in m_from,
 * m_to and m_kind, so that a deletion or a visit to a customer's card can repeat the same list.
 * The actions on a row take their customer from CurrentId and do nothing when it returns -1.
 */
#include "finance/UEtat_Clt_Abs.h"
#include "ui/DateField.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/DocOpeners.h"
#include "fb/Query.h"
#include "money/CustomerSales.h"
#include "masterdata/PartyRules.h"
#include "masterdata/UClient.h"
#include "platform/Busy.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UInputQuery.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// An unreadable text gives an invalid date, which Display tests for.
QDate cltAbsDate(const QLineEdit* ed) { return ReadTypedDate(ed->text()); }

// The position of a text here is the number run receives as its kind, so the order has to stay
// that of NotBought, NotPaid and Neither. The empty last entry matches none of them and lists
// nobody.
const char* const kKinds[] = {"Clients n'ayant pas acheté", "Clients n'ayant pas versé",
                              "Clients n'ayant ni acheté ni versé", ""};

} // namespace

TfrmEtat_Clt_Abs::TfrmEtat_Clt_Abs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEtat_Clt_Abs"));
    setWindowTitle(QStringLiteral("Clients absents"));
    resize(640, 520);
    RestoreFormPosition(this);
    auto* lay = new QVBoxLayout(this);
    auto* crit = new QHBoxLayout;
    edDate_D = new QLineEdit(QStringLiteral("01/01/") + QString::number(WC().ExerciseYear), this);
    edDate_D->setObjectName(QStringLiteral("edDate_D"));
    // The end date comes from the server, so a workstation with a wrong clock still proposes the
    // right day.
    edDate_F = new QLineEdit(DM()->ServerDateTime().date().toString(QStringLiteral("dd/MM/yyyy")), this);
    edDate_F->setObjectName(QStringLiteral("edDate_F"));
    for (QLineEdit* e : {edDate_D, edDate_F}) e->setMinimumWidth(90);
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    for (const char* k : kKinds) cmbType->addItem(QString::fromUtf8(k));
    cmbType->setCurrentIndex(0);
    btnDisplay = FormButton(this, "btnDisplay", QStringLiteral("Afficher"));
    crit->addWidget(new QLabel(QStringLiteral("Du : "), this));
    crit->addWidget(edDate_D);
    crit->addWidget(new QLabel(QStringLiteral("Au : "), this));
    crit->addWidget(edDate_F);
    crit->addWidget(new QLabel(QStringLiteral("Type client : "), this));
    crit->addWidget(cmbType, 1);
    crit->addWidget(btnDisplay);
    lay->addLayout(crit);
    grdClient = new TDBGrid(this);
    grdClient->setObjectName(QStringLiteral("grdClient"));
    lay->addWidget(grdClient, 1);
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer le listing"));
    btnDelFact = FormButton(this, "btnDelFact", QStringLiteral("Supprimer le client"));
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer cet écran"));
    lay->addLayout(ButtonRow({btnPrint, btnDelFact}, {btnClose}));
    StatusBar1 = FormStatusBar(this);
    // The labels are named pnl1 to pnl3 and are found again by name: user and year are filled in
    // below, and run writes the number of customers into pnl3.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("pnl%1").arg(i + 1));
        StatusBar1->addWidget(l, 1);
    }
    lay->addWidget(StatusBar1);
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnl1"))->setText(WC().CurrentUserName);
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnl2"))->setText(QString::number(WC().ExerciseYear));

    auto* mnSitClient = new QAction(QStringLiteral("Situation Client"), this);
    auto* mnPrintList = new QAction(QStringLiteral("Imprimer le listing"), this);
    auto* mnClose = new QAction(QStringLiteral("Fermer"), this);
    mnClose->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    grdClient->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdClient->addActions({mnSitClient, mnPrintList, mnClose});
    addAction(mnClose);
    connect(mnSitClient, &QAction::triggered, this, [this] { RunAction([this] { OpenStatement(); }); });
    connect(mnPrintList, &QAction::triggered, this, [this] { RunAction([this] { PrintList(); }); });
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
    connect(btnDisplay, &QPushButton::clicked, this, [this] { RunAction([this] { Display(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { PrintList(); }); });
    connect(btnDelFact, &QPushButton::clicked, this, [this] { RunAction([this] { DeleteCurrent(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdClient, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { OpenCard(); }); });
}

// Saving here covers every way of closing the window.
TfrmEtat_Clt_Abs::~TfrmEtat_Clt_Abs() { SaveFormPosition(this); }

// Both dates are proved valid before they are compared, since an order between unreadable dates
// means nothing. Each refusal returns before run, so the previous list stays on screen. Equal
// dates pass and give a period of one day.
bool TfrmEtat_Clt_Abs::Display() {
    const QDate from = cltAbsDate(edDate_D), to = cltAbsDate(edDate_F);
    if (!from.isValid()) {
        ErrorBox(QStringLiteral("La date de début période est incorrecte !"));
        edDate_D->selectAll();
        return false;
    }
    if (!to.isValid()) {
        ErrorBox(QStringLiteral("La date de fin période est incorrecte !"));
        return false;
    }
    if (from > to) {
        ErrorBox(QStringLiteral("La date de fin est inférieure à la date de début !"));
        edDate_D->setFocus();
        return false;
    }
    run(from, to, cmbType->currentIndex());
    return true;
}

// A purchase is any invoice, credit note or till ticket of the customer in
// the period (what the turnover counts as his sales), a payment any of his
// payment rows; the empty kind lists nobody.
void TfrmEtat_Clt_Abs::run(const QDate& from, const QDate& to, int kind) {
    BusyCursor busy;
    // Kept because the edits and the kind may be changed without pressing the display button:
    // DeleteCurrent and OpenCard then repeat the list that is on screen, not the one being typed.
    m_from = from;
    m_to = to;
    m_kind = kind;
    // The customer column is passed in to tie the condition to the row of FCL being tested. D1 and
    // D2 are the only parameters bound below, so the condition may use no others.
    const QString bought = CustomerBoughtSql(QStringLiteral("A.ID_CLIENT"));
    const QString paid = QStringLiteral(
        "EXISTS (SELECT 1 FROM FVCR B WHERE B.ID_CLIENT = A.ID_CLIENT AND "
        "B.DATE_VCR BETWEEN :D1 AND :D2)");
    QString where;
    // NOT is put straight in front of each condition, so each must be a single term, as the EXISTS
    // above is; a bare "a OR b" would be negated only in part. A customer with a payment in the
    // period but no purchase is listed under NotBought, and under neither of the other two kinds.
    switch (kind) {
    case NotBought: where = QStringLiteral("NOT ") + bought; break;
    case NotPaid: where = QStringLiteral("NOT ") + paid; break;
    case Neither: where = QStringLiteral("NOT ") + bought + QStringLiteral(" AND NOT ") + paid; break;
    // A condition that is never true still gives a well-formed, empty result, so the grid and the
    // count need no special case.
    default: where = QStringLiteral("1 = 0"); break;
    }
    auto q =
        std::make_unique<fb::Query>(DM()->NARDEX,
                                    QStringLiteral("SELECT A.ID_CLIENT, A.NOM FROM FCL A WHERE ") + where +
                                        QStringLiteral(" ORDER BY SUBSTRING(A.NOM FROM 1 FOR 10), A.NOM, A.ID_CLIENT"));
    // The statement of the empty kind has no dates to bind. The others share D1 and D2, and
    // Neither uses the same pair for both of its conditions.
    if (q->HasParam(QStringLiteral("D1"))) {
        q->ParamByName(QStringLiteral("D1")).AsDate(from);
        q->ParamByName(QStringLiteral("D2")).AsDate(to);
    }
    // The model joins the grid once, after its first opening; later runs only replace the query
    // inside it. std::move hands the query over and leaves `q` empty, so the dates have to be
    // bound before this point.
    if (!m_model) {
        m_model = new UQueryModel(this);
        m_model->setQuery(std::move(q));
        m_model->open();
        grdClient->setModel(m_model);
    } else {
        m_model->setQuery(std::move(q));
        m_model->open();
    }
    // All rows are read now, so that the count written into pnl3 is the full number of customers.
    m_model->fetchAll();
    m_model->setTitle(QStringLiteral("ID_CLIENT"), QStringLiteral("Code"));
    m_model->setTitle(QStringLiteral("NOM"), QStringLiteral("Nom/Raison sociale"));
    const int c = grdClient->columnOfField(QStringLiteral("ID_CLIENT"));
    if (c >= 0) m_model->setAlignment(c, Qt::AlignCenter);
    if (auto* l = StatusBar1->findChild<QLabel*>(QStringLiteral("pnl3")))
        l->setText(QString::number(m_model->rowCount()) + QStringLiteral(" Client(s)"));
}

int TfrmEtat_Clt_Abs::RowCount() const { return m_model ? m_model->rowCount() : 0; }

// Returns -1 before the first list or without a current row. The callers test for a negative
// number before they use it.
qint64 TfrmEtat_Clt_Abs::CurrentId() const {
    const int row = grdClient->currentRowIndex();
    if (!m_model || row < 0) return -1;
    return m_model->fieldValue(row, QStringLiteral("ID_CLIENT")).toLongLong();
}

// True only when a customer was really deleted. The list is then run again with the period and
// kind it was made with, which takes the customer off the screen.
bool TfrmEtat_Clt_Abs::DeleteCurrent() {
    const qint64 id = CurrentId();
    if (id < 0) return false;
    // Deleting a customer is a write of this window and of the customer list.
    for (const char* right : {"mnCltAbs", "mnListClient"})
        if (!DM()->CanWrite(QLatin1String(right), WC().CurrentUserId)) DenyWrite();
    if (!AskAndDeleteParty(PartySide::Customer, id)) return false;
    run(m_from, m_to, m_kind);
    return true;
}

void TfrmEtat_Clt_Abs::OpenCard() {
    const qint64 id = CurrentId();
    if (id < 0) return;
    TfrmClient card(this);
    card.IdClient = int(id);
    ShowModal(&card);
    // The card may have changed the name, and with it the customer's place in the order, so the
    // list is read again. The row is then looked up by customer number, since its old position may
    // now belong to someone else; a customer no longer listed is simply not selected.
    run(m_from, m_to, m_kind);
    const int row = m_model ? m_model->findRow(QStringLiteral("ID_CLIENT"), id) : -1;
    if (row >= 0) grdClient->setCurrentRowIndex(row);
}

void TfrmEtat_Clt_Abs::OpenStatement() {
    const qint64 id = CurrentId();
    if (id < 0) return;
    // A number that is not negative means there is a model and a current row, so both can be used
    // here without another test.
    const QString name = m_model->fieldValue(grdClient->currentRowIndex(), QStringLiteral("NOM")).toString().trimmed();
    OpenPartyWindow(kCustomerStatement, this, id, name);
}

void TfrmEtat_Clt_Abs::PrintList() {
    // The kind shown in the list is only the proposed title; the user can type another before the
    // grid is printed.
    QString title = cmbType->currentText();
    InputQuery(QStringLiteral("Impression"), QStringLiteral("Tapez le titre du rapport SVP"), title, this);
    PrintGrid(grdClient, title,
              QStringLiteral("Période du ") + edDate_D->text().trimmed() + QStringLiteral("  au ") +
                  edDate_F->text().trimmed(),
              this);
}

void OpenEtatCltAbs(QWidget* parent) {
    TfrmEtat_Clt_Abs dlg(parent);
    ShowModal(&dlg);
}
