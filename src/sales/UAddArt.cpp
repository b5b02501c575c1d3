/*
 * Shows a modal pick list of the visible articles and puts the chosen one through the checks that
 * lead to the quantity dialog, which is handed the document's line query. The constructor only
 * builds widgets; the caller fills in the document's fields, and the first showing runs Prepare,
 * which loads settings, families and rows. Search text, match mode, family and supplier are kept
 * as members, and applySearch turns them into the list's filter and order, then hides rows itself
 * for a text with "*". ChooseCurrent asks for a missing pack, a repeated article and a lack of
 * stock before it opens the dialog, then reads the list and the running total again.
 */
#include "sales/UAddArt.h"
#include "documents/LineChecks.h"
#include "documents/LinePrice.h"
#include "documents/LineWriter.h"
#include "masterdata/ArticleSearchPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "documents/UTotFact.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "masterdata/ArtServices.h"
#include "masterdata/UArticle.h"
#include "masterdata/UListFour.h"
#include "masterdata/UQteInDepot.h"
#include "masterdata/UUpdatePack.h"
#include "platform/Busy.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "sales/TotalsLines.h"
#include "sales/UQte.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// The grid's columns: the shown ones first, in their order, then those the
// column chooser may show.
struct ArticleColumn {
    // The name as the query gives it, in capitals. It is also the key that isField, the saved
    // search field and the search box's data compare with.
    const char* field;
    const char* title;
    bool shown;
};
// PACK is the one entry that is no column of FART: buildList swaps it for the expression below,
// and each place that chooses a search field has to refuse it. A row added here is selected and
// titled, and can be searched once its column is visible.
const ArticleColumn kColumns[] = {
    {"ID_ART", "Ident.", true},      {"DESIG", "Désignation", true}, {"QT_ST", "Qté Stock", true},
    {"P_VENTE", "Px Vente", true},   {"PACK", "Pack", true},         {"CODE_B", "Code barre", false},
    {"UM", "U. Mesure", false},      {"COND", "Condit.", false},     {"EMBALLAGE", "Emballage", false},
    {"P_HA", "Px Achat", false},     {"RAYON", "Rayon", false},      {"REF", "Référence", false},
    {"STK_AL", "Stk Alerte", false}, {"TVA", "TVA", false},
};

// The stock in packs, as plain decimal text, a blank and the pack's label;
// empty without a pack size.
const char* kPackColumn =
    "CASE WHEN COND > 0 THEN TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(CAST(QT_ST AS NUMERIC(18, 4)) / "
    "COND AS VARCHAR(40)))) || ' ' || COALESCE(TRIM(EMBALLAGE), '') ELSE '' END AS PACK";

// The typed text is bound; its length is its own, within what the search box takes.

bool isField(const QString& f) {
    // The comparison is case-sensitive, so text from settings or callers is put in capitals first.
    // PACK passes this test, which is why callers that search test for it separately.
    for (const ArticleColumn& c : kColumns)
        if (f == QLatin1String(c.field)) return true;
    return false;
}

// Takes a cell by row number, so the row must belong to the list's present reading; after a
// refresh the same number may be another article.
Money moneyAt(TListFrame* list, int row, const char* field) {
    return ArtMoneyOf(list->value(row, QLatin1String(field)));
}

} // namespace

// The order matters: the search panel, the family row and the list create the widgets that the
// commands, the buttons, the signals and the keys then use. No rows are read here; that waits for
// Prepare.
TfrmAddArt::TfrmAddArt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddArt"));
    setWindowTitle(QStringLiteral("Ajout d'Articles"));
    resize(900, 560);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(buildSearchPanel());
    lay->addLayout(buildFamilyRow());
    lay->addWidget(buildList(), 1);
    addCommands();
    buildButtons();
    connectSearch();
    addKeys();
}

// The search box, the field searched and how the text matches.
QWidget* TfrmAddArt::buildSearchPanel() {
    const ArticleSearchPanel sp = BuildArticleSearchPanel(
        this,
        {QStringLiteral("&Commençant par ce mot (F7)"), QStringLiteral("Con&tenant ce mot (F8)"),
         QStringLiteral("&Finissant par ce mot(F9)"), QStringLiteral("Autres Codes B")});
    pnlSearch = sp.pnlSearch;
    cbSearchField = sp.cbSearchField;
    edSearch = sp.edSearch;
    rbBegin = sp.rbBegin;
    rbHas = sp.rbHas;
    rbEnd = sp.rbEnd;
    btnOtherCodes = sp.btnOtherCodes;
    return pnlSearch;
}

// The family and the supplier's filter.
QHBoxLayout* TfrmAddArt::buildFamilyRow() {
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Famille : "), this));
    cbFamille = new QComboBox(this);
    cbFamille->setObjectName(QStringLiteral("cbFamille"));
    cbFamille->setMinimumWidth(200);
    top->addWidget(cbFamille);
    btnFour = FormButton(this, "btnFour", QStringLiteral("Par Fournis."));
    btnFour->setToolTip(QStringLiteral("Afficher seulement les articles achetés chez ce fournisseur"));
    top->addWidget(btnFour);
    top->addStretch(1);
    return top;
}

