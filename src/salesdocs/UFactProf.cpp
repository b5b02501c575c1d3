/*
 * Supplies the pro-forma document's settings and its editor window on top of the shared
 * discounted-document editor. The constructor adds two header fields, the confirm button, the
 * print entries and the menu commands, and the base class then calls the overrides here to load,
 * clear, save and enable them. Confirming hands the stored pro-forma to ConfirmProforma and can
 * open the resulting invoice. A click on a column title goes through a fixed table of sort
 * expressions, renumbers the stored lines and reloads the grid. IdFact ties these commands
 * together: sorting and printing do nothing while it is zero or negative.
 */
#include "salesdocs/UFactProf.h"

#include "sales/DocExchange.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/URptFactProf.h"
#include "printing/RunLayout.h"
#include "documents/DocOpeners.h"
#include "salesdocs/ProformaConfirm.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"
#include "salesdocs/DocExport.h"

// The constructor hands this to the base class, which keeps it as m_cfg. No payment row prefix is
// set, unlike for the customer credit note, and the sign is 1 where the credit note has -1. The
// words are the texts of the dialogs, so the document's gender and name are settled here.
DocKindConfig ProformaConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("P");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_P");
    c.detailTable = QStringLiteral("FDET_P");
    c.generator = QStringLiteral("GEN_ID_FENT_P");
    c.numberWidth = 5;
    c.rightsObject = QStringLiteral("mnListProf");
    // Takes c.detailTable as its argument, so it must stay below the line that sets it.
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.checkNumberOrder = true;
    c.gridName = QStringLiteral("grdProf");
    c.articlesFollowMainMenu = false; // the article list whatever the main menu shows
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Facture Proforma");
    w.numberMissing = QStringLiteral("le N° de la proforma est manquant !");
    w.numberTaken = QStringLiteral("Ce N° de la proforma est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date de la proforma est invalide !");
    w.dateOutOfYear = QStringLiteral("La date de la proforma ne correspond pas à l'exercice en cours !");
    w.orderTitle = QStringLiteral("Incompatibilité entre le No de la proforma et sa Date !");
    w.orderCurrent = QStringLiteral("Proforma actuelle No : ");
    w.orderCurrentDate = QStringLiteral(", Datée du : ");
    w.orderExisting = QStringLiteral("Proforma existante No : ");
    w.orderExistingDate = QStringLiteral(",  Datée du : ");
    w.partyMissing = QStringLiteral("Le code client est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer la Proforma ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cette Proforma ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de cette Proforma ?");
    w.findTitle = QStringLiteral("Chercher une proforma ...");
    w.notFound = QStringLiteral("N° de proforma introuvable !");
    w.docWord = QStringLiteral("proforma");
    return c;
}

