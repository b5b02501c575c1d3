#include "finance/UListPret.h"
#include "money/Loans.h"

#include <QFontMetrics>
#include <algorithm>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/KeptPeriod.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "finance/UFilterPret.h"
#include "finance/UPret.h"
#include "finance/USitPret.h"
#include "platform/Busy.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

QString LoanRight(bool emprunt) { return emprunt ? QStringLiteral("mnEmPrunts") : QStringLiteral("mnPrets"); }

TfrmListPret::TfrmListPret(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListPret"));
    resize(720, 500);
    auto* lay = new QVBoxLayout(this);
    lType = new QLabel(this);
    lType->setObjectName(QStringLiteral("lType"));
    lType->setAlignment(Qt::AlignCenter);
    QFont f = lType->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    lType->setFont(f);
    lay->addWidget(lType);
}

TfrmListPret::~TfrmListPret() = default;

void TfrmListPret::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

void TfrmListPret::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    // The side is known once the caller set it: the list is built here.
    setWindowTitle(Emprunt ? QStringLiteral("Listing des Emprunts") : QStringLiteral("Listing des Prêts"));
    lType->setText(Emprunt ? QStringLiteral("E M P R U N T S") : QStringLiteral("P  R  E  T  S"));
    m_canWrite = DM()->CanWrite(LoanRight(Emprunt), WC().CurrentUserId);
    TListFrame::Config cfg;
    // The kind of each movement in words, as the movement window names it: a
    // loan and its repayment are told apart by more than their colour.
    const int side = Emprunt ? 1 : 0;
    cfg.select = QStringLiteral(
        "SELECT A.ID_PRET, A.ID_TIERS, A.DATE_P, A.TYPE_PRET, A.MONTANT, A.NOTA, B.NOM, "
        "CASE WHEN A.TYPE_PRET = 1 THEN CAST(:KIND_1 AS VARCHAR(40) CHARACTER SET UTF8) "
        "ELSE CAST(:KIND_0 AS VARCHAR(40) CHARACTER SET UTF8) END AS MOUVEMENT "
        "FROM T_PRET A LEFT JOIN T_TIERS B ON A.ID_TIERS=B.ID_TIERS");
    cfg.selectBinds = {{QStringLiteral("KIND_1"), LoanTypeName(side, 1)},
                       {QStringLiteral("KIND_0"), LoanTypeName(side, 0)}};
    cfg.where = Emprunt ? QStringLiteral("A.PRET_EMPRUNT=1") : QStringLiteral("A.PRET_EMPRUNT=0");
    cfg.orderBy = QStringLiteral("A.DATE_P DESC, B.NOM");
    // The side's movements newest first through the side's descending date
    // index, the names of a day put in order as the day's rows come: the first
    // screen without every movement of the side sorted first.
    cfg.runOrderSql = QStringLiteral("A.DATE_P DESC");
    cfg.runField = QStringLiteral("DATE_P");
    cfg.tieField = QStringLiteral("NOM");
    cfg.keyField = QStringLiteral("ID_PRET");
    cfg.columns = {{QStringLiteral("NOM"), QStringLiteral("Nom")},
                   {QStringLiteral("DATE_P"), QStringLiteral("Date prêt")},
                   {QStringLiteral("MOUVEMENT"), QStringLiteral("Mouvement")},
                   {QStringLiteral("MONTANT"), QStringLiteral("Montant")},
                   {QStringLiteral("NOTA"), QStringLiteral("Remarque")}};
    cfg.countSuffix = QStringLiteral(" Enregs");
    cfg.sortKeys = {{QStringLiteral("MOUVEMENT"), QStringLiteral("TYPE_PRET")}};
    cfg.alternateRowColor = std::nullopt;
    cfg.gridName = QStringLiteral("grdListPrets");
    List = new TListFrame(&DM()->NARDEX, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    // Amounts as every money figure shows: grouped, two decimals ("20 000.00").
    List->model()->setDisplayGrouped(QStringLiteral("MONTANT"));
    // Money coming in (a repayment received, a borrowing) in light green.
    List->rowColor = [this](int row) -> std::optional<QColor> {
        if (List->value(row, QStringLiteral("TYPE_PRET")).toInt() == 1) return QColor(239, 254, 188);
        return std::nullopt;
    };
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), TListFrame::Writes,
                              [this] { EditCurrent(); });
    List->button(mnEdit)->setToolTip(QStringLiteral("Modifier les informations"));
    // A new movement, whatever the list holds (the first one included).
    mnNew = List->addCommand(QStringLiteral("New"), QStringLiteral("Nouveau mouvement"), TListFrame::Writes,
                             [this] { EditNew(); });
    mnNew->setShortcut(QKeySequence(Qt::Key_Insert));
    addAction(mnNew);
    List->button(mnNew)->hide();
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeleteCurrent(); });
    mnFilter = List->addCommand(QStringLiteral("Filter"), QStringLiteral("Filtrer"), 0, [this] { ShowFilter(); });
    mnSit_Tiers = List->addCommand(QStringLiteral("Sit_Tiers"), QStringLiteral("Situation Tiers"), TListFrame::NeedsRow,
                                   [this] { OpenSituation(); });
    List->button(mnSit_Tiers)->hide();
    List->printGrid = [this](TDBGrid* grid, const QString& title) { PrintGrid(grid, title, QString(), this); };
    mnPrintList = List->addPrintCommand(windowTitle());
    List->setOpenCommand(mnEdit);
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* mnClose = List->popupMenu()->addAction(QStringLiteral("Fermer"));
    mnClose->setObjectName(QStringLiteral("mnClose"));
    mnClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
    List->finishButtonRow({btnClose});
    static_cast<QVBoxLayout*>(layout())->addWidget(List, 1);

    RestoreFormPosition(this);
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
    // The filter's defaults: the server's month in the exercise year, to today.
    Filter = LoanFilter();
    const QDate server = DM()->ServerDateTime().date();
    Filter.dateD = QDate(WC().ExerciseYear, server.isValid() ? server.month() : 1, 1);
    Filter.dateF = YearPeriodEnd(WC().ExerciseYear, SessionToday());
    // Every movement of the side until the filter is applied.
    List->refresh();
    // The movement's kind shows whole: its column is as wide as its longest name.
    if (const int c = List->grid()->columnOfField(QStringLiteral("MOUVEMENT")); c >= 0) {
        const QFontMetrics fm(List->grid()->font());
        const int need =
            std::max(fm.horizontalAdvance(LoanTypeName(side, 0)), fm.horizontalAdvance(LoanTypeName(side, 1))) + 16;
        if (List->grid()->columnWidth(c) < need) List->grid()->setColumnWidth(c, need);
    }
}