// The articles' list: its reading, its columns and the looks of the articles
// already in the document and of the perishable ones.
TListFrame* TfrmAddArt::buildList() {
    TListFrame::Config cfg;
    QStringList fields;
    // PACK goes in as its SQL expression, whose two trims shorten the quotient: 2.5000 becomes
    // 2.5, and 3.0000 becomes "3." and then 3. Zeros must go before the point, or the point would
    // not be last and would stay.
    for (const ArticleColumn& c : kColumns)
        fields << (QLatin1String(c.field) == QLatin1String("PACK") ? QLatin1String(kPackColumn)
                                                                   : QLatin1String(c.field));
    // These fields are read without being in kColumns, so isField does not know them and they
    // cannot become search fields. IS_PERISSABLE colours the text and goes to the quantity dialog,
    // as does TX_HUILE.
    fields << QStringLiteral("IS_PERISSABLE") << QStringLiteral("PV1") << QStringLiteral("PV2") << QStringLiteral("PV3")
           << QStringLiteral("PV4") << QStringLiteral("TX_HUILE");
    cfg.select = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM FART");
    cfg.where = QStringLiteral("VISIBLE=1");
    // The designation's order, through its index: the first screen comes at once.
    cfg.orderBy = QStringLiteral("DESIG");
    cfg.keyField = QStringLiteral("ID_ART");
    for (const ArticleColumn& c : kColumns)
        if (c.shown) cfg.columns.push_back({QLatin1String(c.field), QString::fromUtf8(c.title)});
    cfg.calculatedFields = {QStringLiteral("PACK")};
    cfg.countSuffix = QStringLiteral(" Articles");
    cfg.alternateRowColor.reset();
    // Its own layout in T_GRID: the article list's stays the article list's.
    cfg.gridName = QStringLiteral("grdAddArt");
    // The list can be built without a data module, but showing the window needs one, since Prepare
    // reads rights, families and the grid's store from it.
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    // Asked through a lambda because the right is read only in Prepare, after this list is built;
    // a value copied here would stay at what it was before.
    List->canWrite = [this] { return m_canWrite; };
    // Articles already in the document: red on pink; perishable ones in red.
    List->rowColor = [this](int row) -> std::optional<QColor> {
        // Looks the article up in a set filled beforehand, so painting a row does not go through
        // the document's lines again. The set must be renewed when lines change, as ChooseCurrent
        // does after the quantity dialog.
        if (m_inDocument.contains(List->value(row, QStringLiteral("ID_ART")).toLongLong()))
            return ColorFromWin(13170173);
        return QColor(Qt::white);
    };
    List->rowTextColor = [this](int row) -> std::optional<QColor> {
        if (m_inDocument.contains(List->value(row, QStringLiteral("ID_ART")).toLongLong()) ||
            List->value(row, QStringLiteral("IS_PERISSABLE")).toInt() == 1)
            return QColor(Qt::red);
        return std::nullopt;
    };
    return List;
}

// The list's commands and grid layouts, and the double click's choice.
void TfrmAddArt::addCommands() {
    const int row = TListFrame::NeedsRow;
    // Given without NeedsRow, as it also serves when the list has no current row: editCurrent then
    // passes -1 as the article.
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [this] { editCurrent(); });
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] {
                                    if (!AskAndDeleteArticle(List->currentKey().toLongLong())) return;
                                    // The articles have changed, so what m_walk kept from the
                                    // earlier search is dropped before the rows are read again.
                                    // findArticle and editCurrent do the same.
                                    m_walk.reset();
                                    List->reload();
                                });
    mnQteInDepot = List->addCommand(
        QStringLiteral("QteInDepot"), QStringLiteral("Consulter les quantités en dépôts"), row, [this] {
            TfrmQteInDepot dlg(this);
            dlg.IdArt = List->currentKey().toLongLong();
            dlg.lDesig->setText(List->currentValue(QStringLiteral("DESIG")).toString().trimmed());
            ShowModal(&dlg);
        });
    mnFilterFour = List->addCommand(QStringLiteral("FilterFour"), QStringLiteral("Filtrer par fournisseur"), 0,
                                    [this] { FilterBySupplier(); });
    mnFilterFour->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addAction(mnFilterFour); // its shortcut works outside the pop-up menu
    mnCancelFilter = List->addCommand(QStringLiteral("CancelFilter"), QStringLiteral("Annuler le filtre"), 0,
                                      [this] { CancelFilter(); });
    List->defaultLayout = {{QStringLiteral("ID_ART"), QStringLiteral("Code")},
                           {QStringLiteral("DESIG"), QStringLiteral("Désignation")},
                           {QStringLiteral("UM"), QStringLiteral("U.Mesure")},
                           {QStringLiteral("P_VENTE"), QStringLiteral("Px Vente")}};
    List->addGridCommands(true);
    // A new layout may show, hide or rename columns, and both the designation's width and the
    // choice of search fields are derived from the visible ones.
    List->onLayoutChanged = [this] {
        resizeDesig();
        rebuildSearchFields();
    };
    mnClose =
        List->addCommand(QStringLiteral("Close"), QStringLiteral("Fermer"), 0, [this] { done(QDialog::Rejected); });
    // Hidden because buildButtons adds a "Fermer" of its own to the pop-up menu after the grid
    // commands, which puts it last; shown as well, this one would make two.
    List->setCommandVisible(mnClose, false);
    List->onDoubleClick = [this] { RunAction([this] { ChooseCurrent(); }); };
}