namespace {
// One entry serves two purposes: name becomes the action's objectName and is also the key
// RunPrintItem compares, so renaming an entry means changing both places. An entry whose name has
// no branch there would show in the menu and print nothing.
struct PrintItem {
    const char* name;
    const char* caption;
    bool quorel; // shown only with the maker-branded layouts
    bool hidden; // never shown
};
// The print entries, in the drop-down's order.
const PrintItem kPrintItems[] = {
    {"mnProfQuorel", "Facture Proforma - Quorel", true, false},
    {"mnProfTTCQuorel", "Facture Proforma TTC - Quorel", true, false},
    {"mnProf", "Facture Proforma", false, false},
    {"mnProfRef", "Facture Proforma avec Références", false, false},
    {"mnProfHT", "Facture Proforma en HT", false, false},
    {"mnDevis", "Devis Quantitatif et Estimatif", false, false},
    {"mnBordereau", "Bordereau des Prix Unitaires", false, false},
    {"mnProfTTC", "Facture Proforma en TTC", false, true},
};

// The grid's calculated columns sort by the data they show.
QString sortKeyOf(const QString& field) {
    // The result is joined into the ORDER BY as text, because a statement parameter cannot stand
    // for a column or an expression. A calculated column and its raw one share a key: LIB_QTE and
    // QTE both give A.QTE, so clicking one after the other counts as a second click on the same
    // column. LIB_TOTAL sorts by price times quantity alone: 3 pieces at 100 rank as 300 whatever
    // their REMISE or TVA.
    static const QHash<QString, QString> keys{
        {QStringLiteral("LIB_QTE"), QStringLiteral("A.QTE")},
        {QStringLiteral("LIB_PU"), QStringLiteral("A.P_UNIT")},
        {QStringLiteral("LIB_TVA"), QStringLiteral("A.TVA")},
        {QStringLiteral("LIB_REMISE"), QStringLiteral("A.REMISE")},
        {QStringLiteral("LIB_TX_HUILE"), QStringLiteral("A.TX_HUILE")},
        {QStringLiteral("LIB_TOTAL"), QStringLiteral("A.P_UNIT * A.QTE")},
        {QStringLiteral("LIB_DESIG"), QStringLiteral("B.DESIG")},
        {QStringLiteral("LIB_ID_ART"), QStringLiteral("A.ID_ART")},
        {QStringLiteral("PACK"), QStringLiteral("B.COND")},
        {QStringLiteral("NUM"), QStringLiteral("A.NUM")},
        {QStringLiteral("QTE"), QStringLiteral("A.QTE")},
        {QStringLiteral("P_UNIT"), QStringLiteral("A.P_UNIT")},
        {QStringLiteral("TVA"), QStringLiteral("A.TVA")},
        {QStringLiteral("REMISE"), QStringLiteral("A.REMISE")},
        {QStringLiteral("TX_HUILE"), QStringLiteral("A.TX_HUILE")},
        {QStringLiteral("ID_ART"), QStringLiteral("A.ID_ART")},
        {QStringLiteral("DESIG_DET"), QStringLiteral("A.DESIG")},
        {QStringLiteral("DESIG_ART"), QStringLiteral("B.DESIG")},
    };
    // Any other column: the article's designation. Only these fixed keys ever
    // reach the statement.
    return keys.value(field, QStringLiteral("B.DESIG"));
}
} // namespace

