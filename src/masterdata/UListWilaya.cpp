/*
 * Lists the wilayas, opens the record form on them and deletes those not in use. Unlike lists that
 * wait to be shown, the constructor reads the write right and loads the rows itself. Opening a
 * record or deleting one ends in Reload, which reads the rows again, restores the code column's
 * alignment and updates the commands. The deletion is a free function that needs no list, only an
 * id.
 */
#include "masterdata/UListWilaya.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "masterdata/UWilaya.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

// Looks for a use before asking, so the user is not asked to confirm a deletion that would be
// refused. One row in either table is enough to refuse, hence FIRST 1. The result is false on a
// refusal or a "no", and otherwise whatever the write step reports.
bool AskAndDeleteWilaya(qint64 idWil) {
    for (const char* table : {"FCL", "FFR"}) {
        // A table name cannot be a query parameter, so it is put into the text; it comes from the
        // fixed pair above, while the id is bound.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST 1 ID_WIL FROM %1 WHERE ID_WIL=:ID_WIL").arg(QLatin1String(table)));
        q.ParamByName(QStringLiteral("ID_WIL")).AsInteger(idWil);
        q.Open();
        if (!q.Eof()) {
            MsgBox(QStringLiteral("Cet élement est déjà utilisé !\rSuppression impossible."), mtInformation, mbOK);
            return false;
        }
    }
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return false;
    return DM()->WriteStep([&] {
        fb::Query d(DM()->NARDEX, QStringLiteral("DELETE FROM FWIL WHERE ID_WIL=:ID_WIL"));
        d.ParamByName(QStringLiteral("ID_WIL")).AsInteger(idWil);
        d.ExecSQL();
    });
}

TfrmListWilaya::TfrmListWilaya(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListWilaya"));
    setWindowTitle(QStringLiteral("Listing des Wilayas"));
    resize(420, 480);
    TListFrame::Config cfg;
    cfg.select = QStringLiteral("SELECT ID_WIL, CODE, LIBELLE FROM FWIL");
    cfg.orderBy = QStringLiteral("LIBELLE");
    cfg.keyField = QStringLiteral("ID_WIL");
    cfg.columns = {{QStringLiteral("CODE"), QStringLiteral("Code")},
                   {QStringLiteral("LIBELLE"), QStringLiteral("Libellé")}};
    cfg.countSuffix = QStringLiteral(" Wilayas");
    cfg.gridName = QStringLiteral("grdWil");
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(List);
    mnModif =
        List->addCommand(QStringLiteral("Modif"), QStringLiteral("Ajouter/Modifier"), 0, [this] { openRecord(); });
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] {
                                    // The rows are read again only when the deletion reports
                                    // success; a refusal or a "no" leaves the list untouched.
                                    if (AskAndDeleteWilaya(CurrentId())) Reload();
                                });
    List->setOpenCommand(mnModif);
    grdWil = List->grid();
    btnModif = List->button(mnModif);
    btnModif->setToolTip(QStringLiteral("Détails des informations"));
    btnDelete = List->button(mnDelete);
    btnDelete->setToolTip(QStringLiteral("Supprimer l'enregistrement courant"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmListWilaya::reject);
    auto* mnClose = List->popupMenu()->addAction(QStringLiteral("Fermer"));
    mnClose->setObjectName(QStringLiteral("mnClose"));
    // Ctrl+F closes the window here; it does not start a search.
    mnClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(mnClose, &QAction::triggered, this, &TfrmListWilaya::reject);
    List->finishButtonRow({btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);

    RestoreFormPosition(this);
    RunAction([this] {
        // The right must be known before Reload, whose last step updates the commands through
        // canWrite. Without a data module the right stays false.
        m_canWrite = DM() && DM()->CanWrite(artrights::Wilaya, WC().CurrentUserId);
        Reload();
    });
}

TfrmListWilaya::~TfrmListWilaya() = default;

// Reads the rows again and stands on idWil when one is given. The alignment is set after each
// read, with the column looked up by field name; a negative index means the grid has no such
// column and nothing is aligned.
void TfrmListWilaya::Reload(const QVariant& idWil) {
    List->refresh(idWil);
    const int c = grdWil->columnOfField(QStringLiteral("CODE"));
    if (c >= 0) SetGridColumnAlignment(grdWil, c, Qt::AlignCenter);
    UpdateControls();
}

void TfrmListWilaya::UpdateControls() { List->updateCommands(); }

qint64 TfrmListWilaya::CurrentId() const {
    const QVariant k = List->currentKey();
    return k.isValid() ? k.toLongLong() : -1;
}

// Works on an empty list too: IdWil is then -1. After the form closes, the list stands on the id
// the form holds, 0 included, or failing that on the list's current row.
void TfrmListWilaya::openRecord() {
    TfrmWilaya dlg(this);
    dlg.IdWil = CurrentId();
    ShowModal(&dlg);
    Reload(dlg.IdWil >= 0 ? QVariant(dlg.IdWil) : List->currentKey());
}

void TfrmListWilaya::reject() {
    SaveFormPosition(this);
    QDialog::reject();
}