// "OK" and "Fermer", and "Fermer" again as the pop-up menu's last item.
void TfrmAddArt::buildButtons() {
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { ChooseCurrent(); }); });
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    List->finishButtonRow({btnOk, btnClose});
    // The pop-up menu's "Fermer" item, after the grid commands.
    {
        QMenu* m = List->popupMenu();
        auto* close = new QAction(QStringLiteral("Fermer"), m);
        close->setObjectName(QStringLiteral("mnFermer"));
        connect(close, &QAction::triggered, this, [this] { done(QDialog::Rejected); });
        m->addSeparator();
        m->addAction(close);
    }
}

// The search's typing, field and match, the other codes, the supplier and the
// family.
void TfrmAddArt::connectSearch() {
    ConnectArticleSearchTyping(
        this, edSearch, [this] { return Match == Begin; }, [this](const QString& t) { SetSearchText(t); });
    // The signal "activated" comes from the user's choice only, so the setCurrentIndex calls in
    // SetSearchField and rebuildSearchFields do not start a new search through here. The family
    // box relies on the same, and the radio buttons on "clicked", which setChecked does not send.
    connect(cbSearchField, &QComboBox::activated, this,
            [this](int i) { RunAction([this, i] { SetSearchField(cbSearchField->itemData(i).toString()); }); });
    connect(rbBegin, &QRadioButton::clicked, this, [this] { RunAction([this] { SetMatchMode(Begin); }); });
    connect(rbHas, &QRadioButton::clicked, this, [this] { RunAction([this] { SetMatchMode(Has); }); });
    connect(rbEnd, &QRadioButton::clicked, this, [this] { RunAction([this] { SetMatchMode(End); }); });
    connect(btnOtherCodes, &QPushButton::clicked, this, [this] { RunAction([this] { SearchOtherCodes(); }); });
    connect(btnFour, &QPushButton::clicked, this, [this] { RunAction([this] { FilterBySupplier(); }); });
    connect(cbFamille, &QComboBox::activated, this,
            [this](int i) { RunAction([this, i] { SetFamily(i < 0 ? -1 : cbFamille->itemData(i).toLongLong()); }); });
}

// The window's keys: search (F3), calculator (F5), calendar (F6), the matches
// (F7..F9), the running total (F10) and Ctrl+F; the grid's, the search's and
// the family's own keys through the event filter.
void TfrmAddArt::addKeys() {
    // The shortcut holds for the whole window, whichever of its widgets has the focus. The
    // function is copied into the connection and so outlives this call.
    auto key = [this](const QKeySequence& k, std::function<void()> fn) {
        auto* a = new QAction(this);
        a->setShortcut(k);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [fn] { RunAction(fn); });
    };
    key(QKeySequence(Qt::Key_F3), [this] {
        pnlSearch->setVisible(true);
        edSearch->setFocus();
    });
    key(QKeySequence(Qt::Key_F5), [] { RunCalculator(); });
    key(QKeySequence(Qt::Key_F6), [this] {
        // A calendar already on screen, whoever opened it, is left as it is and no second one is
        // made.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmCalendar*>(w) && w->isVisible()) return;
        auto* cal = new TfrmCalendar(this);
        // Nothing keeps the pointer, so the calendar frees itself on closing. As a child of this
        // dialog it stays usable while the dialog is modal.
        cal->setAttribute(Qt::WA_DeleteOnClose);
        cal->setModal(false);
        cal->show();
    });
    key(QKeySequence(Qt::Key_F7), [this] { SetMatchMode(Begin); });
    key(QKeySequence(Qt::Key_F8), [this] { SetMatchMode(Has); });
    key(QKeySequence(Qt::Key_F9), [this] { SetMatchMode(End); });
    key(QKeySequence(Qt::Key_F10), [this] {
        // The switch is flipped first because it is shared state of the session. The window then
        // starts from the total the caller gave, and RefreshRunningTotal puts the one counted from
        // the lines in its place when the window is visible.
        WC().ShowRunningTotalOn = !WC().ShowRunningTotalOn;
        ShowRunningTotal(DocTotal);
        RefreshRunningTotal();
    });
    // Ctrl+F: the supplier filter where the document offers it, else closing.
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        if (btnFour->isVisibleTo(this)) {
            List->grid()->setFocus();
            FilterBySupplier();
        } else {
            done(QDialog::Rejected);
        }
    });
    List->grid()->installEventFilter(this);
    edSearch->installEventFilter(this);
    cbFamille->installEventFilter(this);
}

TfrmAddArt::~TfrmAddArt() = default;

// These kinds take their prices from the sale price rule. A kind that is neither here nor on the
// purchase side gets no proposed price at all.
bool TfrmAddArt::salesKind() const {
    using namespace doc;
    return DocKind == KindSale || DocKind == KindTillTicket || DocKind == KindDelivery ||
        DocKind == KindCustomerOrder || DocKind == KindProForma || DocKind == KindRoadCopy;
}

bool TfrmAddArt::purchaseKind() const { return doc::IsPurchaseSide(DocKind); }

bool TfrmAddArt::RunningTotalOffered() const { return doc::ShowsRunningTotal(DocKind); }

// ---------------------------------------------------------------- showing

