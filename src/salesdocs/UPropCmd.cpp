/*
 * Describes the order proposal as a configuration and runs a window on it. The constructor hands
 * that configuration to DocumentEditor, then reshapes widgets the base has already built: a banner
 * goes in, the totals band and the last-price entry are hidden, a scan button and a print menu are
 * added. Printing runs from btnPrint to the menu, then to mnPrintBLClick, which passes IdFact to
 * the replaceable PreviewProposal. Scanning opens TfrmQte_Code_B on the grid's own query model and
 * rereads the lines when it ends. The afterShow and afterEditState hooks refresh the line count
 * and the print entries.
 */
#include "salesdocs/UPropCmd.h"
#include "salesdocs/DocExport.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/URptPropCmd_CB.h"
#include "printing/RunLayout.h"
#include "documents/DocKinds.h"
#include "sales/UQte_Code_B.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {
// Keeps a widget's enabling the same as another's.
class EnablingFollower : public QObject {
public:
    // The follower is the QObject parent, so this object goes away with the widget it drives. It
    // reacts to changes only; the caller sets the starting state.
    EnablingFollower(QWidget* source, QWidget* follower) : QObject(follower), m_follower(follower) {
        source->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // EnabledChange is delivered after the state has changed, so isEnabled() gives the new
        // value, including when the change comes from a disabled parent.
        if (e->type() == QEvent::EnabledChange) m_follower->setEnabled(static_cast<QWidget*>(o)->isEnabled());
        // Returning false lets the source widget handle its own event as usual.
        return false;
    }

private:
    QWidget* m_follower;
};
} // namespace

DocKindConfig OrderProposalConfig() {
    DocKindConfig c;
    c.kind = doc::KindOrderProposal;
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_PC");
    c.detailTable = QStringLiteral("FDET_PC");
    c.generator = QStringLiteral("GEN_ID_FENT_L");
    c.numberWidth = 5;
    c.rightsObject = QStringLiteral("mnFactPC");
    // Reads c.detailTable, so it has to stay after that assignment.
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.gridName = QStringLiteral("grdPC");
    c.oilTax = false;
    c.quantitiesOnly = true;
    c.pseudoLines.blank = PseudoLine{QString(), std::nullopt, QString()};
    // The pack column shows with the dossier's pack option only.
    c.defaultGrid = {{QStringLiteral("NUM"), QStringLiteral("N°")},
                     {QStringLiteral("LIB_ID_ART"), QStringLiteral("Ident")},
                     {QStringLiteral("LIB_DESIG"), QStringLiteral("Désignation")},
                     {QStringLiteral("PACK"), QStringLiteral("Pack")},
                     {QStringLiteral("LIB_QTE"), QStringLiteral("Quantité")}};
    // showLineCount writes to the same panel index and with the same word as literals of its own;
    // a change here has to be made there too.
    c.lineCountPanel = 3;
    c.lineCountWord = QStringLiteral(" Articles");
    c.partySeparator = QStringLiteral("\n"); // the address under the name
    c.numberLabel = QStringLiteral("No P.C : ");
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Proposition de commande");
    w.numberMissing = QStringLiteral("le N° du BL est manquant !");
    w.numberTaken = QStringLiteral("Ce N° du BL est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date du BL est invalide !");
    w.dateOutOfYear = QStringLiteral("La date du BL ne correspond pas à l'exercice en cours !");
    w.orderTitle = QStringLiteral("Incompatibilité entre le No du BL et sa Date !");
    w.orderCurrent = QStringLiteral("BL actuel No : ");
    w.orderCurrentDate = QStringLiteral(", Daté du : ");
    w.orderExisting = QStringLiteral("BL existant No : ");
    w.orderExistingDate = QStringLiteral(",  Daté du : ");
    w.partyMissing = QStringLiteral("Le code client est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer la proposition ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer ce BL ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de ce BL ?");
    w.findTitle = QStringLiteral("Chercher une proposition de commande ...");
    w.notFound = QStringLiteral("N° de Proposition introuvable !");
    w.docWord = QStringLiteral("P.C");
    return c;
}

