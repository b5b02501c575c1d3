/*
 * Browses the loan parties in one grid and, in pick mode, hands the chosen one back to the caller.
 * PickTiers sets PickMode and the party to stand on before the window is shown, because Prepare
 * reads both at the first show. From then on the commands act on the current row through
 * CurrentId, where -1 means no row. Closing passes through done, which turns the current row into
 * the result or clears it. AskAndDeleteTiers does its own check and question, so it needs no list
 * window.
 */
#include "finance/UListTiers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "finance/UTiers.h"
#include "platform/Busy.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

namespace {
const QString kTiersRight = QStringLiteral("mnTiers");
} // namespace

// Checks, asks, then writes, in that order: a party with a row in T_PRET is refused before the
// user is asked anything. The result is what WriteStep reports for the two deletes.
bool AskAndDeleteTiers(qint64 idTiers) {
    {
        // One row is enough to refuse, hence FIRST 1. The enclosing block destroys the query
        // before the question box opens, so it does not stay open while the user thinks.
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT FIRST 1 ID_TIERS FROM T_PRET WHERE ID_TIERS=:ID_TIERS"));
        q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(idTiers);
        q.Open();
        if (!q.Eof()) {
            InfoBox(QStringLiteral("Ce tiers a déjà des Prêts/Emprunts !\rSuppression impossible."));
            return false;
        }
    }
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return false;
    BusyCursor busy;
    // Both deletes belong to one WriteStep, the movements before the party that their ID_TIERS
    // points to.
    return DM()->WriteStep([&] {
        for (const char* sql :
             {"DELETE FROM T_PRET WHERE ID_TIERS=:ID_TIERS", "DELETE FROM T_TIERS WHERE ID_TIERS=:ID_TIERS"}) {
            fb::Query d(DM()->NARDEX, QString::fromLatin1(sql));
            d.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(idTiers);
            d.ExecSQL();
        }
    });
}

bool PickTiers(QWidget* parent, qint64 current, qint64* id, QString* name) {
    TfrmListTiers dlg(parent);
    dlg.PickMode = true;
    dlg.IdTiers = current;
    // OK on an empty list also ends as Accepted, but done has then left IdTiers at -1, so the pick
    // counts as cancelled. On false, *id and *name are left untouched.
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdTiers < 0) return false;
    *id = dlg.IdTiers;
    *name = dlg.TiersName;
    return true;
}

TfrmListTiers::TfrmListTiers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListTiers"));
    setWindowTitle(QStringLiteral("Tiers"));
    resize(560, 460);
    TListFrame::Config cfg;
    cfg.select = QStringLiteral("SELECT ID_TIERS, NOM, ADR FROM T_TIERS");
    cfg.orderBy = QStringLiteral("NOM");
    cfg.keyField = QStringLiteral("ID_TIERS");
    cfg.columns = {{QStringLiteral("NOM"), QStringLiteral("Nom/Raison sociale")},
                   {QStringLiteral("ADR"), QStringLiteral("Adresse")}};
    cfg.searchFields = {QStringLiteral("NOM")};
    cfg.searchFromStart = true;
    cfg.countSuffix = QStringLiteral(" Tiers");
    cfg.gridName = QStringLiteral("grdTiers");
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    // Read when the list asks, not now: the right is unknown until Prepare has run.
    List->canWrite = [this] { return m_canWrite; };
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(List);
    // Without NeedsRow the command also serves an empty list, where EditCurrent passes -1 to the
    // party window.
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [this] { EditCurrent(); });
    List->button(mnEdit)->setToolTip(QStringLiteral("Modifier les informations"));
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeleteCurrent(); });
    List->button(mnDelete)->setToolTip(QStringLiteral("Supprimer l'enregistrement courant"));
    QAction* mnCancelFilter = List->addCommand(QStringLiteral("CancelFilter"), QStringLiteral("Annuler le filtre"), 0,
                                               [this] { List->setSearchText(QString()); });
    List->button(mnCancelFilter)->hide();
    List->setOpenCommand(mnEdit);
    // In pick mode a double click or Enter chooses.
    List->onDoubleClick = [this] {
        if (PickMode)
            accept();
        else
            List->trigger(mnEdit);
    };
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* mnClose = List->popupMenu()->addAction(QStringLiteral("Fermer"));
    mnClose->setObjectName(QStringLiteral("mnClose"));
    mnClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
    List->finishButtonRow({btnOk, btnClose});
}

TfrmListTiers::~TfrmListTiers() = default;

void TfrmListTiers::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

void TfrmListTiers::Prepare() {
    // Raised first, so a failure further down is not tried again at the next show.
    m_prepared = true;
    m_canWrite = DM()->CanWrite(kTiersRight, WC().CurrentUserId);
    RestoreFormPosition(this);
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
    // A caller's party, 12 say, becomes the key to stand on; -1 gives an invalid QVariant, which
    // names no row.
    List->refresh(IdTiers >= 0 ? QVariant(IdTiers) : QVariant());
    // PickMode is set after construction, so the constructor cannot settle this.
    btnOk->setVisible(PickMode);
    if (List->grid()) List->grid()->setFocus();
}

qint64 TfrmListTiers::CurrentId() const {
    const QVariant k = List->currentKey();
    return k.isValid() ? k.toLongLong() : -1;
}

void TfrmListTiers::EditCurrent() {
    TfrmTiers dlg(this);
    dlg.IdTiers = CurrentId();
    ShowModal(&dlg);
    // The id is read back from the closed dialog, so the list can move to a party it has set; with
    // -1 the list keeps its own current key.
    List->refresh(dlg.IdTiers >= 0 ? QVariant(dlg.IdTiers) : List->currentKey());
}

void TfrmListTiers::DeleteCurrent() {
    const qint64 id = CurrentId();
    if (id < 0) return;
    if (AskAndDeleteTiers(id)) List->reload();
}

// accept and reject both end here. OK on the row of party 12 gives IdTiers 12 and its trimmed
// name; closing without OK gives -1 and no name, even when a party was passed in. The results are
// set before QDialog::done ends the modal loop, so the caller finds them ready.
void TfrmListTiers::done(int r) {
    if (r == QDialog::Accepted && CurrentId() >= 0) {
        IdTiers = CurrentId();
        TiersName = List->currentValue(QStringLiteral("NOM")).toString().trimmed();
    } else {
        IdTiers = -1;
        TiersName.clear();
    }
    // Without Prepare the saved position was never restored, and saving now would replace it with
    // the default one.
    if (m_prepared) SaveFormPosition(this);
    QDialog::done(r);
}