void TfrmAddArt::Prepare() {
    // Each showing sends a show event, but the loading is done once. The flag is set before the
    // work, so a preparation that fails midway is not started again; resizeEvent and done also
    // read it.
    if (m_prepared) return;
    m_prepared = true;
    RestoreFormPosition(this);
    m_canWrite = DM()->CanWrite(artrights::ListArt, WC().CurrentUserId);
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    List->setCommandVisible(mnQteInDepot, WC().MultiDepot);
    // Filtering by supplier is offered only on the purchase side and with a known party, -1
    // standing for none. Ctrl+F looks at this button's visibility to decide between filtering and
    // closing.
    const bool supplierFilter = IdParty != -1 && purchaseKind();
    btnFour->setVisible(supplierFilter);
    List->setCommandVisible(mnFilterFour, supplierFilter);
    {
        const IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
        const QString info = QStringLiteral("INFORMATIONS");
        // A saved name that is missing, unknown or PACK falls back to DESIG. The check also
        // protects the query, since the field's name goes into the search term as a column and not
        // as a bound value.
        const QString field = ini.ReadString(info, QStringLiteral("ART_SEARCH_FLD")).trimmed().toUpper();
        SearchField =
            field.isEmpty() || !isField(field) || field == QLatin1String("PACK") ? QStringLiteral("DESIG") : field;
        // RD_BEGIN is looked at first, then RD_END; with neither set the match is Has, which is
        // therefore what a new settings file gives.
        if (ini.ReadBool(info, QStringLiteral("RD_BEGIN"), false))
            Match = Begin;
        else if (ini.ReadBool(info, QStringLiteral("RD_END"), false))
            Match = End;
        else
            Match = Has;
        (Match == Begin ? rbBegin : Match == Has ? rbHas : rbEnd)->setChecked(true);
    }
    loadFamilies();
    // Filled before the first refresh, so the rows already get their colours when they are first
    // painted.
    m_inDocument = ArticlesInDocument();
    List->gridStore = DM()->GridStore(WC().CurrentUserName);
    List->refresh();
    UQueryModel* m = List->model();
    // Every column is titled, the hidden ones too. This has to come before rebuildSearchFields,
    // which takes the search box's texts from the grid's titles.
    for (const ArticleColumn& c : kColumns) m->setTitle(QLatin1String(c.field), QString::fromUtf8(c.title));
    for (const char* f : {"P_VENTE", "P_HA", "TVA"}) m->setDisplayDecimals(QLatin1String(f), 2);
    // The stock at the dossier's precision (86.525).
    for (const char* f : {"QT_ST", "STK_AL"}) m->setDisplayDecimals(QLatin1String(f), QuantityDecimals());
    rebuildSearchFields();
    // The saved field is kept if the grid's layout names it or the box offers it; a column that is
    // in neither gives way to DESIG.
    if (!List->layoutFields().names.contains(SearchField) && cbSearchField->findData(SearchField) < 0)
        SearchField = QStringLiteral("DESIG");
    // Goes through the setter to bring the box, the match buttons and the other codes' button in
    // line with the field. With no search text yet, it does not read the list a second time.
    SetSearchField(SearchField);
    resizeDesig();
    if (RunningTotalOffered()) ShowRunningTotal(DocTotal);
    List->grid()->setFocus();
}

void TfrmAddArt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

void TfrmAddArt::loadFamilies() {
    cbFamille->clear();
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY LIBELLE"));
    for (q.Open(); !q.Eof(); q.Next())
        cbFamille->addItem(q.FieldByIndex(1).AsString().trimmed(), QVariant(q.FieldByIndex(0).AsInteger()));
    // The drop-down shows all families at once without scrolling, and has room for at least ten.
    cbFamille->setMaxVisibleItems(qMax(10, cbFamille->count()));
    // Adding items selects the first one, so the choice is taken back: no family is filtered at
    // the start.
    cbFamille->setCurrentIndex(-1);
}

// Offers only visible columns. If the current search field's column has been hidden, findData
// gives -1 and the box goes blank, while SearchField itself stays and still drives the search.
void TfrmAddArt::rebuildSearchFields() {
    cbSearchField->clear();
    TDBGrid* g = List->grid();
    for (const QString& f : g->visibleFieldNames()) {
        if (!isField(f) || f == QLatin1String("PACK")) continue;
        const int c = g->columnOfField(f);
        cbSearchField->addItem(g->columnTitle(c), f);
    }
    cbSearchField->setCurrentIndex(cbSearchField->findData(SearchField));
}

void TfrmAddArt::resizeDesig() {
    TDBGrid* g = List->grid();
    const int desig = g->columnOfField(QStringLiteral("DESIG"));
    // Without the designation on screen there is nothing to stretch, and the other columns keep
    // their widths.
    if (desig < 0 || g->isColumnHidden(desig)) return;
    int others = 0;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (c != desig && !g->isColumnHidden(c)) others += g->columnWidth(c);
    // The room the other columns leave in the grid, without a scroll bar.
    const int room = g->viewport()->width() > 0 ? g->viewport()->width() : width() - 51;
    // With a room of 800 and 500 taken by the others, the designation gets 300. With 560 it would
    // get 60, so the minimum of 100 applies and the grid scrolls sideways.
    g->setColumnWidth(desig, qMax(100, room - others));
}

void TfrmAddArt::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (m_prepared) resizeDesig();
}

QSet<qint64> TfrmAddArt::ArticlesInDocument() const {
    QSet<qint64> ids;
    // A missing or closed line query counts as a document without articles, so nothing is coloured
    // and no repeated article is asked about.
    if (!DetailQuery || !DetailQuery->isOpen()) return ids;
    // The query loads its rows in parts; without this, articles on lines not yet loaded would be
    // missing from the set.
    DetailQuery->fetchAll();
    for (int r = 0; r < DetailQuery->rowCount(); ++r) {
        const QVariant v = DetailQuery->fieldValue(r, QStringLiteral("ID_ART"));
        // Lines without an article are left out; converted, their NULL would put article 0 in the
        // set. An article on several lines is held once.
        if (v.isValid() && !v.isNull()) ids.insert(v.toLongLong());
    }
    return ids;
}