void TfrmListPret::EditCurrent() {
    // On an empty list the window opens for the first movement.
    if (List->currentRow() < 0) {
        EditNew();
        return;
    }
    const qint64 id = List->currentValue(QStringLiteral("ID_PRET")).toLongLong();
    const qint64 tiers = List->currentValue(QStringLiteral("ID_TIERS")).toLongLong();
    TfrmPret dlg(this);
    dlg.Emprunt = Emprunt;
    dlg.IdPret = id;
    dlg.IdTiers = tiers;
    dlg.lTiers->setText(List->currentValue(QStringLiteral("NOM")).toString().trimmed());
    dlg.Written = [this](qint64 saved) { List->refresh(saved >= 0 ? QVariant(saved) : QVariant()); };
    ShowModal(&dlg);
    List->refresh(dlg.IdPret >= 0 ? QVariant(dlg.IdPret) : QVariant(id));
}

void TfrmListPret::EditNew() {
    TfrmPret dlg(this);
    dlg.Emprunt = Emprunt;
    dlg.StartNew = true;
    // The picker opens on the party of the current row, if any.
    if (List->currentRow() >= 0) dlg.IdTiers = List->currentValue(QStringLiteral("ID_TIERS")).toLongLong();
    // Each movement the form saves shows in the list at once, the form still open.
    dlg.Written = [this](qint64 saved) { List->refresh(saved >= 0 ? QVariant(saved) : QVariant()); };
    ShowModal(&dlg);
    List->refresh(dlg.IdPret >= 0 ? QVariant(dlg.IdPret) : List->currentKey());
}

