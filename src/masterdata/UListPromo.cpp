/*
 * Lists the promotions of T_PROMO with their article's name, and opens, deletes or prints them
 * through the commands of a TListFrame. The constructor builds the list, reads the write right and
 * loads the rows. Modify and Delete both finish with Reload, so the grid is read again after each
 * change, and Modify also passes the key of the row to return to.
 */
#include "masterdata/UListPromo.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UPromo.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UDBGrid.h"

TfrmListPromo::TfrmListPromo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListPromo"));
    setWindowTitle(QStringLiteral("Listing des Promotions"));
    resize(640, 480);
    TListFrame::Config cfg;
    // The LEFT JOIN keeps a promotion whose article is not in FART, with a null DESIG. ID_ART is
    // not a column of the grid but has to be selected, because Modify reads it from the current
    // row.
    cfg.select = QStringLiteral(
        "SELECT ID_PROMO, A.ID_ART, DATE_D, DATE_F, QTE, PRIX, DESIG FROM T_PROMO A "
        "LEFT JOIN FART B ON A.ID_ART=B.ID_ART");
    cfg.orderBy = QStringLiteral("DATE_D DESC, DESIG");
    cfg.keyField = QStringLiteral("ID_PROMO");
    cfg.columns = {{QStringLiteral("DESIG"), QStringLiteral("Désignation")},
                   {QStringLiteral("DATE_D"), QStringLiteral("Date début")},
                   {QStringLiteral("DATE_F"), QStringLiteral("Date fin")},
                   {QStringLiteral("PRIX"), QStringLiteral("Prix")}};
    cfg.countSuffix = QStringLiteral(" Mvts");
    cfg.gridName = QStringLiteral("grdPromo");
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(List);
    // NeedsRow is left out here, unlike for Delete, so Modify can run on an empty list.
    mnModif = List->addCommand(QStringLiteral("Modif"), QStringLiteral("Modifier les informations"), TListFrame::Writes,
                               [this] { Modify(); });
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer la promotion"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { Delete(); });
    List->setOpenCommand(mnModif);
    List->printGrid = [this](TDBGrid* grid, const QString& title) { PrintGrid(grid, title, QString(), this); };
    mnPrint = List->addPrintCommand(QStringLiteral("Listing des Promotions"));
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmListPromo::reject);
    List->finishButtonRow({btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    RestoreFormPosition(this);
    RunAction([this] {
        // Without a data module the right stays false. It is read before the first load, and List
        // asks for it again through the callback above.
        m_canWrite = DM() && DM()->CanWrite(QStringLiteral("mnPromo"), WC().CurrentUserId);
        Reload();
    });
}

TfrmListPromo::~TfrmListPromo() = default;

void TfrmListPromo::Reload(const QVariant& key) { List->refresh(key); }

void TfrmListPromo::Modify() {
    // 0 stands for no current row, and the dialog then starts with no promotion, no article and an
    // empty name.
    const qint64 idPromo = List->currentRow() >= 0 ? List->currentKey().toLongLong() : 0;
    TfrmPromo dlg(this);
    dlg.IdPromo = idPromo;
    dlg.IdArt = List->currentRow() >= 0 ? List->currentValue(QStringLiteral("ID_ART")).toLongLong() : 0;
    dlg.lDesig->setText(List->currentRow() >= 0 ? List->currentValue(QStringLiteral("DESIG")).toString().trimmed()
                                                : QString());
    ShowModal(&dlg);
    // Opened on 7 and closed with IdPromo 9, the list goes to 9; if the dialog ends with 0 or
    // less, it returns to 7.
    Reload(QVariant(dlg.IdPromo > 0 ? dlg.IdPromo : idPromo));
}

void TfrmListPromo::Delete() {
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette promo ?"), mtWarning, mbYesNo) != mrYes) return;
    const qint64 id = List->currentKey().toLongLong();
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_PROMO WHERE ID_PROMO=:ID_PROMO"));
        q.ParamByName(QStringLiteral("ID_PROMO")).AsInteger(id);
        q.ExecSQL();
    });
    Reload();
}

// Escape and the Fermer button both come through here, so the position is saved either way.
void TfrmListPromo::reject() {
    SaveFormPosition(this);
    QDialog::reject();
}
