/*
 * Shows the daily takings held in NET_R, one line per date, and lets the user edit a day or set it
 * back to zero. Opening reads the write right, adds a zero row for today if there is none and the
 * user may write, then loads the list. Editing goes through TfrmNetReel, which saves by itself;
 * cancelling updates the table here. Both then reload through refreshOnToday.
 */
#include "sales/UListNetReel.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "sales/UNetReel.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

TfrmListNetReel::TfrmListNetReel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListNetReel"));
    setWindowTitle(QStringLiteral("Nets Réels"));
    setFixedSize(330, 420);
    auto* lay = new QVBoxLayout(this);
    TListFrame::Config cfg;
    cfg.select = QStringLiteral("SELECT DATE_NET, MT_NET FROM NET_R");
    cfg.orderBy = QStringLiteral("DATE_NET");
    cfg.keyField = QStringLiteral("DATE_NET");
    cfg.gridName = QStringLiteral("grdRD");
    cfg.columns = {{QStringLiteral("DATE_NET"), QStringLiteral("Date du jour")},
                   {QStringLiteral("MT_NET"), QStringLiteral("Recette")}};
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    // Asked through a callback, because m_canWrite is still false at this point and gets its value
    // only in the RunAction at the end of the constructor.
    List->canWrite = [this] { return m_canWrite; };
    lay->addWidget(List, 1);
    // Carries no Writes flag, so a user without the right can still look at a day;
    // TfrmNetReel::Apply checks the right when OK is pressed.
    mnModif = List->addCommand(QStringLiteral("Modif"), QStringLiteral("Modifier"), TListFrame::NeedsRow, [this] {
        TfrmNetReel dlg(this);
        dlg.DateNet = List->currentValue(QStringLiteral("DATE_NET")).toDate();
        const QVariant mt = List->currentValue(QStringLiteral("MT_NET"));
        // A value that doesn't hold a Money, such as a null amount, opens the dialog at zero.
        dlg.MtNet = mt.metaType() == QMetaType::fromType<Money>() ? mt.value<Money>() : Money();
        ShowModal(&dlg);
        refreshOnToday();
    });
    if (auto* b = List->button(mnModif)) b->setToolTip(QStringLiteral("Modifier les informations"));
    mnDelete = List->addCommand(
        QStringLiteral("Delete"), QStringLiteral("Annuler la recette"), TListFrame::NeedsRow | TListFrame::Writes,
        [this] {
            if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir annuler cette recette ?"), mtConfirmation, mbYesNo) !=
                mrYes)
                return;
            const QDate day = List->currentValue(QStringLiteral("DATE_NET")).toDate();
            // The row is kept and only its amount becomes zero, so the day stays in the list. When
            // the step reports failure, the list is left as it was.
            if (!DM()->WriteStep([&] {
                    fb::Query q(DM()->NARDEX,
                                QStringLiteral("UPDATE NET_R SET MT_NET=:MT_NET WHERE DATE_NET=:DATE_NET"));
                    q.ParamByName(QStringLiteral("MT_NET")).AsDecimal(Money());
                    q.ParamByName(QStringLiteral("DATE_NET")).AsDate(day);
                    q.ExecSQL();
                }))
                return;
            refreshOnToday();
        });
    List->setOpenCommand(mnModif);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnClose});

    RunAction([this] {
        m_canWrite = DM()->CanWrite(QStringLiteral("mnNet_R"), WC().CurrentUserId);
        // Today's row, created once (only by a user who may write).
        const QDate today = SessionToday();
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM NET_R WHERE DATE_NET=:DATE_NET"));
        q.ParamByName(QStringLiteral("DATE_NET")).AsDate(today);
        q.Open();
        const bool exists = q.FieldByIndex(0).AsInteger() > 0;
        q.Close();
        // The test on exists protects takings already entered: WriteNetTakings updates a row it
        // finds, so calling it regardless would put today's amount back to zero at each opening.
        if (!exists && m_canWrite) DM()->WriteStep([&] { WriteNetTakings(today, Money()); });
        refreshOnToday();
    });
}

TfrmListNetReel::~TfrmListNetReel() = default;

// DATE_NET is the list's key field, so a date serves as the key here. Today is passed even after
// another day was edited.
void TfrmListNetReel::refreshOnToday() { List->refresh(SessionToday()); }