TfrmPropCmd::TfrmPropCmd(QWidget* parent) : DocumentEditor(OrderProposalConfig(), parent) {
    setObjectName(QStringLiteral("frmPropCmd"));
    setWindowTitle(m_cfg.words.caption);
    lBanner = new QLabel(QStringLiteral("PROPOSITION DE COMMANDE"), this);
    lBanner->setObjectName(QStringLiteral("lBanner"));
    QFont f = lBanner->font();
    f.setBold(true);
    f.setPointSize(14);
    lBanner->setFont(f);
    // Index 1 puts the banner under the first item of the base's layout.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout())) root->insertWidget(1, lBanner);
    // No totals strip.
    if (QWidget* band = findChild<QWidget*>(QStringLiteral("pnlTotals"))) band->setVisible(false);
    btnNew->setToolTip(QStringLiteral("Nouvelle proposition de commande"));
    btnDelFact->setToolTip(QStringLiteral("Supprimer la proposition"));
    btnFind->setToolTip(QStringLiteral("Chercher un B.L"));
    btnNext->setToolTip(QStringLiteral("Proposition suivante"));
    btnPrior->setToolTip(QStringLiteral("Proposition précédente"));
    mnFind->setText(QStringLiteral("Chercher une proposition"));

    // The barcode entry, beside the add button.
    btnAddLine_CB = new QPushButton(QStringLiteral("CB"), pnlDetail);
    btnAddLine_CB->setObjectName(QStringLiteral("btnAddLine_CB"));
    btnAddLine_CB->setToolTip(QStringLiteral("insérer une nouvelle ligne facture par code barre "));
    btnAddLine_CB->setFocusPolicy(Qt::NoFocus);
    // Placed just after btnAddLine. Were that button not directly in this layout, indexOf would
    // give -1 and the scan button would go in at 0, the front.
    if (auto* row = qobject_cast<QBoxLayout*>(pnlDetail->layout()))
        row->insertWidget(row->indexOf(btnAddLine) + 1, btnAddLine_CB);
    // The follower hears later changes only, so the present state is copied first.
    btnAddLine_CB->setEnabled(btnAddLine->isEnabled());
    new EnablingFollower(btnAddLine, btnAddLine_CB);
    connect(btnAddLine_CB, &QPushButton::clicked, this, [this] { RunAction([this] { btnAddLine_CBClick(); }); });

    // Prices have no column here: no price for the last prices to give a line.
    mnLastPrice->setVisible(false);

    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    mnPrintBL = PrintMenu->addAction(QStringLiteral("Proposition de commande"));
    mnPrintBL->setObjectName(QStringLiteral("mnPrintBL"));
    PrintMenu->addSeparator();
    // The proposal as a spreadsheet.
    mnPrintExcel = PrintMenu->addAction(QStringLiteral("vers Excel"));
    mnPrintExcel->setObjectName(QStringLiteral("mnPrintExcel"));
    AttachDocExport(*this, {mnPrintExcel});
    connect(mnPrintBL, &QAction::triggered, this, [this] { RunAction([this] { mnPrintBLClick(); }); });
    // popup() expects screen coordinates: the point (0, height) of the button is its lower left
    // corner, so the menu drops down under it.
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PrintMenu->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });

    // The report object lives on the stack of this call and is destroyed on return, so nothing may
    // keep a pointer to it afterwards.
    PreviewProposal = [this](qint64 id) {
        TfrmRptPropCmd_CB rpt;
        rpt.IdFact = id;
        RunLayout(rpt, this);
    };
    noDefaultButtons();
}

void TfrmPropCmd::btnAddLine_CBClick() {
    if (!MayWrite) DenyWrite();
    // IdFact and the customer are read below this test, so the dialog gets them as they stand once
    // the header has passed it.
    if (!headerSavedForLines() || !hasDocument()) return;
    UQueryModel* lines = Grid->queryModel();
    TfrmQte_Code_B dlg(this);
    dlg.Mode = QStringLiteral("I");
    dlg.DocKind = m_cfg.kind;
    dlg.DetailQuery = lines;
    dlg.DetailTable = m_cfg.detailTable;
    dlg.RightObject = m_cfg.rightsObject;
    dlg.IdFact = IdFact;
    // An empty or non-numeric ID_CLIENT becomes 0 here.
    dlg.IdParty = headerValue(QStringLiteral("ID_CLIENT")).toLongLong();
    dlg.PartyName = lClient->text();
    dlg.MPIndex = 0;
    dlg.Avoir = 1;
    dlg.PartyBalance = Money(0);
    // The row count is asked of an open query only; a closed one counts as 0 lines.
    dlg.LineCount = lines->isOpen() ? lines->rowCount() : 0;
    // Whether the scans went well or one failed, the lines are read again.
    struct Reload {
        TfrmPropCmd* w;
        // A destructor runs however ShowModal is left, by return or by exception. The reload comes
        // first because showLineCount prints LineCount. This object is declared after dlg, so it
        // is destroyed before it and the dialog still exists during the reload.
        ~Reload() {
            w->ReloadLines();
            w->showLineCount();
        }
    } reload{this};
    ShowModal(&dlg);
}

void TfrmPropCmd::mnPrintBLClick() {
    if (!hasDocument()) return;
    // Calling an empty std::function throws, hence the test before the call.
    if (PreviewProposal) PreviewProposal(IdFact);
}

// Shows for instance "12 Articles"; a window without that status panel is left as it is.
void TfrmPropCmd::showLineCount() {
    if (StatusPanels[3]) StatusPanels[3]->setText(QString::number(LineCount) + QStringLiteral(" Articles"));
}

// Fills the panel on opening, before a scan has had a reason to refresh it.
void TfrmPropCmd::afterShow() { showLineCount(); }

// Both entries are recomputed from the two conditions at each call, so no earlier state lingers.
// mnPrintExcel is not set here, but its menu opens from btnPrint, which is.
void TfrmPropCmd::afterEditState() {
    const bool on = hasDocument() && EditState == QLatin1String("B");
    btnPrint->setEnabled(on);
    mnPrintBL->setEnabled(on);
}