// Relies on the base constructor having made pnlExtra, pnlDetail, PopupMenu1, Grid and the shared
// buttons, since it only adds to them or connects to them. Print visibility and the customer
// entries are decided once, here, so an option changed later shows in the next editor opened.
TFrmFactProf::TFrmFactProf(QWidget* parent) : DiscountedDocEditor(ProformaConfig(), parent) {
    setObjectName(QStringLiteral("FrmFactProf"));
    setWindowTitle(m_cfg.words.caption);
    // The returned grid is extended at rows 2 and 3, each with a label in column 0 and a field
    // across columns 1 to 5. A row added to the shared header would have to push these down.
    QGridLayout* g = buildDiscountHeader();
    g->addWidget(new QLabel(QStringLiteral("Mod. Pmnt : "), pnlExtra), 2, 0);
    edModPmt = new QLineEdit(pnlExtra);
    edModPmt->setObjectName(QStringLiteral("edModPmt"));
    edModPmt->setMaxLength(100);
    g->addWidget(edModPmt, 2, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Validité : "), pnlExtra), 3, 0);
    edValOffre = new QLineEdit(pnlExtra);
    edValOffre->setObjectName(QStringLiteral("edValOffre"));
    edValOffre->setMaxLength(100);
    g->addWidget(edValOffre, 3, 1, 1, 5);

    // The cast gives null if the panel has another kind of layout; the button and label then exist
    // without being placed in it.
    auto* bar = qobject_cast<QHBoxLayout*>(pnlDetail->layout());
    lProf = new QLabel(QStringLiteral("P R O F O R M A"), pnlDetail);
    lProf->setObjectName(QStringLiteral("lProf"));
    QFont f = lProf->font();
    f.setPointSize(16);
    f.setBold(true);
    lProf->setFont(f);
    lProf->setStyleSheet(QStringLiteral("color: grey"));
    btnConfirm = new QPushButton(QStringLiteral("Confirmer"), pnlDetail);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnConfirm->setToolTip(QStringLiteral("Confirmer cette proforma"));
    // Stays disabled until afterEditState finds that the document can be edited.
    btnConfirm->setEnabled(false);
    if (bar) {
        // Inserting at count() - 1 keeps the bar's last item last. With 4 items the button goes in
        // at index 3; the bar then counts 5, so the label goes in at index 4, between the button
        // and the old last item.
        bar->insertWidget(bar->count() - 1, btnConfirm);
        bar->insertWidget(bar->count() - 1, lProf);
    }
    connect(btnConfirm, &QPushButton::clicked, this, [this] { RunAction([this] { btnConfirmClick(); }); });

    // Prints: the drop-down under "&Imprimer" and the same entries in the menu.
    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PopMnPrint"));
    QMenu* sub = PopupMenu1->addMenu(QStringLiteral("&Imprimer"));
    sub->setObjectName(QStringLiteral("mnPrintMenu"));
    for (const PrintItem& p : kPrintItems) {
        // Every entry gets two separate actions, one for each menu, under the same objectName.
        // Both end in RunPrintItem with that name.
        for (QMenu* m : {PrintMenu, sub}) {
            QAction* a = m->addAction(QString::fromUtf8(p.caption));
            a->setObjectName(QLatin1String(p.name));
            // The hidden flag wins over the layout option. With OptQuorelLayouts off, the two
            // Quorel entries are still created but not shown.
            a->setVisible(!p.hidden && (!p.quorel || WC().OptQuorelLayouts));
            const QString name = QLatin1String(p.name);
            connect(a, &QAction::triggered, this, [this, name] { RunAction([this, name] { RunPrintItem(name); }); });
        }
    }
    for (QMenu* m : {PrintMenu, sub}) {
        QAction* excel = m->addAction(m == PrintMenu ? QStringLiteral("vers Excel") : QStringLiteral("Vers MS Excel"));
        excel->setObjectName(m == PrintMenu ? QStringLiteral("mnPrintExcel") : QStringLiteral("mnPrintExcel1"));
        AttachDocExport(*this, {excel});
    }
    // Opens the drop-down at the button's lower left corner, converted to screen coordinates as
    // popup() expects.
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PrintMenu->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });

    // The menu's own entries run the same commands as their buttons.
    PopupMenu1->addSeparator();
    mnConfirm = PopupMenu1->addAction(QStringLiteral("Confirmer la proforma"));
    mnConfirm->setObjectName(QStringLiteral("mnConfirm"));
    connect(mnConfirm, &QAction::triggered, this, [this] { RunAction([this] { btnConfirmClick(); }); });
    QAction* add = PopupMenu1->addAction(QStringLiteral("Ajouter un article"));
    add->setObjectName(QStringLiteral("mnAddLine"));
    // Goes through the button instead of calling the command: QPushButton::click does nothing on a
    // disabled button, so the entry obeys the button's state without being enabled or disabled
    // itself.
    connect(add, &QAction::triggered, btnAddLine, &QPushButton::click);
    // Exchange files, and the customer's payments and statement as the invoice offers them.
    auto entry = [this](const char* name, const QString& caption) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnExporte = entry("mnExporte", QStringLiteral("Exporter la proforma"));
    mnImporte = entry("mnImporte", QStringLiteral("Importer des proformas"));
    QAction* payments = entry("mnVersement", QStringLiteral("Versement Client"));
    QAction* statement = entry("mnSituation", QStringLiteral("Situation Client"));
    // The document's customer, or -1 while none is typed.
    auto customer = [this]() -> qint64 {
        const QString code = edCdClient->text().trimmed();
        return IsNumber(code) ? code.toLongLong() : -1;
    };
    // The customer lambda is captured by value because the local one is gone once the constructor
    // ends. It reads the code field at the moment of the click, so a code typed but not yet saved
    // is the one used; with no number in the field nothing opens.
    connect(payments, &QAction::triggered, this, [this, customer] {
        RunAction([this, customer] {
            if (const qint64 id = customer(); id >= 0)
                OpenPartyWindow(QStringLiteral("FVCR"), this, id, DM()->PartyName(false, id));
        });
    });
    connect(statement, &QAction::triggered, this, [this, customer] {
        RunAction([this, customer] {
            if (const qint64 id = customer(); id >= 0)
                OpenPartyWindow(kCustomerStatement, this, id, DM()->PartyName(false, id));
        });
    });
    // Without an opener for its window the entry could do nothing, so it is hidden.
    payments->setVisible(HasPartyOpener(QStringLiteral("FVCR")));
    statement->setVisible(HasPartyOpener(kCustomerStatement));
    AttachDocExchange(*this, QStringLiteral("P"), mnExporte, mnImporte);

    // A click on a column title sorts the lines and numbers them again.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The signal gives the logical section, so the field name stays right even if columns have
        // been moved on screen.
        const QString field = Grid->queryModel()->fieldName(section);
        RunAction([this, field] { SortLinesBy(field); });
    });
    noDefaultButtons();
}

