/*
 * Turns the shared DocumentEditor into the customer order editor. CustomerOrderConfig supplies the
 * tables, numbering, rights name and wording, and the constructor then adapts the inherited
 * labels, buttons and menus. Printing from the button's menu or the context menu goes through
 * PrintOrderForm to the PreviewForm function. Subtotals, labels and blank lines are inserted at
 * the place insertionPlace gives, after which the grid is reloaded and moved to the new line.
 * Insertions need the write right, a saved order and EditState "B".
 */
#include "salesdocs/UBC_Client.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "fb/Query.h"
#include "printing/URptBC_Client.h"
#include "printing/RunLayout.h"
#include "documents/LineStore.h"
#include "sales/UInsertLib.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "ui/UMsgBox.h"
#include "salesdocs/DocExport.h"

// Returned by value and passed to the DocumentEditor constructor, so it has to be complete before
// the window exists and cannot depend on any widget.
DocKindConfig CustomerOrderConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("T");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_C_CLT");
    c.detailTable = QStringLiteral("FDET_C_CLT");
    c.generator = QStringLiteral("GEN_ID_FENT_L");
    c.numberWidth = 5;
    c.rightsObject = QStringLiteral("mnBC_C");
    // The line discount comes off each line as the grid shows it; the header
    // stores the net HT and MTREMISE stays 0.
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.gridName = QStringLiteral("grdBC_Client");
    c.articlesFollowMainMenu = false; // the article list whatever the main menu shows
    c.oilTax = false;
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Bon de Commande Client");
    w.numberMissing = QStringLiteral("le N° du BL est manquant !");
    w.numberTaken = QStringLiteral("Ce N° du BL est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date du BL est invalide !");
    w.dateOutOfYear = QStringLiteral("La date du BL ne correspond pas à l'exercice en cours !");
    w.orderTitle = QStringLiteral("Incompatibilité entre le No du BC et sa Date !");
    w.orderCurrent = QStringLiteral("BC actuel No : ");
    w.orderCurrentDate = QStringLiteral(", Daté du : ");
    w.orderExisting = QStringLiteral("BC existant No : ");
    w.orderExistingDate = QStringLiteral(",  Daté du : ");
    w.partyMissing = QStringLiteral("Le code client est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer le B.C Client ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer ce BL ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de ce BL ?");
    w.findTitle = QStringLiteral("Chercher un BL ...");
    w.notFound = QStringLiteral("N° de B.L introuvable !");
    w.docWord = QStringLiteral("B.C");
    return c;
}

TfrmBC_Client::TfrmBC_Client(QWidget* parent) : DocumentEditor(CustomerOrderConfig(), parent) {
    setObjectName(QStringLiteral("frmBC_Client"));
    // The caption carries no company name.
    setWindowTitle(m_cfg.words.caption);
    lBanner = new QLabel(QStringLiteral("BON  DE  COMMANDE CLIENT"), this);
    lBanner->setObjectName(QStringLiteral("lBanner"));
    QFont f = lBanner->font();
    f.setBold(true);
    f.setPointSize(14);
    lBanner->setFont(f);
    // Index 1 puts the banner just below the first item of the window's layout. With a layout of
    // another type the cast gives null and the insertion is skipped.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout())) root->insertWidget(1, lBanner);
    // The number's label names the kind as the order's messages do.
    for (QLabel* l : pnlFact->findChildren<QLabel*>())
        if (l->text() == QLatin1String("No Fact.: ")) l->setText(QStringLiteral("No B.C : "));
    btnNew->setToolTip(QStringLiteral("Nouveau B.C Client"));
    btnDelFact->setToolTip(QStringLiteral("Supprimer le B.C Client"));
    btnFind->setToolTip(QStringLiteral("Chercher un B.C Client"));
    btnNext->setToolTip(QStringLiteral("B.L suivant"));
    btnPrior->setToolTip(QStringLiteral("B.L précédent"));
    // Acts on the container of the total, so everything placed in it appears along with the label.
    lblTotAPayer->parentWidget()->setVisible(true);

    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    mnPrintBC_Client = PrintMenu->addAction(QStringLiteral("Bon de Commande"));
    mnPrintBC_Client->setObjectName(QStringLiteral("mnPrintBC_Client"));
    mnPrintBC_Client_Empty = PrintMenu->addAction(QStringLiteral("Bon de Commande vide"));
    mnPrintBC_Client_Empty->setObjectName(QStringLiteral("mnPrintBC_Client_Empty"));
    PrintMenu->addSeparator();
    mnPrintExcel = PrintMenu->addAction(QStringLiteral("vers Excel"));
    mnPrintExcel->setObjectName(QStringLiteral("mnPrintExcel"));
    // The context menu holds the export directly.
    QAction* mnPrintExcel1 = PopupMenu1->addAction(QStringLiteral("Vers MS Excel"));
    mnPrintExcel1->setObjectName(QStringLiteral("mnPrintExcel1"));
    // Both export entries are attached in one call, so the button's menu and the context menu run
    // the same export.
    AttachDocExport(*this, {mnPrintExcel, mnPrintExcel1});
    connect(mnPrintBC_Client, &QAction::triggered, this, [this] { RunAction([this] { PrintOrderForm(1); }); });
    connect(mnPrintBC_Client_Empty, &QAction::triggered, this, [this] { RunAction([this] { PrintOrderForm(0); }); });
    // The point (0, height) is the button's lower left corner, so the menu opens right below it.
    // popup returns at once, and the chosen action's own connection does the printing.
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PrintMenu->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });
    // The insertions of pseudo-lines.
    PopupMenu1->removeAction(mnExtras->menuAction());
    // Taken out just above and put back here, which places the submenu directly before
    // mnConfigGrid.
    PopupMenu1->insertMenu(mnConfigGrid, mnExtras);
    keepExtras({mnInsS_Tot, mnInsLabel, mnInsBlankLine});
    // Each entry passes its own current text back, so only the command behind it changes: it now
    // runs this window's insertion.
    rebindCommand(mnInsS_Tot, mnInsS_Tot->text(), [this] { mnInsS_TotClick(); });
    rebindCommand(mnInsLabel, mnInsLabel->text(), [this] { mnInsLabelClick(); });
    rebindCommand(mnInsBlankLine, mnInsBlankLine->text(), [this] { mnInsBlankLineClick(); });
    // The context menu's print entry.
    PopupMenu1->insertSeparator(mnClose);
    QAction* ctxPrint = new QAction(QStringLiteral("Bon de Commande"), PopupMenu1);
    ctxPrint->setObjectName(QStringLiteral("mnPrint"));
    PopupMenu1->insertAction(mnClose, ctxPrint);
    connect(ctxPrint, &QAction::triggered, this, [this] { RunAction([this] { PrintOrderForm(1); }); });

    // Kept in a function object, so the preview can be replaced without touching PrintOrderForm.
    // The report is a local and lives until RunLayout returns.
    PreviewForm = [this](qint64 id, int filled) {
        TfrmRptBC_Client rpt;
        rpt.IdFact = id;
        rpt.Filled = filled;
        RunLayout(rpt, this);
    };
    noDefaultButtons();
}

