/*
 * Shows two lists that split the customers of FCL: those without a row in T_CA_CLIENT on the left,
 * those with one on the right, with their turnover over a period. Buttons, popup menu, double
 * clicks and drag and drop all lead to the same action methods, run through RunAction. An action
 * checks the write right, reads the period or the current row, and changes T_CA_CLIENT inside
 * WriteStep. Then refresh reads both lists, the total and the button states again, so a customer
 * changes sides through the table and is not moved in memory.
 */
#include "finance/UCaByClient.h"

#include <QAction>
#include "ui/DateField.h"
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/CustomerSales.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// Starts the field with a null date; the constructor sets the real period once the chosen list has
// been read.
DateField* caDateEdit(QWidget* parent, const char* name) { return DateEdit(parent, name, QDate()); }

} // namespace

// Widgets come first, then the connections, then the two models, and the period last because it
// may come from the chosen list. SearchName reads m_available, so rNom must not be given a text
// before the models exist.
TfrmCaByClient::TfrmCaByClient(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCaByClient"));
    setWindowTitle(QStringLiteral("Etat du CA/Clients"));
    resize(900, 560);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    rNom = UpperEdit(this, "rNom", 60);
    top->addWidget(new QLabel(QStringLiteral("Nom"), this));
    top->addWidget(rNom, 1);
    edDateD = caDateEdit(this, "edDateD");
    edDateF = caDateEdit(this, "edDateF");
    top->addWidget(new QLabel(QStringLiteral("Période   Du : "), this));
    top->addWidget(edDateD);
    top->addWidget(new QLabel(QStringLiteral("Au : "), this));
    top->addWidget(edDateF);
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    top->addWidget(btnOk);
    lay->addLayout(top);

    auto* lists = new QHBoxLayout;
    grdClient = new TDBGrid(this);
    grdClient->setObjectName(QStringLiteral("grdClient"));
    grdCaClient = new TDBGrid(this);
    grdCaClient->setObjectName(QStringLiteral("grdCaClient"));
    QPalette pal = grdCaClient->palette();
    pal.setColor(QPalette::Base, QColor(233, 252, 220));
    grdCaClient->setPalette(pal);
    auto* moves = new QVBoxLayout;
    btnAdd = FormButton(this, "btnAdd", QStringLiteral(">"));
    btnAddAll = FormButton(this, "btnAddAll", QStringLiteral(">>"));
    btnRetire = FormButton(this, "btnRetire", QStringLiteral("<"));
    btnRetireAll = FormButton(this, "btnRetireAll", QStringLiteral("<<"));
    moves->addStretch();
    for (QPushButton* b : {btnAdd, btnAddAll, btnRetire, btnRetireAll}) moves->addWidget(b);
    moves->addStretch();
    lists->addWidget(grdClient, 1);
    lists->addLayout(moves);
    lists->addWidget(grdCaClient, 1);
    lay->addLayout(lists, 1);
    lTotal = new QLabel(this);
    lTotal->setObjectName(QStringLiteral("lTotal"));
    lTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lTotal->setMinimumWidth(150);
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(lTotal);
    bottom->addWidget(btnClose);
    lay->addLayout(bottom);

    // The popup menu of both lists.
    auto addAction = [this](const QString& text, std::function<void()> run) {
        // One action serves both grids, so either popup menu offers every command, whichever list
        // the command acts on.
        auto* a = new QAction(text, this);
        // The inner lambda copies `run`, because the parameter is gone by the time the action is
        // triggered.
        connect(a, &QAction::triggered, this, [run] { RunAction(run); });
        grdClient->addAction(a);
        grdCaClient->addAction(a);
    };
    grdClient->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdCaClient->setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(QStringLiteral("Ajouter le client"), [this] { AddCustomer(); });
    addAction(QStringLiteral("Ajouter tous les clients"), [this] { AddAll(); });
    addAction(QStringLiteral("Retirer le client"), [this] { RemoveCustomer(); });
    addAction(QStringLiteral("Retirer tous les clients"), [this] { RemoveAll(); });
    addAction(QStringLiteral("&Fermer"), [this] { reject(); });

    connect(btnAdd, &QPushButton::clicked, this, [this] { RunAction([this] { AddCustomer(); }); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { RunAction([this] { AddAll(); }); });
    connect(btnRetire, &QPushButton::clicked, this, [this] { RunAction([this] { RemoveCustomer(); }); });
    connect(btnRetireAll, &QPushButton::clicked, this, [this] { RunAction([this] { RemoveAll(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { NewPeriod(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdClient, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { AddCustomer(); }); });
    connect(grdCaClient, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { RemoveCustomer(); }); });
    connect(rNom, &QLineEdit::textChanged, this, &TfrmCaByClient::SearchName);
    for (TDBGrid* g : {grdClient, grdCaClient}) {
        // An item view receives its mouse and drop events on the viewport, so both the filter and
        // the drop flag belong there and not on the grid.
        g->viewport()->installEventFilter(this);
        g->viewport()->setAcceptDrops(true);
    }

    // The left join keeps a row whose customer is not in FCL: it shows without a name, can still
    // be removed, and agrees with the total, which sums the whole table.
    m_chosen =
        new UQueryModel(DM()->NARDEX,
                        QStringLiteral("SELECT A.ID_CLIENT, B.NOM, A.DATE_D, A.DATE_F, A.MT_CA FROM T_CA_CLIENT A "
                                       "LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT ORDER BY B.NOM, A.ID_CLIENT"),
                        this);
    // Relies on T_CA_CLIENT holding no null ID_CLIENT: with one, NOT IN is never true and this
    // list would be empty.
    m_available = new UQueryModel(DM()->NARDEX,
                                  QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL WHERE ID_CLIENT NOT IN "
                                                 "(SELECT ID_CLIENT FROM T_CA_CLIENT) ORDER BY NOM, ID_CLIENT"),
                                  this);
    m_chosen->open();
    m_chosen->fetchAll();
    m_available->open();
    m_available->fetchAll();
    grdCaClient->setModel(m_chosen);
    grdClient->setModel(m_available);
    m_available->setTitle(QStringLiteral("ID_CLIENT"), QStringLiteral("Ident."));
    m_available->setTitle(QStringLiteral("NOM"), QStringLiteral("Nom et prénoms"));
    m_chosen->setTitle(QStringLiteral("ID_CLIENT"), QStringLiteral("Ident."));
    m_chosen->setTitle(QStringLiteral("NOM"), QStringLiteral("Nom et Prénoms"));
    m_chosen->setTitle(QStringLiteral("MT_CA"), QStringLiteral("Montant CA"));
    // The dates are hidden and not left out of the query, because the period below is read from
    // them.
    for (const char* hidden : {"DATE_D", "DATE_F"}) {
        const int c = grdCaClient->columnOfField(QLatin1String(hidden));
        if (c >= 0) grdCaClient->setColumnHidden(c, true);
    }
    // The period: that of the first chosen customer by name, else the year so far.
    if (m_chosen->rowCount() > 0) {
        edDateD->setDate(m_chosen->fieldValue(0, QStringLiteral("DATE_D")).toDate());
        edDateF->setDate(m_chosen->fieldValue(0, QStringLiteral("DATE_F")).toDate());
    } else {
        // With 2024 as the open year and the server at 5 March 2024, the period runs from 1
        // January to 5 March 2024. The end follows the server's clock, not the workstation's.
        edDateD->setDate(QDate(WC().ExerciseYear, 1, 1));
        edDateF->setDate(DM()->ServerDateTime().date());
    }
    // Needed even though both models were just read: the total and the button states are set
    // nowhere else.
    refresh();
}

TfrmCaByClient::~TfrmCaByClient() = default;

int TfrmCaByClient::AvailableCount() const { return m_available->rowCount(); }
int TfrmCaByClient::ChosenCount() const { return m_chosen->rowCount(); }

// The callers test no result and go straight on, so stopping a refused action rests on DenyWrite
// not returning normally.
void TfrmCaByClient::checkWrite() {
    if (!DM()->CanWrite(QStringLiteral("mnCaClient"), WC().CurrentUserId)) DenyWrite();
}

// Runs after a change to bring the whole window back in line with the table. The current row of
// each list is read before that list is reloaded and handed to its model.
void TfrmCaByClient::refresh() {
    m_available->refresh(grdClient->currentRowIndex());
    m_available->fetchAll();
    m_chosen->refresh(grdCaClient->currentRowIndex());
    m_chosen->fetchAll();
    // Summed by the database over the whole table, where SUM skips nulls: amounts of 100.00, null
    // and 50.00 give 150.00. Without a GROUP BY there is one result row even for an empty table,
    // so the field can be read without a test.
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT SUM(MT_CA) FROM T_CA_CLIENT"));
    q.Open();
    m_total = q.FieldByIndex(0).AsDecimal();
    lTotal->setText(FormatCurrency(m_total).trimmed());
    updateButtons();
}

// Only the buttons are disabled. The menu, double clicks and drops still reach the actions, so
// AddCustomer and RemoveCustomer must keep their own test of the current row.
void TfrmCaByClient::updateButtons() {
    const bool available = m_available->rowCount() > 0, chosen = m_chosen->rowCount() > 0;
    btnAdd->setEnabled(available);
    btnAddAll->setEnabled(available);
    btnRetire->setEnabled(chosen);
    btnRetireAll->setEnabled(chosen);
}

// What the customer bought in the period, by the rule of the catalogue's
// turnover recap.
Money TfrmCaByClient::turnover(qint64 client, const DatePeriod& period) {
    // The outer SUM gives exactly one row even for a customer without purchases, so the result is
    // read without testing for an end of data.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT SUM(AMOUNT) FROM (") + CustomerTurnoverSumsSql(true) + QStringLiteral(")"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(client);
    // The statement takes the same id twice, as a number and as text: for customer 42, ID is 42
    // and ID_TEXT is "42".
    q.ParamByName(QStringLiteral("ID_TEXT")).AsString(QString::number(client));
    q.ParamByName(QStringLiteral("D1")).AsDate(period.from);
    q.ParamByName(QStringLiteral("D2")).AsDate(period.to);
    q.Open();
    return q.FieldByIndex(0).AsDecimal();
}

void TfrmCaByClient::AddCustomer() {
    checkWrite();
    const int row = grdClient->currentRowIndex();
    if (row < 0) return;
    // A refused period comes back empty and ends the action before anything is written or
    // reloaded.
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return;
    // The destructor reloads the window when the method is left, also when WriteStep throws. It is
    // declared after the early returns, so an action that stops there costs no reload.
    struct After {
        TfrmCaByClient* w;
        ~After() { w->refresh(); }
    } after{this};
    // Read before the write, since after the reload another customer may stand at this row index.
    const qint64 client = m_available->fieldValue(row, QStringLiteral("ID_CLIENT")).toLongLong();
    DM()->WriteStep([&] {
        fb::Query ins(DM()->NARDEX,
                      QStringLiteral("INSERT INTO T_CA_CLIENT (ID_CLIENT, DATE_D, DATE_F, MT_CA) "
                                     "VALUES (:ID_CLIENT, :DATE_D, :DATE_F, :MT_CA)"));
        ins.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client);
        ins.ParamByName(QStringLiteral("DATE_D")).AsDate(period->from);
        ins.ParamByName(QStringLiteral("DATE_F")).AsDate(period->to);
        // The turnover is computed from the same two dates that go into the row, so the stored
        // amount always matches its stored period at this point.
        ins.ParamByName(QStringLiteral("MT_CA")).AsDecimal(turnover(client, *period));
        ins.ExecSQL();
    });
}

// Every available customer, with its turnover, in one statement and one commit.
void TfrmCaByClient::AddAll() {
    checkWrite();
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return;
    BusyCursor busy;
    // Locals are destroyed in reverse order: `after` reloads the lists first, then the message
    // closes, then the cursor is restored. Moving `after` above these two would take the message
    // away before the reload.
    TfrmInfos info(this);
    info.lInfos->setText(QStringLiteral("Ajout de tous les clients ..."));
    info.show();
    struct After {
        TfrmCaByClient* w;
        ~After() { w->refresh(); }
    } after{this};
    DM()->WriteStep([&] {
        // The customers are those missing from the table when the statement runs, not the rows on
        // screen. If 7 and 9 are missing and only 7 has a sum, of 120.00, 7 gets 120.00 and 9 gets
        // 0. The sums must hold one row at most per ID_PARTY, or a customer would be inserted
        // twice.
        fb::Query ins(DM()->NARDEX,
                      QStringLiteral("INSERT INTO T_CA_CLIENT (ID_CLIENT, DATE_D, DATE_F, MT_CA) "
                                     "SELECT C.ID_CLIENT, :D1, :D2, COALESCE(T.AMOUNT, 0) FROM FCL C "
                                     "LEFT JOIN (%1) T ON T.ID_PARTY = C.ID_CLIENT "
                                     "WHERE C.ID_CLIENT NOT IN (SELECT ID_CLIENT FROM T_CA_CLIENT)")
                          .arg(CustomerTurnoverSumsSql()));
        // D1 and D2 stand both in the outer select and inside the sums statement; one binding by
        // name serves both places.
        ins.ParamByName(QStringLiteral("D1")).AsDate(period->from);
        ins.ParamByName(QStringLiteral("D2")).AsDate(period->to);
        ins.ExecSQL();
    });
}

// Deletes only the row of the set, so the customer's own record stays and the reload lists it as
// available again. The stored amount is lost, and adding the customer back computes it for the
// period then typed.
void TfrmCaByClient::RemoveCustomer() {
    checkWrite();
    const int row = grdCaClient->currentRowIndex();
    if (row < 0) return;
    struct After {
        TfrmCaByClient* w;
        ~After() { w->refresh(); }
    } after{this};
    const qint64 client = m_chosen->fieldValue(row, QStringLiteral("ID_CLIENT")).toLongLong();
    DM()->WriteStep([&] {
        fb::Query del(DM()->NARDEX, QStringLiteral("DELETE FROM T_CA_CLIENT WHERE ID_CLIENT = :ID_CLIENT"));
        del.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client);
        del.ExecSQL();
    });
}

