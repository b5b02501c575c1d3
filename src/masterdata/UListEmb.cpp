/*
 * Shows the packaging notes of one side in a list frame and runs the commands on them. The
 * constructor builds only what does not depend on the side; the query, captions and commands wait
 * for Prepare, which the window's showing runs, so Side has to be set before that. Commands on an
 * existing note take its key from the frame's current row, and opening, creating or deleting a
 * note is followed by a fresh reading of the list.
 */
#include "masterdata/UListEmb.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UClient.h"
#include "masterdata/UEmballage.h"
#include "masterdata/UListFour.h"
#include "masterdata/UTransfert.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

TfrmListEmb::TfrmListEmb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListEmb"));
    resize(640, 460);
    // Kept as a member because Prepare adds the list to it later.
    m_lay = new QVBoxLayout(this);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmListEmb::reject);
    auto* calendar = new QAction(this);
    calendar->setShortcut(QKeySequence(Qt::Key_F6));
    addAction(calendar);
    connect(calendar, &QAction::triggered, this, [this] { ShowCalendarOnce(this); });
}

TfrmListEmb::~TfrmListEmb() = default;

void TfrmListEmb::Prepare() {
    // Once the list is made, Side must not change: the query would stay on the old side's tables
    // while DeleteSelected picks its tables from the new one.
    if (List) return;
    setWindowTitle(customers() ? QStringLiteral("Bons d'Emballage - Client")
                               : QStringLiteral("Bons d'Emballage - Fournisseur"));
    TListFrame::Config cfg;
    // Both queries return the party's key as ID_TIERS, so the commands read one field name
    // whichever the side. The left join keeps a note whose party row is missing; its NOM is then
    // null.
    cfg.select = customers() ? QStringLiteral(
                                   "SELECT E.ID_FACT, E.NOFACT, E.DFACT, E.HFACT, E.ID_CLIENT AS ID_TIERS, "
                                   "E.ID_CHAUF, E.ID_CAMION, P.NOM FROM FENT_EMB_CL E "
                                   "LEFT JOIN FCL P ON P.ID_CLIENT=E.ID_CLIENT")
                             : QStringLiteral(
                                   "SELECT E.ID_FACT, E.NOFACT, E.DFACT, E.HFACT, E.ID_FOUR AS ID_TIERS, "
                                   "E.ID_CHAUF, E.ID_CAMION, P.NOM FROM FENT_EMB_FR E "
                                   "LEFT JOIN FFR P ON P.ID_FOUR=E.ID_FOUR");
    cfg.orderBy = QStringLiteral("DFACT DESC");
    cfg.keyField = QStringLiteral("ID_FACT");
    cfg.columns = {{QStringLiteral("NOFACT"), QStringLiteral("No Fact.")},
                   {QStringLiteral("DFACT"), QStringLiteral("Date")},
                   {QStringLiteral("NOM"), QStringLiteral("Client/Four.")}};
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    // Reads the member at each call instead of a copy, because the right is only looked up further
    // down, after the commands are added.
    List->canWrite = [this] { return m_canWrite; };
    m_lay->addWidget(List, 1);
    // The first note is made from here too: the editor opens on a new one.
    mnNew = List->addCommand(QStringLiteral("New"), QStringLiteral("Nouveau Bon"), 0, [this] { OpenNew(); });
    // Flagged as needing a row but, unlike Delete, not as writing.
    mnModif = List->addCommand(QStringLiteral("Modif"), QStringLiteral("Mise à jour Emballage"), TListFrame::NeedsRow,
                               [this] { OpenSelected(); });
    List->button(mnModif)->setToolTip(QStringLiteral("Modifier les informations"));
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement courant"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeleteSelected(); });
    // The last argument makes the command depend on the layout being registered, the same name
    // PrintListing creates.
    mnPrint = List->addCommand(
        QStringLiteral("Print"), QStringLiteral("&Imprimer le listing"), TListFrame::NeedsRow,
        [this] { PrintListing(); }, [] { return RegisteredLayouts().contains(QStringLiteral("TfrmRptListBonCL")); });
    mnParty = List->addCommand(customers() ? QStringLiteral("Clients") : QStringLiteral("Fournisseurs"),
                               customers() ? QStringLiteral("Clients") : QStringLiteral("Fournisseurs"), 0,
                               [this] { OpenParty(); });
    List->setOpenCommand(mnModif);
    List->setNewCommand(mnNew);
    List->finishButtonRow({btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    m_canWrite = DM()->CanWrite(PackagingNoteRight(Side), WC().CurrentUserId);
    List->refresh();
    // The name column takes the window's width less 180, and at least 120: a width of 640 gives
    // 460, while anything under 300 gives 120.
    List->grid()->setColumnWidth(List->grid()->columnOfField(QStringLiteral("NOM")), std::max(120, width() - 180));
}

void TfrmListEmb::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

void TfrmListEmb::OpenSelected() {
    const QVariant key = List->currentKey();
    if (!key.isValid()) return;
    TFrmEmballage dlg(this);
    dlg.Side = Side;
    dlg.IdFact = key.toLongLong();
    ShowModal(&dlg);
    // The editor may have changed the note, so the list is read again with the same key to stand
    // on.
    List->refresh(key);
}

void TfrmListEmb::OpenNew() {
    TFrmEmballage dlg(this);
    dlg.Side = Side;
    dlg.StartNew = true;
    ShowModal(&dlg);
    // A positive IdFact is the note the editor ended on; otherwise an empty key is passed and no
    // particular row is asked for.
    List->refresh(dlg.IdFact > 0 ? QVariant(dlg.IdFact) : QVariant());
}

void TfrmListEmb::DeleteSelected() {
    const QVariant key = List->currentKey();
    if (!key.isValid()) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce Bon ?"), mtWarning, mbYesNo) != mrYes) return;
    const qint64 id = key.toLongLong();
    DM()->WriteStep([&] {
        const QString suffix = customers() ? QStringLiteral("CL") : QStringLiteral("FR");
        // Lines go before their header, so that no line is left naming a deleted note. On the
        // customer side the names become FDET_EMB_CL, then FENT_EMB_CL.
        for (const char* t : {"FDET_EMB_", "FENT_EMB_"}) {
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("DELETE FROM %1%2 WHERE ID_FACT=:ID_FACT").arg(QLatin1String(t), suffix));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
            q.ExecSQL();
        }
    });
    List->reload();
}

void TfrmListEmb::PrintListing() {
    if (!List->currentKey().isValid()) return;
    std::unique_ptr<TRptLayout> rpt = CreateLayout(QStringLiteral("TfrmRptListBonCL"));
    if (!rpt) return;
    rpt->SetField(QStringLiteral("Side"), Side);
    // The period runs from 1 January of the exercise year to the session's day, whatever the date
    // of the current note, which only supplies the party.
    rpt->SetField(QStringLiteral("DateD"), FormatDate(QDate(WC().ExerciseYear, 1, 1)));
    rpt->SetField(QStringLiteral("DateF"), FormatDate(SessionToday()));
    rpt->SetField(QStringLiteral("IdParty"), List->currentValue(QStringLiteral("ID_TIERS")).toString());
    rpt->SetField(QStringLiteral("PartyName"), List->currentValue(QStringLiteral("NOM")).toString().trimmed());
    RunLayout(*rpt, this);
}

void TfrmListEmb::OpenParty() {
    // The customer side opens the record of the current note's customer and so needs a row; the
    // supplier side opens the whole supplier list and does not. That is why the command is added
    // without NeedsRow and the row is checked here.
    if (customers()) {
        if (!List->currentKey().isValid()) return;
        TfrmClient dlg(this);
        dlg.IdClient = List->currentValue(QStringLiteral("ID_TIERS")).toInt();
        ShowModal(&dlg);
    } else {
        TfrmListFour dlg(this);
        dlg.PickMode = false;
        ShowModal(&dlg);
    }
}

void TfrmListEmb::reject() {
    // The close button and Escape both end here, so the position is saved either way.
    SaveFormPosition(this);
    QDialog::reject();
}