void TfrmListPret::DeleteCurrent() {
    if (List->currentRow() < 0) return;
    const qint64 id = List->currentValue(QStringLiteral("ID_PRET")).toLongLong();
    const qint64 tiers = List->currentValue(QStringLiteral("ID_TIERS")).toLongLong();
    if (id == 0) {
        InfoBox(QStringLiteral("Enregistrement de clôture, suppression impossible !"));
        return;
    }
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce mouvement ?"), mtWarning, mbYesNo) != mrYes)
        return;
    BusyCursor busy;
    const bool ok = DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("DELETE FROM T_PRET WHERE ID_PRET=:ID_PRET AND ID_TIERS=:ID_TIERS "
                                   "AND PRET_EMPRUNT=:SIDE"));
        q.ParamByName(QStringLiteral("ID_PRET")).AsInteger(id);
        q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(tiers);
        q.ParamByName(QStringLiteral("SIDE")).AsInteger(side());
        q.ExecSQL();
    });
    if (ok) List->reload();
}

void TfrmListPret::ShowFilter() {
    TfrmFilterPret dlg(this);
    dlg.Emprunt = Emprunt;
    dlg.Values = Filter;
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    ApplyFilter(dlg.Values);
}

void TfrmListPret::ApplyFilter(const LoanFilter& f) {
    Filter = f;
    // Fixed fragments; every value bound.
    std::vector<TListFrame::FilterTerm> terms;
    terms.push_back({QStringLiteral("A.DATE_P BETWEEN :DATE_D AND :DATE_F"),
                     {{QStringLiteral("DATE_D"), f.dateD}, {QStringLiteral("DATE_F"), f.dateF}}});
    if (f.idTiers >= 0)
        terms.push_back({QStringLiteral("A.ID_TIERS = :F_TIERS"), {{QStringLiteral("F_TIERS"), f.idTiers}}});
    if (f.typeIndex >= 0)
        terms.push_back({QStringLiteral("A.TYPE_PRET = :F_TYPE"), {{QStringLiteral("F_TYPE"), f.typeIndex}}});
    if (f.mtMin > Money(0))
        terms.push_back(
            {QStringLiteral("A.MONTANT >= :F_MIN"), {{QStringLiteral("F_MIN"), QVariant::fromValue(f.mtMin)}}});
    if (f.mtMax > Money(0))
        terms.push_back(
            {QStringLiteral("A.MONTANT <= :F_MAX"), {{QStringLiteral("F_MAX"), QVariant::fromValue(f.mtMax)}}});
    // One party's movements are few: the engine sorts them at once, where the
    // walk down the side's dates would pass every other party's.
    List->setRunOrderUsed(f.idTiers < 0);
    BusyCursor busy;
    List->setFilter(std::move(terms));
}

void TfrmListPret::OpenSituation() {
    if (List->currentRow() < 0) return;
    OpenLoanSituation(Emprunt, this, List->currentValue(QStringLiteral("ID_TIERS")).toLongLong(),
                      List->currentValue(QStringLiteral("NOM")).toString().trimmed(), true);
}

void TfrmListPret::done(int r) {
    if (m_prepared) SaveFormPosition(this);
    QDialog::done(r);
}

void OpenLoanList(bool emprunt, QWidget* parent) {
    TfrmListPret w(parent);
    w.Emprunt = emprunt;
    ShowModal(&w);
}