// ---------------------------------------------------------------- search

void TfrmAddArt::SetSearchField(const QString& field) {
    // An unknown field or PACK leaves the present search untouched, without a message.
    const QString f = field.toUpper();
    if (!isField(f) || f == QLatin1String("PACK")) return;
    SearchField = f;
    cbSearchField->setCurrentIndex(cbSearchField->findData(f));
    // The three ways of matching are offered only for these text columns, and the other codes only
    // while the bar code is searched.
    const bool text = f == QLatin1String("REF") || f == QLatin1String("CODE_B") || f == QLatin1String("DESIG");
    for (QRadioButton* r : {rbBegin, rbHas, rbEnd}) r->setVisible(text);
    btnOtherCodes->setEnabled(f == QLatin1String("CODE_B"));
    edSearch->clear();
    // The text typed for the old field does not carry over to the new one. The list is read again
    // only if there was a text, as otherwise the filter stays the same.
    if (!SearchText.isEmpty()) {
        SearchText.clear();
        applySearch();
    }
}

void TfrmAddArt::SetMatchMode(MatchMode m) {
    Match = m;
    (m == Begin ? rbBegin : m == Has ? rbHas : rbEnd)->setChecked(true);
    // With "*" in the text the pattern alone decides which rows stay, so a change of mode is only
    // remembered and not applied now.
    if (!SearchText.contains(QLatin1Char('*'))) applySearch();
}

void TfrmAddArt::SetSearchText(const QString& text) {
    // When the call comes from typing, the box already holds the text; setting it again would move
    // the cursor to its end.
    if (edSearch->text() != text) edSearch->setText(text);
    SearchText = text;
    m_otherCodes = false;
    applySearch();
    // A text opens the panel, but emptying it does not close it: only the focus goes back to the
    // grid. CancelFilter is what hides the panel.
    pnlSearch->setVisible(!text.isEmpty() || pnlSearch->isVisible());
    if (text.isEmpty()) List->grid()->setFocus();
}

// No family must be given as -1 exactly, since the filters compare with that value. The search in
// force is run again with the family, whether it is the ordinary one or the one by other codes.
void TfrmAddArt::SetFamily(qint64 idFam) {
    FamilyId = idFam;
    cbFamille->setCurrentIndex(idFam < 0 ? -1 : cbFamille->findData(QVariant(idFam)));
    if (m_otherCodes)
        SearchOtherCodes();
    else
        applySearch();
}

void TfrmAddArt::applySearch() {
    using T = TListFrame::FilterTerm;
    std::vector<T> terms;
    const QString t = SearchText;
    // A text with "*" is matched here, row by row, on the unsearched list.
    const bool star = t.contains(QLatin1Char('*'));
    if (star) m_walk.reset();
    // The answer goes into both the search term and the order below, which must be built from the
    // same value to fit together.
    const bool walk = !star && m_walk.walks(DM()->NARDEX, t, SearchField, Match == Has, Match == End);
    if (!t.isEmpty() && !t.contains(QLatin1Char('*'))) {
        // SearchField: a column of the list, checked when chosen.
        terms.push_back(ArticleSearchTerm(t, SearchField, Match == Has, Match == End, walk));
    }
    List->setDefaultOrder(t.contains(QLatin1Char('*'))
                              ? QStringLiteral("DESIG")
                              : ArticleListOrder(t, SearchField, Match == Has, Match == End, walk));
    // Values are bound as parameters here and in the other terms; only fixed text and checked
    // column names enter the SQL.
    if (FamilyId != -1) terms.push_back(T{QStringLiteral("ID_FAM=:F_FAM"), {{QStringLiteral("F_FAM"), FamilyId}}});
    // Keeps the articles found on at least one line of a document of this supplier, going from the
    // headers in FENT_H to the lines in FDET_H.
    if (SupplierId != -1)
        terms.push_back(T{QStringLiteral("ID_ART IN (SELECT ID_ART FROM FDET_H WHERE ID_FACT IN "
                                         "(SELECT ID_FACT FROM FENT_H WHERE ID_FOUR=:F_FOUR))"),
                          {{QStringLiteral("F_FOUR"), SupplierId}}});
    List->setFilter(std::move(terms), SupplierId != -1 ? QStringLiteral("Fournisseur") : QString());
    // Must follow setFilter, because it shows or hides rows of the list as just read.
    applyStarFilter();
}

void TfrmAddArt::applyStarFilter() {
    if (!SearchText.contains(QLatin1Char('*'))) {
        // The flag spares this pass over the rows when no earlier "*" search has hidden one.
        if (m_rowsHidden)
            for (int r = 0; r < List->rowCount(); ++r) List->grid()->setRowHidden(r, false);
        m_rowsHidden = false;
        return;
    }
    UQueryModel* m = List->model();
    // Rows not yet loaded would come in later without having been matched, so all are fetched
    // first. That makes "*" the costly search on a large list.
    m->fetchAll();
    const QString pattern = SearchText.toUpper();
    int first = -1;
    for (int r = 0; r < m->rowCount(); ++r) {
        const bool keep = MatchesSearch(pattern, ArtTextOf(List->value(r, SearchField)));
        List->grid()->setRowHidden(r, !keep);
        if (keep && first < 0) first = r;
    }
    m_rowsHidden = true;
    // Moves the current row to the first match. If nothing matches, the current row may stay on a
    // hidden one, which is why ChooseCurrent tests for that.
    if (first >= 0) List->setCurrentRow(first);
}

