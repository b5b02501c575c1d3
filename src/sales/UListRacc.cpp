/*
 * Lists the keyboard shortcuts of T_RACCOURCIS with the article each one stands for, and offers
 * editing, deletion and printing. The query itself builds the readable modifier and letter, so the
 * grid shows them without further conversion. The constructor sets up the list and its commands
 * first, then reads the write right and loads the rows. Editing and deletion reload the list
 * afterwards.
 */
#include "sales/UListRacc.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "printing/URptListRacc.h"
#include "printing/RunLayout.h"
#include "sales/URaccourcis.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

TfrmListRacc::TfrmListRacc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListRacc"));
    setWindowTitle(QStringLiteral("Listing des Raccourcis"));
    resize(560, 460);
    auto* lay = new QVBoxLayout(this);
    // The LEFT JOIN keeps a shortcut whose article is not in FART; its designation is then null.
    // Letters are stored from 0: T_LETTER 2 gives ASCII_CHAR(67), "C". A T_CTRL other than 0 reads
    // SHIFT, while 0 or null reads CTRL.
    TListFrame::Config cfg;
    // A derived table: its column names stand alone for the sort.
    cfg.select = QStringLiteral(
        "SELECT * FROM (SELECT ID_RACC, T_CTRL, T_LETTER, A.ID_ART, B.DESIG, "
        "IIF(T_CTRL <> 0, 'SHIFT', 'CTRL') AS LIB_CTRL, ASCII_CHAR(65 + T_LETTER) AS LIB_LETTER, "
        "SUBSTRING(B.DESIG FROM 1 FOR 20) AS DESIG20 "
        "FROM T_RACCOURCIS A LEFT JOIN FART B ON A.ID_ART=B.ID_ART) R");
    // Sorting uses the first 20 characters of the designation; ID_RACC then gives a fixed order to
    // shortcuts that share them, such as two keys for the same article.
    cfg.orderBy = QStringLiteral("DESIG20, ID_RACC");
    cfg.keyField = QStringLiteral("ID_RACC");
    cfg.gridName = QStringLiteral("grdRacc");
    cfg.columns = {{QStringLiteral("ID_ART"), QStringLiteral("Code")},
                   {QStringLiteral("DESIG"), QStringLiteral("Désignation")},
                   {QStringLiteral("LIB_CTRL"), QStringLiteral("Ctrl")},
                   {QStringLiteral("LIB_LETTER"), QStringLiteral("Lettre")}};
    // These two exist only as expressions of the inner SELECT, not as columns of a table.
    cfg.calculatedFields = {QStringLiteral("LIB_CTRL"), QStringLiteral("LIB_LETTER")};
    cfg.countSuffix = QStringLiteral(" Articles");
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    lay->addWidget(List, 1);
    // Works without a current row too: the key is then invalid and the dialog gets IdRacc 0. The
    // key is taken before the dialog opens and handed back to the refresh.
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Modifier"), 0, [this] {
        const QVariant key = List->currentKey();
        TfrmRaccourcis dlg(this);
        dlg.IdRacc = key.isValid() ? key.toInt() : 0;
        ShowModal(&dlg);
        List->refresh(key);
    });
    if (auto* b = List->button(mnEdit)) b->setToolTip(QStringLiteral("Modifier les informations"));
    mnDelete = List->addCommand(
        QStringLiteral("Delete"), QStringLiteral("Supprimer"), TListFrame::NeedsRow | TListFrame::Writes, [this] {
            if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce raccourcis ?"), mtWarning, mbYesNo) !=
                mrYes)
                return;
            // Read after the confirmation and before the write, so the statement removes the row
            // current at that moment. Only the shortcut is deleted; the statement doesn't touch
            // the article in FART.
            const qint64 id = List->currentKey().toLongLong();
            DM()->WriteStep([&] {
                fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_RACCOURCIS WHERE ID_RACC=:ID_RACC"));
                q.ParamByName(QStringLiteral("ID_RACC")).AsInteger(id);
                q.ExecSQL();
            });
            List->refresh();
        });
    if (auto* b = List->button(mnDelete)) b->setToolTip(QStringLiteral("Supprimer l'enregistrement courant"));
    mnPrint = List->addCommand(QStringLiteral("Print"), QStringLiteral("Imprimer le listing"), 0, [this] {
        TfrmRptListRacc rpt;
        RunLayout(rpt, this);
    });
    if (auto* b = List->button(mnPrint)) b->setToolTip(QStringLiteral("Imprimer le listing"));
    List->setOpenCommand(mnEdit);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmListRacc::reject);
    List->finishButtonRow({btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));

    RestoreFormPosition(this);
    RunAction([this] {
        // The right is read before the refresh, so the list is loaded with canWrite already giving
        // its final answer.
        m_canWrite = DM()->CanWrite(QStringLiteral("mnRaccourcis"), WC().CurrentUserId);
        List->refresh();
    });
}

TfrmListRacc::~TfrmListRacc() = default;

// Besides the close button, Escape and the window's own close box also end in this virtual method,
// so the position is saved whichever way the window is closed.
void TfrmListRacc::reject() {
    SaveFormPosition(this);
    QDialog::reject();
}
