/*
 * Shows the transfers of a period in a grid and opens, creates, deletes, searches and prints them.
 * The kind given at construction decides which tables are read and written and which editor opens,
 * so one class serves both lists. The constructor builds the widgets and the starting period; the
 * first show runs Prepare, which reads the write right and the rows. DateD and DateF are shared
 * state: setPeriodFilter filters on them, while Prepare and widenTo move them, so a widened period
 * lasts as long as the dialog.
 */
#include "masterdata/UListTransfert.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/KeptPeriod.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UTransfert.h"
#include "masterdata/UTransfert_Att.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

TfrmListTransfert::TfrmListTransfert(QWidget* parent) : TfrmListTransfert(TransferKindOf(false), parent) {}

// m_kind is a reference, so the kind passed here must outlive the dialog. It has to be bound
// before build runs, which takes the title and the header table from it.
TfrmListTransfert::TfrmListTransfert(const TransferKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    build();
}

TfrmListTransfert::~TfrmListTransfert() = default;

void TfrmListTransfert::build() {
    setObjectName(m_kind.pending ? QStringLiteral("frmListTransfert_Att") : QStringLiteral("frmListTransfert"));
    setWindowTitle(m_kind.pending ? QStringLiteral("Listing des Transferts - En attente")
                                  : QStringLiteral("Listing des Transferts"));
    resize(760, 480);
    auto* lay = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Chercher"), this));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    search->addWidget(edSearch, 1);
    lay->addLayout(search);

    TListFrame::Config cfg;
    // The left joins keep a transfer whose source or destination depot has no row in FDEPOT; that
    // depot's name is then empty.
    cfg.select = QStringLiteral(
                     "SELECT T.ID_FACT, T.NOFACT, T.DFACT, T.NB, T.ID_DEPOT_SRC, T.ID_DEPOT_DST, "
                     "S.LIBELLE AS DEPOT_SRC, D.LIBELLE AS DEPOT_DST FROM %1 T "
                     "LEFT JOIN FDEPOT S ON S.ID_DEPOT=T.ID_DEPOT_SRC "
                     "LEFT JOIN FDEPOT D ON D.ID_DEPOT=T.ID_DEPOT_DST")
                     .arg(m_kind.header);
    // Numbers by value: a longer number of digits is the greater one.
    cfg.orderBy = QStringLiteral("CHAR_LENGTH(TRIM(T.NOFACT)) DESC, T.NOFACT DESC");
    cfg.keyField = QStringLiteral("ID_FACT");
    cfg.columns = {{QStringLiteral("NOFACT"), QStringLiteral("No Trans")},
                   {QStringLiteral("DFACT"), QStringLiteral("Date")},
                   {QStringLiteral("DEPOT_SRC"), QStringLiteral("Dépôt source")},
                   {QStringLiteral("DEPOT_DST"), QStringLiteral("Dépôt destinataire")}};
    cfg.alternateRowColor = QColor(0xEA, 0xEA, 0xEA);
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    // Asked through a lambda because m_canWrite is still false at this point; Prepare sets it
    // later and then updates the commands.
    List->canWrite = [this] { return m_canWrite; };
    lay->addWidget(List, 1);
    // The first transfer is made from here too: the editor opens on a new one.
    mnNew = List->addCommand(QStringLiteral("New"), QStringLiteral("Nouveau transfert"), 0, [this] { OpenNew(); });
    mnModif = List->addCommand(QStringLiteral("Modif"), QStringLiteral("Modifier les informations"),
                               TListFrame::NeedsRow, [this] { OpenSelected(); });
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer le transfert"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeleteSelected(); });
    // Puts the period filter back and returns to the row that was current: the key is read before
    // Refresh touches the rows.
    mnCancelFilter = List->addCommand(QStringLiteral("CancelFilter"), QStringLiteral("Annuler le filtre"), 0, [this] {
        Refresh(List->currentKey().isValid() ? List->currentKey().toLongLong() : -1);
    });
    List->printGrid = [this](TDBGrid* grid, const QString& title) { PrintGrid(grid, title, QString(), this); };
    mnPrint = List->addPrintCommand(QStringLiteral("Listing des Transferts"));
    List->setOpenCommand(mnModif);
    List->setNewCommand(mnNew);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmListTransfert::reject);
    List->finishButtonRow({btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    connect(edSearch, &QLineEdit::textEdited, this, [this](const QString& t) { RunAction([this, t] { Search(t); }); });
    AddStockWindowKeys(this);
    RestoreFormPosition(this);
    // The period: from the first day of the server's month, in the exercise year, to today.
    const QDate server = DM() ? DM()->ServerDateTime().date() : QDate::currentDate();
    // With a server date of 14 March 2025 and exercise 2024 this gives 1 March 2024; without an
    // exercise year the server's own year is taken.
    DateD = QDate(WC().ExerciseYear > 0 ? WC().ExerciseYear : server.year(), server.month(), 1);
    DateF = YearPeriodEnd(WC().ExerciseYear, SessionToday());
}

void TfrmListTransfert::setPeriodFilter() {
    List->setFilter({{QStringLiteral("DFACT BETWEEN :DATE_D AND :DATE_F"),
                      {{QStringLiteral("DATE_D"), DateD}, {QStringLiteral("DATE_F"), DateF}}}});
}

// Runs once, although showEvent calls it at each show, so showing the dialog again keeps the
// period and the rows as they were.
void TfrmListTransfert::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    m_canWrite = DM()->CanWrite(TransferRight(m_kind), WC().CurrentUserId);
    setPeriodFilter();
    // Each pass moves the start back one month and filters again: an empty April tries from 1
    // March, then 1 February, then 1 January. The loop stops there, so the period never reaches
    // into the year before.
    while (List->rowCount() == 0 && DateD.month() > 1) {
        DateD = QDate(DateD.year(), DateD.month() - 1, 1);
        setPeriodFilter();
    }
    List->updateCommands();
}