// Looks up the typed text in the articles' further codes, held in table CODE_B, always by their
// beginning whatever the match mode. The flag m_otherCodes makes a later change of family repeat
// this search instead of the ordinary one.
void TfrmAddArt::SearchOtherCodes() {
    using T = TListFrame::FilterTerm;
    BusyCursor busy;
    m_otherCodes = true;
    std::vector<T> terms;
    terms.push_back(T{QStringLiteral("ID_ART IN (SELECT ID_ART FROM CODE_B WHERE CODE_B STARTING WITH :S_CODE)"),
                      {{QStringLiteral("S_CODE"), SearchText}}});
    if (FamilyId != -1) terms.push_back(T{QStringLiteral("ID_FAM=:F_FAM"), {{QStringLiteral("F_FAM"), FamilyId}}});
    List->setFilter(std::move(terms));
    // This search does not pass through applyStarFilter, so rows hidden by an earlier "*" have to
    // be shown again here.
    if (m_rowsHidden)
        for (int r = 0; r < List->rowCount(); ++r) List->grid()->setRowHidden(r, false);
    m_rowsHidden = false;
}

void TfrmAddArt::FilterBySupplier() {
    TfrmListFour dlg(this);
    // Set to -1 so that a dialog accepted without a supplier can be told from a real choice; in
    // that case the present filter stays.
    dlg.IdFour = -1;
    dlg.PickMode = true;
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdFour < 0) return;
    SupplierId = dlg.IdFour;
    // Leaves the search by other codes; the text still typed is now searched in the chosen field,
    // together with the supplier.
    m_otherCodes = false;
    applySearch();
}

// Drops the supplier, the text and the search by other codes in a single new reading. The family
// stays chosen.
void TfrmAddArt::CancelFilter() {
    SupplierId = -1;
    m_otherCodes = false;
    SearchText.clear();
    edSearch->clear();
    pnlSearch->setVisible(false);
    applySearch();
}

// ---------------------------------------------------------------- choosing

TfrmAddArt::Proposal TfrmAddArt::ProposePrices(int row) {
    Proposal p;
    const qint64 idArt = List->value(row, QStringLiteral("ID_ART")).toLongLong();
    auto add = [&p](Money m) { p.prices << FormatCurrency(m); };
    if (salesKind()) {
        const doc::PriceProposal proposal = doc::ProposeSalePrice(DM()->NARDEX, priceQuery(row));
        for (const Money& m : proposal.choices) add(m);
        p.clientPrice = proposal.source == doc::PriceProposal::Source::ClientPrice;
    } else if (purchaseKind()) {
        for (const Money& m : doc::PurchasePriceChoices(DM()->NARDEX, idArt)) add(m);
        if (p.prices.isEmpty()) add(moneyAt(List, row, "P_HA"));
    }
    return p;
}

doc::PriceQuery TfrmAddArt::priceQuery(int row) const {
    doc::PriceQuery q;
    q.kind = DocKind;
    q.idArt = List->value(row, QStringLiteral("ID_ART")).toLongLong();
    q.idClient = IdParty;
    q.category = ClientCategory;
    const Money cond = moneyAt(List, row, "COND");
    // The price is asked for the quantity the dialog will open with: with packs in use and a COND
    // of 12 that is 12, with a COND of 0 or without packs it is 1.
    q.quantity = WC().UsePack && cond > Money(0) ? cond : Money(1);
    q.prices = doc::LinePricesOfDocument(DM()->NARDEX, DetailTable, IdFact);
    return q;
}

// Hands over the document's data, the article's and the proposed prices. The row must be current:
// after findArticle, row numbers have to be taken again before calling this.
void TfrmAddArt::FillQuantityDialog(TfrmQte& dlg, int row) {
    const Money cond = moneyAt(List, row, "COND");
    const QString desig = ArtTextOf(List->value(row, QStringLiteral("DESIG")));
    const qint64 idArt = List->value(row, QStringLiteral("ID_ART")).toLongLong();
    dlg.Mode = QStringLiteral("I");
    dlg.Num = -1;
    dlg.OldQte = Money();
    // With packs in use the quantity starts at one whole pack. ChooseCurrent has by then asked for
    // any COND that was not above zero.
    dlg.Qte = WC().UsePack ? cond : Money(1);
    dlg.DetailQuery = DetailQuery;
    dlg.DetailTable = DetailTable;
    dlg.RightObject = RightObject;
    dlg.DocKind = DocKind;
    dlg.IdFact = IdFact;
    dlg.IdParty = IdParty;
    dlg.PartyName = PartyName;
    dlg.MP = MP;
    dlg.CreditMax = CreditMax;
    dlg.PartyBalance = PartyBalance;
    dlg.DocTotal = DocTotal;
    dlg.IdDepot = doc::CounterDepotOf(DM()->NARDEX);
    dlg.IdArt = idArt;
    dlg.QtSt = moneyAt(List, row, "QT_ST");
    dlg.IsPerissable = List->value(row, QStringLiteral("IS_PERISSABLE")).toInt() == 1;
    dlg.Cond = cond;
    dlg.Emballage = ArtTextOf(List->value(row, QStringLiteral("EMBALLAGE")));
    dlg.Tva = moneyAt(List, row, "TVA");
    dlg.PHa = moneyAt(List, row, "P_HA");
    dlg.TxHuile = moneyAt(List, row, "TX_HUILE");
    dlg.Desig = desig;
    dlg.NbPack = 1;
    dlg.Remise = Money();
    dlg.Dlc = SessionToday().addDays(30);
    dlg.Avoir = Avoir;
    if (purchaseKind()) dlg.PVente = moneyAt(List, row, "P_VENTE");
    dlg.lDesig->setText(QString::number(idArt) + QStringLiteral(" - ") + desig);
    const Proposal p = ProposePrices(row);
    // On sales the dialog also gets the question behind the prices, not just the answers, built
    // the same way as the one ProposePrices put.
    if (salesKind()) dlg.PriceRule = priceQuery(row);
    dlg.cmbPrix->clear();
    dlg.cmbPrix->addItems(p.prices);
    dlg.cmbPrix->setCurrentIndex(p.prices.isEmpty() ? -1 : 0);
    if (p.clientPrice) {
        // The client's own price: the price box is tinted.
        QPalette pal = dlg.cmbPrix->palette();
        pal.setColor(QPalette::Base, ColorFromWin(11206093));
        dlg.cmbPrix->setPalette(pal);
        // An editable box draws its text in a line edit of its own, so the tint is given to that
        // one as well.
        if (dlg.cmbPrix->lineEdit()) dlg.cmbPrix->lineEdit()->setPalette(pal);
    }
}