void TfrmCaByClient::RemoveAll() {
    checkWrite();
    // Asked after the right is checked, so a user who may not write is not questioned, and before
    // `after` exists, so a refusal reloads nothing.
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir retirer tous les clients ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    struct After {
        TfrmCaByClient* w;
        ~After() { w->refresh(); }
    } after{this};
    DM()->WriteStep([&] {
        // Without a condition, this also deletes rows added elsewhere since the last reload.
        fb::Query del(DM()->NARDEX, QStringLiteral("DELETE FROM T_CA_CLIENT"));
        del.ExecSQL();
    });
}

// The new period for the whole set: every chosen customer's amount read
// again (empty for one who bought nothing in it), the period's sums computed
// once for all of them.
void TfrmCaByClient::NewPeriod() {
    checkWrite();
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return;
    BusyCursor busy;
    DM()->WriteStep([&] {
        // Clearing every amount first matters because the merge below touches only customers with
        // a sum. Say 7 has 200.00 and 9 has 50.00, and the new period holds only 80.00 for 7: 7
        // ends with 80.00 and 9 with null, where it would otherwise keep 50.00.
        fb::Query upd(DM()->NARDEX, QStringLiteral("UPDATE T_CA_CLIENT SET DATE_D = :D1, DATE_F = :D2, MT_CA = NULL"));
        upd.ParamByName(QStringLiteral("D1")).AsDate(period->from);
        upd.ParamByName(QStringLiteral("D2")).AsDate(period->to);
        upd.ExecSQL();
        // There is no branch for unmatched sums, so customers outside the set are not added. It
        // must stay in the same step as the update, or a failure here could leave the set without
        // amounts.
        fb::Query amounts(DM()->NARDEX,
                          QStringLiteral("MERGE INTO T_CA_CLIENT A USING (%1) T ON A.ID_CLIENT = T.ID_PARTY "
                                         "WHEN MATCHED THEN UPDATE SET MT_CA = T.AMOUNT")
                              .arg(CustomerTurnoverSumsSql()));
        amounts.ParamByName(QStringLiteral("D1")).AsDate(period->from);
        amounts.ParamByName(QStringLiteral("D2")).AsDate(period->to);
        amounts.ExecSQL();
    });
    // Reached only when the write succeeds; after an exception the window keeps what it showed.
    refresh();
}