void TfrmListTransfert::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Filters on the period as it now stands, then stands on the given transfer. With the default -1
// no row is looked for.
void TfrmListTransfert::Refresh(qint64 positionOnId) {
    setPeriodFilter();
    if (positionOnId > 0) List->refresh(QVariant(positionOnId));
}

void TfrmListTransfert::Search(const QString& text) {
    if (text.isEmpty()) return;
    UQueryModel* m = List->model();
    // The rows are fetched first so that the scan below covers the whole list.
    m->fetchAll();
    // The first match in the grid's current order wins. In the starting order 1234, 120, 12,
    // typing "12" stops on 1234.
    for (int r = 0; r < List->rowCount(); ++r)
        if (List->value(r, QStringLiteral("NOFACT")).toString().trimmed().startsWith(text, Qt::CaseInsensitive)) {
            List->setCurrentRow(r);
            return;
        }
}

void TfrmListTransfert::OpenSelected() {
    const QVariant key = List->currentKey();
    if (!key.isValid()) return;
    openEditor(key.toLongLong(), false);
}

void TfrmListTransfert::OpenNew() { openEditor(-1, true); }

// Opens the editor that belongs to this kind of list. The id and StartNew must be set before
// ShowModal, which returns once the editor is closed; its IdFact and Modified are then read back,
// so the dialog object has to live until the end of this method.
void TfrmListTransfert::openEditor(qint64 id, bool startNew) {
    std::unique_ptr<TfrmTransfert> dlg;
    if (m_kind.pending)
        dlg = std::make_unique<TfrmTransfert_Att>(this);
    else
        dlg = std::make_unique<TfrmTransfert>(this);
    dlg->IdFact = id;
    dlg->StartNew = startNew;
    ShowModal(dlg.get());
    // The pending list reads itself again whatever happened in the editor; a
    // new transfer is stood on once saved (it may lie before the period).
    if (!m_kind.pending && !dlg->Modified) return;
    // The editor's own id comes first because a new transfer has none beforehand. If a new one is
    // abandoned on the pending list, both ids are -1 and Refresh looks for no row.
    const qint64 shown = dlg->IdFact > 0 ? dlg->IdFact : id;
    // This must come before Refresh: a transfer dated outside the period would be filtered out and
    // could not be stood on.
    if (startNew && dlg->IdFact > 0) widenTo(dlg->IdFact);
    Refresh(shown);
}

// Moves the bounds outwards, never inwards. For a period of 1 to 20 March, a transfer of 17
// January moves the start to 1 January, and one of 25 March moves the end to 25 March. A transfer
// that is not found leaves the period alone.
void TfrmListTransfert::widenTo(qint64 id) {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT DFACT FROM %1 WHERE ID_FACT=:ID_FACT").arg(m_kind.header));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    q.Open();
    if (q.Eof()) return;
    const QDate d = q.FieldByName(QStringLiteral("DFACT")).AsDate();
    if (d.isValid() && d < DateD) DateD = QDate(d.year(), d.month(), 1);
    if (d.isValid() && d > DateF) DateF = d;
}

// Asks twice, and any answer but yes to either question stops before anything is written.
void TfrmListTransfert::DeleteSelected() {
    const QVariant key = List->currentKey();
    if (!key.isValid()) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce transfert ?"), mtWarning, mbYesNo) != mrYes)
        return;
    if (MsgBox(QStringLiteral("Confirmer la suppression définitive de ce transfert ?"), mtWarning, mbYesNo) != mrYes)
        return;
    const qint64 id = key.toLongLong();
    // The lines go before their header, both within one write step, so that no line is left naming
    // a header already removed.
    DM()->WriteStep([&] {
        fb::Query l(DM()->NARDEX, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(m_kind.lines));
        l.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        l.ExecSQL();
        fb::Query h(DM()->NARDEX, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(m_kind.header));
        h.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        h.ExecSQL();
    });
    // No id is passed, since the row that was current has just been deleted.
    Refresh();
}

void TfrmListTransfert::reject() {
    SaveFormPosition(this);
    QDialog::reject();
}