// Reads the list again and asks for this article as the current one. With a "*" search the rows
// are matched again and the current row goes to the first match, so a caller that needs this very
// article has to compare its ID_ART, as ChooseCurrent does.
void TfrmAddArt::findArticle(qint64 id) {
    m_walk.reset();
    List->refresh(QVariant(id));
    applyStarFilter();
}

void TfrmAddArt::ChooseCurrent() {
    int row = List->currentRow();
    // A row hidden by the "*" search can still be the current one; it must not be chosen unseen.
    if (row < 0 || List->grid()->isRowHidden(row)) return;
    const qint64 id = List->value(row, QStringLiteral("ID_ART")).toLongLong();
    const QString desig = ArtTextOf(List->value(row, QStringLiteral("DESIG")));
    const QString title = QString::number(id) + QStringLiteral(" - ") + desig;
    // A pack completed here becomes durable with the line, and is undone when
    // the line is abandoned.
    bool packUpdated = false;
    // Rolls back only if a pack was completed in this call, so giving up in any other case leaves
    // the transaction alone. The list is then read again to show the values as they were.
    auto abandon = [&] {
        if (packUpdated) {
            DM()->NARDEX.Rollback();
            findArticle(id);
        }
    };
    // Packs need both a size above zero and a label. If either is missing the user completes them
    // first, starting from 1.00 and the existing label, or "PACK" if there is none.
    if (WC().UsePack &&
        (moneyAt(List, row, "COND") <= Money() || ArtTextOf(List->value(row, QStringLiteral("EMBALLAGE"))).isEmpty())) {
        const QString emb = ArtTextOf(List->value(row, QStringLiteral("EMBALLAGE")));
        TfrmUpdatePack up(this);
        up.IdArt = id;
        up.lCode->setText(QString::number(id));
        up.lDesig->setText(desig);
        up.edCond->setText(QStringLiteral("1.00"));
        up.edEmb->setText(emb.isEmpty() ? QStringLiteral("PACK") : emb);
        if (ShowModal(&up) != QDialog::Accepted) return;
        packUpdated = true;
        findArticle(id);
        // The reading may have moved the article to another row or out of the list. Going on with
        // the old number could put a different article into the document.
        row = List->currentRow();
        if (row < 0 || List->value(row, QStringLiteral("ID_ART")).toLongLong() != id) {
            abandon();
            return;
        }
    }
    // Reads the document's lines anew instead of using m_inDocument, which only reflects the last
    // refresh.
    if (ArticlesInDocument().contains(id)) {
        const int answer = MsgBox(title + QStringLiteral("\r\rL'article est déjà ajouté à la facture !\r\r") +
                                      QStringLiteral("Voulez-vous le facturer une seconde fois ?"),
                                  mtConfirmation, mbYesNo);
        if (answer != mrYes) {
            abandon();
            return;
        }
    }
    // Nothing in stock where the line would take it from: the depot the line
    // is written with (several depots), else the article's stock; the
    // quantity dialog then checks the quantity typed against the same figure.
    if (DocKind == doc::KindSale && doc::NormalizedSign(Avoir) == 1 &&
        doc::SaleStockOf(DM()->NARDEX, id, -1) <= Money()) {
        const QString text = title +
            (WC().MultiDepot ? QStringLiteral("\r\rLa Quantité en stock est insuffisante dans ce dépôt !")
                             : QStringLiteral("\r\rLa Quantité en stock est insuffisante !"));
        // With 1 the article is refused, with 2 the user decides, and with any other setting the
        // choice goes on without a word.
        if (WC().StockShortageAction == 1) {
            InfoBox(text);
            abandon();
            return;
        }
        if (WC().StockShortageAction == 2 &&
            MsgBox(text + QStringLiteral("\rVoulez-vous, tout de même, facturer ?"), mtConfirmation, mbYesNo) !=
                mrYes) {
            abandon();
            return;
        }
    }
    // The inner block destroys the dialog before any rollback or new reading takes place.
    int result = QDialog::Rejected;
    {
        TfrmQte dlg(this);
        FillQuantityDialog(dlg, row);
        result = ShowModal(&dlg);
    }
    // Abandoning does not return here: the colours, the running total and the focus are brought up
    // to date whether or not a line was added.
    if (result != QDialog::Accepted) abandon();
    m_inDocument = ArticlesInDocument();
    RefreshRunningTotal();
    // With the panel open the text stays and is selected, so the next typing replaces it. With the
    // panel hidden, a remaining search would filter without being seen, so it is cleared.
    if (pnlSearch->isVisible()) {
        edSearch->setFocus();
        edSearch->selectAll();
    } else if (!SearchText.isEmpty()) {
        SearchText.clear();
        edSearch->clear();
        applySearch();
    }
    // Last, because the new reading brings the stock up to date and returns to the article just
    // handled after applySearch may have moved the list.
    findArticle(id);
}