// filled is 1 for the order with its content and 0 for the "vide" entry. Nothing happens without a
// document or when PreviewForm is empty.
void TfrmBC_Client::PrintOrderForm(int filled) {
    if (!hasDocument()) return;
    if (PreviewForm) PreviewForm(IdFact, filled);
}

// Set at creation only; later saves add nothing here, so this hook does not write MTREMISE again.
void TfrmBC_Client::extraHeaderValues(QVariantMap& values, bool creating) {
    // The order's discount stays 0 from its creation on.
    if (creating) values[QStringLiteral("MTREMISE")] = QVariant::fromValue(Money(0));
}

void TfrmBC_Client::afterShow() {
    // Reset before the document test, so it is 0 even when the window shows no order.
    ClientCategory = 0; // the order keeps no customer category
    // The customer label: the address under the name.
    if (!hasDocument()) return;
    fb::Query q(dm().NARDEX, QStringLiteral("SELECT NOM, ADR FROM FCL WHERE ID_CLIENT=:ID"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(headerValue(QStringLiteral("ID_CLIENT")).toLongLong());
    q.Open();
    // With no matching customer row the label keeps the text it already had.
    if (!q.Eof())
        lClient->setText(PartyLabel(q.FieldByName(QStringLiteral("NOM")).AsString(),
                                    q.FieldByName(QStringLiteral("ADR")).AsString(), QStringLiteral("\n")));
}

// Printing is offered on an existing document in state "B", the same state the insertions demand,
// so an order being edited cannot be printed from these entries.
void TfrmBC_Client::afterEditState() {
    const bool on = hasDocument() && EditState == QLatin1String("B");
    btnPrint->setEnabled(on);
    mnPrintBC_Client->setEnabled(on);
    mnPrintBC_Client_Empty->setEnabled(on);
}

// The number of the current line, or one past the last when no line is current: with 7 lines and
// no current one, the result is 8.
int TfrmBC_Client::insertionPlace() {
    const int current = CurrentLineNum();
    return current > 0 ? current : doc::LastLineNumber(dm(), m_cfg.detailTable, IdFact) + 1;
}

void TfrmBC_Client::insertPseudoLine(const QString& ctl, const QString& desig) {
    // Every write asks the window's right, whatever the entry point.
    if (!MayWrite) DenyWrite();
    if (!hasDocument() || IdFact <= 0 || EditState != QLatin1String("B")) return;
    // Taken before the write and reused after the reload, since reloading may lose the current
    // line that the number came from.
    const int at = insertionPlace();
    const bool ok = dm().WriteStep([&] {
        doc::InsertPseudoLine(dm(), m_cfg.detailTable, IdFact, at, {desig, ctl, std::nullopt});
    });
    // Runs whether or not the write succeeded, so the grid shows what is stored; the move to the
    // new line is made only on success.
    ReloadLines();
    if (ok) LocateLine(at);
}

// The leading spaces are part of the stored designation and indent the word on the line.
void TfrmBC_Client::mnInsS_TotClick() { insertPseudoLine(QStringLiteral("5"), QStringLiteral("            S/TOTAL")); }

void TfrmBC_Client::mnInsBlankLineClick() { insertPseudoLine(QString(), QString()); }

// Checks the same conditions as insertPseudoLine, but leaves the writing to the dialog, which gets
// the table, order, line number and rights name it needs. The lines are reloaded however the
// dialog ends.
void TfrmBC_Client::mnInsLabelClick() {
    if (!MayWrite) DenyWrite();
    if (!hasDocument() || IdFact <= 0 || EditState != QLatin1String("B")) return;
    const int at = insertionPlace();
    TfrmInsertLib dlg(this);
    dlg.Mode = QStringLiteral("I");
    dlg.IdFact = IdFact;
    dlg.Num = at;
    dlg.IdArt = -1;
    dlg.DetailTable = m_cfg.detailTable;
    dlg.RightObject = m_cfg.rightsObject;
    dlg.DetailQuery = Grid->queryModel();
    ShowModal(&dlg);
    ReloadLines();
    LocateLine(at);
}
