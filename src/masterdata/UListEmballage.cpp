/*
 * Lists the packaging types and lets them be edited or deleted. Nothing depends on a value set by
 * the caller, so the constructor builds the whole window and fills it at once. A deletion first
 * asks PackagingTypeInUse, and both commands read the list again when they have run.
 */
#include "masterdata/UListEmballage.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UEmb.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

// Asks each table in turn for a single row naming the type and stops at the first hit. Only the
// row's existence matters, hence the constant 1 in place of a column.
bool PackagingTypeInUse(qint64 idEmb) {
    for (const char* table : {"SLD_EMB", "FDET_EMB_CL", "FDET_EMB_FR"}) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE ID_EMB=:ID_EMB").arg(QLatin1String(table)));
        q.ParamByName(QStringLiteral("ID_EMB")).AsInteger(idEmb);
        q.Open();
        if (!q.Eof()) return true;
    }
    return false;
}

TfrmListEmballage::TfrmListEmballage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListEmballage"));
    setWindowTitle(QStringLiteral("Emballages"));
    resize(600, 420);
    auto* lay = new QVBoxLayout(this);
    TListFrame::Config cfg;
    cfg.select = QStringLiteral("SELECT ID_EMB, NO_ORD, LIBELLE, DIMINUTIF, PRIX FROM FEMB");
    cfg.orderBy = QStringLiteral("NO_ORD");
    cfg.keyField = QStringLiteral("ID_EMB");
    cfg.columns = {{QStringLiteral("ID_EMB"), QStringLiteral("Code")},
                   {QStringLiteral("NO_ORD"), QStringLiteral("N° Ordre")},
                   {QStringLiteral("LIBELLE"), QStringLiteral("Libellé")},
                   {QStringLiteral("DIMINUTIF"), QStringLiteral("Diminutif")}};
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    lay->addWidget(List, 1);
    // Added without NeedsRow, so that it can also run on an empty list.
    mnModif =
        List->addCommand(QStringLiteral("Modif"), QStringLiteral("Ajouter/Modifier"), 0, [this] { OpenSelected(); });
    List->button(mnModif)->setToolTip(QStringLiteral("Modifier les informations"));
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeleteSelected(); });
    List->setOpenCommand(mnModif);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmListEmballage::reject);
    List->finishButtonRow({btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    RestoreFormPosition(this);
    // Comes last because the refresh needs the finished frame; the right is looked up before the
    // rows are read.
    RunAction([this] {
        m_canWrite = DM()->CanWrite(QStringLiteral("mnListEmballage"), WC().CurrentUserId);
        List->refresh();
    });
}

TfrmListEmballage::~TfrmListEmballage() = default;

void TfrmListEmballage::OpenSelected() {
    const QVariant key = List->currentKey();
    TfrmEmb dlg(this);
    // Without a current row the window opens with -1 rather than not at all.
    dlg.IdEmb = key.isValid() ? key.toLongLong() : -1;
    ShowModal(&dlg);
    // The window may end on another type than the one opened: opened on 7 and left on 12, the list
    // stands on 12. With no positive id it returns to the earlier key.
    List->refresh(dlg.IdEmb > 0 ? QVariant(dlg.IdEmb) : key);
}

void TfrmListEmballage::DeleteSelected() {
    const QVariant key = List->currentKey();
    if (!key.isValid()) return;
    const qint64 id = key.toLongLong();
    // Checked before the question, so that the user is not asked to confirm a deletion that is
    // then refused.
    if (PackagingTypeInUse(id)) {
        InfoBox(kPackagingInUse);
        return;
    }
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet Emballage ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM FEMB WHERE ID_EMB=:ID_EMB"));
        q.ParamByName(QStringLiteral("ID_EMB")).AsInteger(id);
        q.ExecSQL();
    });
    List->reload();
}

void TfrmListEmballage::reject() {
    // Saves the position that the constructor restores at the next opening.
    SaveFormPosition(this);
    QDialog::reject();
}