// Compares without regard to case or outer spaces, so "mar" finds "MARBRERIE". The list is sorted
// by name, so the first hit is the first in that order; with no hit the current row stays.
void TfrmCaByClient::SearchName(const QString& text) {
    const QString prefix = text.trimmed().toUpper();
    if (prefix.isEmpty()) return;
    for (int r = 0; r < m_available->rowCount(); ++r)
        if (m_available->fieldValue(r, QStringLiteral("NOM")).toString().trimmed().toUpper().startsWith(prefix)) {
            grdClient->setCurrentRowIndex(r);
            return;
        }
}

namespace {
// The data under this type is "A" for the available list or "C" for the chosen one. A drag from
// elsewhere lacks the type, reads as empty and matches neither.
const QString kCaDragFormat = QStringLiteral("application/x-nardex-ca-client");
}

// A press is noted, a move turns it into a drag, and a drop on the other list runs the action. The
// drag carries only its source list, so the customer moved is that grid's current row; the press
// is therefore passed on to the grid.
bool TfrmCaByClient::eventFilter(QObject* watched, QEvent* e) {
    const bool fromAvailable = watched == grdClient->viewport();
    if (!fromAvailable && watched != grdCaClient->viewport()) return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            m_pressPos = m->position().toPoint();
            m_pressOn = watched;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (!(m->buttons() & Qt::LeftButton) || m_pressOn != watched) break;
        // The distance is the sum of both axes: 4 across and 5 down make 9 and start nothing, 6
        // and 5 make 11 and start the drag.
        if ((m->position().toPoint() - m_pressPos).manhattanLength() < 10) break;
        // Cleared before exec, which handles further events until the drop, so one press cannot
        // start a second drag.
        m_pressOn = nullptr;
        auto* data = new QMimeData;
        data->setData(kCaDragFormat, fromAvailable ? QByteArray("A") : QByteArray("C"));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The enter and move events both derive from QDropEvent, so one cast serves the two cases.
        auto* d = static_cast<QDropEvent*>(e);
        const QByteArray from = d->mimeData()->data(kCaDragFormat);
        // Only a customer of the other list is taken.
        if (from == (fromAvailable ? QByteArray("C") : QByteArray("A")))
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        const QByteArray from = d->mimeData()->data(kCaDragFormat);
        d->acceptProposedAction();
        if (from == "A" && !fromAvailable) RunAction([this] { AddCustomer(); });
        if (from == "C" && fromAvailable) RunAction([this] { RemoveCustomer(); });
        return true;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, e);
}

void OpenCaByClient(QWidget* parent) {
    // The dialog lives only for this call. Its result is not needed, because each action has
    // already written its change.
    TfrmCaByClient dlg(parent);
    ShowModal(&dlg);
}
