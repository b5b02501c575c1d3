/*
 * Shows the stock moves of MVT_STK, latest date first, in a TListFrame that carries the edit,
 * delete, filter and print commands. The constructor builds everything, then reads the write right
 * and loads the rows. Typing reaches SetSearchText by two ways: a key pressed on the grid goes
 * through eventFilter, which opens the search panel, and later keys come from the field itself.
 * Both end as one bound filter on DESIG. The delete command writes directly here, while editing is
 * left to TfrmMvtStk.
 */
#include "masterdata/UListMvtStk.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "masterdata/ArtServices.h"
#include "masterdata/UMvtStk.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

TfrmListMvtStk::TfrmListMvtStk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListMvtStk"));
    setWindowTitle(QStringLiteral("Listing des Mvts de stock"));
    resize(760, 480);
    auto* lay = new QVBoxLayout(this);
    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* s = new QHBoxLayout(pnlSearch);
    s->setContentsMargins(0, 0, 0, 0);
    s->addWidget(new QLabel(QStringLiteral("Rechercher ...."), pnlSearch));
    edSearch = new QLineEdit(pnlSearch);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setMaxLength(100);
    s->addWidget(edSearch, 1);
    pnlSearch->setVisible(false);
    lay->addWidget(pnlSearch);

    // ID_ART is qualified because both joined tables have it. The LEFT JOIN keeps a move in the
    // list when its article is not found in FART; its DESIG is then null.
    TListFrame::Config cfg;
    cfg.select = QStringLiteral(
        "SELECT ID_MVT, A.ID_ART, DATE_MVT, QTE, LIBELLE, DESIG FROM MVT_STK A "
        "LEFT JOIN FART B ON A.ID_ART=B.ID_ART");
    cfg.orderBy = QStringLiteral("DATE_MVT DESC");
    cfg.keyField = QStringLiteral("ID_MVT");
    cfg.columns = {{QStringLiteral("DATE_MVT"), QStringLiteral("Date")},
                   {QStringLiteral("DESIG"), QStringLiteral("Désignation")},
                   {QStringLiteral("QTE"), QStringLiteral("Quantité")},
                   {QStringLiteral("LIBELLE"), QStringLiteral("Motif")}};
    cfg.countSuffix = QStringLiteral(" Mvts");
    cfg.fitFields = {QStringLiteral("DESIG"), QStringLiteral("LIBELLE")};
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    // A quantity of -3 is written in red; zero and above return nullopt, so the row gets no colour
    // of its own.
    List->rowTextColor = [this](int row) -> std::optional<QColor> {
        if (ArtMoneyOf(List->value(row, QStringLiteral("QTE"))) < Money()) return QColor(Qt::red);
        return std::nullopt;
    };
    lay->addWidget(List, 1);
    // Without NeedsRow the command can also run with no current row: IdMvt and IdArt are then both
    // -1 when the dialog opens.
    mnModif = List->addCommand(QStringLiteral("Modif"), QStringLiteral("Modifier"), TListFrame::Writes, [this] {
        const QVariant key = List->currentKey();
        TfrmMvtStk dlg(this);
        dlg.IdArt = key.isValid() ? List->currentValue(QStringLiteral("ID_ART")).toLongLong() : -1;
        dlg.IdMvt = key.isValid() ? key.toLongLong() : -1;
        dlg.lDesig->setText(List->currentValue(QStringLiteral("DESIG")).toString());
        ShowModal(&dlg);
        // The dialog may leave another IdMvt than it was given. Opened on 12 and closed with 15,
        // the list goes to 15; with a negative id it falls back to the key read before the dialog.
        List->refresh(dlg.IdMvt >= 0 ? QVariant(dlg.IdMvt) : key);
    });
    mnDelete = List->addCommand(
        QStringLiteral("Delete"), QStringLiteral("Supprimer"), TListFrame::NeedsRow | TListFrame::Writes, [this] {
            if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce mouvement ?"), mtWarning, mbYesNo) !=
                mrYes)
                return;
            const qint64 id = List->currentKey().toLongLong();
            DM()->WriteStep([&] {
                fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM MVT_STK WHERE ID_MVT=:ID_MVT"));
                q.ParamByName(QStringLiteral("ID_MVT")).AsInteger(id);
                q.ExecSQL();
            });
            List->reload();
        });
    mnCancelFilter = List->addCommand(QStringLiteral("CancelFilter"), QStringLiteral("Annuler le filtre"), 0,
                                      [this] { SetSearchText(QString()); });
    List->printGrid = [this](TDBGrid* grid, const QString& title) { PrintGrid(grid, title, QString(), this); };
    mnPrint = List->addPrintCommand(QStringLiteral("Listing des Mouvements"));
    List->setOpenCommand(mnModif);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, [this] {
        SaveFormPosition(this);
        QDialog::reject();
    });
    List->finishButtonRow({btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    // textEdited is emitted for the user's typing and not for setText(), so the setText() inside
    // SetSearchText does not come back here.
    connect(edSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { RunAction([this, t] { SetSearchText(t); }); });
    auto* f3 = new QAction(this);
    f3->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(f3);
    connect(f3, &QAction::triggered, this, [this] {
        pnlSearch->setVisible(true);
        edSearch->setFocus();
    });
    // Installed once List exists, because eventFilter compares the watched object with
    // List->grid().
    List->grid()->installEventFilter(this);

    RestoreFormPosition(this);
    RunAction([this] {
        // The canWrite callback given to List reads m_canWrite at each call, so it answers false
        // until this line has run.
        m_canWrite = DM()->CanWrite(artrights::RegulStock, WC().CurrentUserId);
        List->refresh();
    });
}

TfrmListMvtStk::~TfrmListMvtStk() = default;

void TfrmListMvtStk::SetSearchText(const QString& text) {
    // setText() would send the cursor to the end of the field; skipping it when the text is
    // already there lets the user type in the middle of a word.
    if (edSearch->text() != text) edSearch->setText(text);
    if (text.isEmpty()) {
        List->clearFilter();
        return;
    }
    // The typed text is bound, never pasted into the statement.
    const QString p = TListFrame::likeEscaped(text) + QStringLiteral("%");
    // Typing "vis" binds "vis%" and "VIS%". The 210 characters leave room for the longest pattern:
    // 100 typed characters, at most doubled by the escapes, plus the percent sign.
    List->setFilter({{QStringLiteral("DESIG LIKE CAST(:S_TEXT AS VARCHAR(210) CHARACTER SET UTF8) ESCAPE '\\' OR "
                                     "DESIG LIKE CAST(:S_UPPER AS VARCHAR(210) CHARACTER SET UTF8) ESCAPE '\\'"),
                      {{QStringLiteral("S_TEXT"), p}, {QStringLiteral("S_UPPER"), p.toUpper()}}}},
                    text);
}

bool TfrmListMvtStk::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List->grid() && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        if (t.size() == 1 && t.at(0).isPrint() && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) {
            pnlSearch->setVisible(true);
            edSearch->setFocus();
            // The key was sent to the grid, not to the field, so its character is appended by
            // hand, and returning true keeps the grid from handling it as well. Arrows have no
            // text and do not get this far.
            RunAction([this, t] { SetSearchText(edSearch->text() + t); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape works in two steps: the first drops the filter and hides the panel, the next closes the
// window. The Fermer button calls QDialog::reject() directly and so closes at once, even during a
// search.
void TfrmListMvtStk::reject() {
    if (pnlSearch->isVisible()) {
        RunAction([this] { SetSearchText(QString()); });
        pnlSearch->setVisible(false);
        List->grid()->setFocus();
        return;
    }
    SaveFormPosition(this);
    QDialog::reject();
}