// These names must match the keys written by extraHeaderValues and read by loadExtraHeader. A new
// header field needs an entry in all three, and a reset in clearExtraHeader.
QStringList TFrmFactProf::extraHeaderColumns() const {
    return DiscountedDocEditor::extraHeaderColumns()
        << QStringLiteral("MOD_PMT") << QStringLiteral("VAL_OFFRE") << QStringLiteral("TYPE_REM");
}

bool TFrmFactProf::discountAsAmount() const { return ownDiscountAsAmount(); }

// A key absent from the row, or a NULL value, becomes an empty string, so nothing of the previous
// document stays in the fields.
void TFrmFactProf::loadExtraHeader(const QVariantMap& row) {
    DiscountedDocEditor::loadExtraHeader(row);
    edModPmt->setText(row.value(QStringLiteral("MOD_PMT")).toString().trimmed());
    edValOffre->setText(row.value(QStringLiteral("VAL_OFFRE")).toString().trimmed());
}

void TFrmFactProf::clearExtraHeader() {
    DiscountedDocEditor::clearExtraHeader();
    edModPmt->clear();
    edValOffre->clear();
}

// The base class fills its values first; the keys set afterwards would replace any of the same
// name. TYPE_REM stores the discount kind beside the document, so it is saved with every header.
void TFrmFactProf::extraHeaderValues(QVariantMap& v, bool creating) {
    DiscountedDocEditor::extraHeaderValues(v, creating);
    v[QStringLiteral("MOD_PMT")] = edModPmt->text().trimmed();
    v[QStringLiteral("VAL_OFFRE")] = edValOffre->text().trimmed();
    v[QStringLiteral("TYPE_REM")] = ownDiscountKind();
}

// Copies the state of btnEdit, which must therefore be up to date before this hook runs. Button
// and menu entry change together so that neither offers a confirmation the other refuses.
void TFrmFactProf::afterEditState() {
    const bool on = btnEdit->isEnabled();
    btnConfirm->setEnabled(on);
    mnConfirm->setEnabled(on);
    btnPrint->setEnabled(on);
}

// Fitting waits for this point because it measures against the label's width, which the layout
// settles when the window is shown.
void TFrmFactProf::afterShow() { FitClientLabel(); }

// Tries at most seven sizes, 14 down to 8, and keeps the first whose wrapped text is no higher
// than 48 pixels. Text 60 high at 14 points and 46 at 13 stays at 13. The 10000 only gives the
// measurement room to grow downwards, and the minimum width of 100 keeps a very narrow label from
// wrapping at nearly every word.
void TFrmFactProf::FitClientLabel() {
    QFont f = lClient->font();
    int size = 14;
    const int width = std::max(lClient->width(), 100);
    const QString text = lClient->text();
    for (;; --size) {
        f.setPointSize(size);
        const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
        if (r.height() <= 48 || size <= 8) break;
    }
    lClient->setFont(f);
    // Measured again at the chosen size because the loop can also end at 8 points with the text
    // still too high. Top alignment then keeps the first lines, with the name, in view and lets
    // the end be cut off.
    const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
    lClient->setAlignment(Qt::AlignLeft | (r.height() > 48 ? Qt::AlignTop : Qt::AlignVCenter));
}

// Each early exit returns 0, so a caller can tell that no invoice was made. The state is tested
// here as well as through the button's enabling because the method is public and can be called
// directly.
qint64 TFrmFactProf::btnConfirmClick() {
    if (!hasDocument() || EditState != QLatin1String("B")) return 0;
    if (edCdClient->text().trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Le code client est manquant !"));
        btnFindClient->setFocus();
        return 0;
    }
    // Runs before the question, so its effect remains even when the user answers no.
    clearUnusedReferences();
    if (MsgBox(QStringLiteral("Confirmer la facture proforma ?"), mtConfirmation, mbYesNo) != mrYes) return 0;
    const auto made = ConfirmProforma(*DM(), IdFact, SessionToday());
    if (!made) return 0;
    // The invoice exists by now: answering no skips the display, and the id is returned either
    // way.
    if (MsgBox(QStringLiteral("Voulez-vous afficher la nouvelle facture ?"), mtConfirmation, mbYesNo) == mrYes)
        OpenDocumentOf(QStringLiteral("FENT"), this, made->id);
    return made->id;
}