void TfrmAddArt::RefreshRunningTotal() {
    if (!RunningTotalOffered()) return;
    TfrmTotFact* w = RunningTotalWindow();
    if (!w || !w->isVisible() || !DetailQuery || !DetailQuery->isOpen()) return;
    DetailQuery->fetchAll();
    // The document's totals as its editor counts them (one rule, one cent).
    TotalsInput in;
    // Settings given by the caller are copied, so its own are not changed; otherwise they are
    // built from the line table, the payment mode and the session's stamp rule. In both cases the
    // lines are put in below.
    if (Totals) {
        in = *Totals;
    } else {
        in.strategy = LineTableTotals(DetailTable);
        in.paymentMode = MP;
        in.stamp = WC().Stamp();
    }
    // Made new for each call, so every line is read again and nothing from an earlier state of the
    // document can enter the sums.
    TotalsLinesKept lines(DetailQuery);
    in.lines = lines.lines();
    const DocTotalsValue t = DocTotals(in);
    DocAmountHT = t.amountHT;
    DocAmountTVA = t.amountTVA;
    DocDiscount = t.discount;
    // Counts lines, not different articles: an article added twice counts as two.
    w->lNbArt->setText(QString::number(DetailQuery->rowCount()));
    ShowRunningTotal(t.totalToPay());
}

// ---------------------------------------------------------------- menu

void TfrmAddArt::editCurrent() {
    // Offered only when the main menu's article item is offered to the user.
    if (!DM()->CanRead(artrights::ListArt, WC().CurrentUserId)) DenyWrite();
    // Taken before the dialog opens, so that the list can return to the same article after its
    // reading. An invalid key, from an empty list, becomes -1.
    const QVariant key = List->currentKey();
    TfrmArticle dlg(this);
    dlg.IdArt = key.isValid() ? key.toLongLong() : -1;
    ShowModal(&dlg);
    m_walk.reset();
    List->refresh(key);
    applyStarFilter();
}

// ---------------------------------------------------------------- keys, closing

bool TfrmAddArt::eventFilter(QObject* watched, QEvent* event) {
    // Opening the family list starts from no family.
    if (watched == cbFamille && event->type() == QEvent::MouseButtonPress && FamilyId != -1)
        RunAction([this] { SetFamily(-1); });
    // Everything below deals with key presses only; other events go on unchanged.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if ((watched == List->grid() || watched == edSearch) && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        k->modifiers() == Qt::NoModifier) {
        RunAction([this] { ChooseCurrent(); });
        // The key is consumed, so that neither the grid nor the dialog's default button acts on it
        // a second time.
        return true;
    }
    if (watched == edSearch && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
        List->grid()->setFocus();
        // This press moves the focus to the grid and is still passed on to the search box; the
        // presses that follow move through the rows.
        return false;
    }
    if (watched == List->grid() && GridTypesIntoSearch(pnlSearch, edSearch)) {
        const QString t = k->text();
        // Shift is let through so that a capital can start a search; with Ctrl, Alt or another
        // modifier the key stays available as a shortcut.
        if ((k->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier && StartsArticleSearch(t)) {
            OpenArticleSearch(pnlSearch, edSearch, t, [this](const QString& typed) { SetSearchText(typed); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape arrives here. While a search is there to be left, it is cancelled and the window stays
// open; otherwise the window closes.
void TfrmAddArt::reject() {
    if (EscapeArticleSearch(!SearchText.isEmpty(), pnlSearch, List->grid(), [this] { CancelFilter(); })) return;
    done(QDialog::Rejected);
}

// The buttons, the menu, Ctrl+F and Escape all close through here, so the position, the settings
// and the running total's window are dealt with in one place.
void TfrmAddArt::done(int r) {
    SaveFormPosition(this);
    FreeRunningTotal();
    // A window that was never prepared has not read the settings, and writing its starting values
    // would replace the user's saved ones.
    if (m_prepared && !WC().DossierSettingsDir.isEmpty()) {
        IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
        const QString info = QStringLiteral("INFORMATIONS");
        ini.WriteString(info, QStringLiteral("ART_SEARCH_FLD"), SearchField);
        ini.WriteBool(info, QStringLiteral("RD_HAS"), Match == Has);
        ini.WriteBool(info, QStringLiteral("RD_END"), Match == End);
        ini.WriteBool(info, QStringLiteral("RD_BEGIN"), Match == Begin);
    }
    cbFamille->setCurrentIndex(-1);
    QDialog::done(r);
}