// The order is stored, not just displayed: NUM is rewritten in the table, so the lines keep it
// when the document is opened again.
void TFrmFactProf::SortLinesBy(const QString& field) {
    if (IdFact <= 0) return;
    QString key = sortKeyOf(field);
    // m_sortKey keeps the suffix, which makes the clicks alternate: A.QTE, then A.QTE DESCENDING,
    // then A.QTE again, because the plain key no longer equals the stored one.
    if (key == m_sortKey) key += QStringLiteral(" DESCENDING");
    m_sortKey = key;
    const int current = CurrentLineNum();
    // The article is remembered because the line's number is about to change. With no current line
    // the value is -1.
    const qint64 art = current >= 0 ? Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong() : -1;
    fb::Query ordered(DM()->NARDEX,
                      QStringLiteral("SELECT A.NUM FROM FDET_P A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
                                     "WHERE A.ID_FACT=:ID_FACT ORDER BY ") +
                          key + QStringLiteral(", A.NUM"));
    ordered.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    DM()->RenumberLines(ordered, QStringLiteral("FDET_P"), IdFact);
    ReloadLines();
    // Back on the article that was current.
    UQueryModel* m = Grid->queryModel();
    // If the article stands on several lines, the first of them in the new order becomes current.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->fieldValue(r, QStringLiteral("ID_ART")).toLongLong() == art) {
            Grid->setCurrentRowIndex(r);
            break;
        }
}

// An unknown name falls through all the branches and does nothing. Each layout is a local object
// destroyed at the end of its branch, so RunLayout must be done with it when it returns.
void TFrmFactProf::RunPrintItem(const QString& name) {
    if (!hasDocument() || IdFact <= 0) return;
    // Starts the run, so whatever a branch changes on its layout has to be set before calling
    // this.
    auto preview = [this](TDocNoteLayout& rpt, const QString& cls) {
        LastLayout = cls;
        rpt.IdFact = IdFact;
        RunLayout(rpt, this);
    };
    if (name == QLatin1String("mnProf")) {
        TfrmRptFactProf r;
        preview(r, QStringLiteral("TfrmRptFactProf"));
    } else if (name == QLatin1String("mnDevis")) {
        // Same layout class as the plain pro-forma with another title, so LastLayout cannot tell
        // the two entries apart.
        TfrmRptFactProf r;
        r.lProforma->text = QStringLiteral("DEVIS QUANTITATIF ET ESTIMATIF");
        r.lProforma->font.setPointSizeF(14);
        preview(r, QStringLiteral("TfrmRptFactProf"));
    } else if (name == QLatin1String("mnProfRef")) {
        TfrmRptFactProf_Ref r;
        preview(r, QStringLiteral("TfrmRptFactProf_Ref"));
    } else if (name == QLatin1String("mnProfQuorel") || name == QLatin1String("mnProfHT")) {
        TfrmRptFactProf_Quorel r;
        // One layout serves both entries; only mnProfHT turns the flag on.
        r.PrintHT = name == QLatin1String("mnProfHT");
        preview(r, QStringLiteral("TfrmRptFactProf_Quorel"));
    } else if (name == QLatin1String("mnProfTTCQuorel")) {
        TfrmRptProf_TTC_Quorel r;
        preview(r, QStringLiteral("TfrmRptProf_TTC_Quorel"));
    } else if (name == QLatin1String("mnBordereau")) {
        TfrmRptFactProf_Devis r;
        preview(r, QStringLiteral("TfrmRptFactProf_Devis"));
    } else if (name == QLatin1String("mnProfTTC")) {
        TfrmRptFactProf_TTC r;
        preview(r, QStringLiteral("TfrmRptFactProf_TTC"));
    }
}
