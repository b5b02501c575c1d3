// The document frame's line commands beyond add, modify, delete and move: the
// "Extras ..." inserts, sorting by a column title, the numeric pad's + and -,
// last prices, one VAT rate for all lines, the serial-number check, and how
// the line grid draws its rows.
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QHash>
#include <QLabel>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"
#include "documents/LineChecks.h"
#include "documents/LinePrice.h"
#include "masterdata/UListNoSerie.h"
#include "platform/Format.h"
#include "documents/ClientLimits.h"
#include "documents/DocKinds.h"
#include "sales/DocumentEditor.h"
#include "documents/LineStore.h"
#include "sales/UInsertLib.h"
#include "sales/ULastPrice.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UInputQuery.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// lineCellText cuts this text with left(), so a width above its 17 dashes would still show only
// 17; dashWidth stays at 15 or less.
const QString kDashes = QStringLiteral("-----------------");

// An invalid or null field counts as zero, so callers can calculate with it untested. A variant
// that already holds Money is taken as it is; anything else goes through its text.
Money moneyValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Money(0);
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}

// Draws the line grid's rows by their kind (see DocumentEditor::lineCellStyle)
// and shows the calculated texts of DocumentEditor::lineCellText.
class LineRowDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the QObject parent and deletes the delegate with itself. Both pointers are
    // borrowed, so the editor has to live as long as the grid can still paint.
    LineRowDelegate(DocumentEditor* editor, TDBGrid* grid)
        : QStyledItemDelegate(grid), m_editor(editor), m_grid(grid) {}

protected:
    // The base call comes first because it fills the option's text, font and palette from the
    // model; made later, it would overwrite what is set here. What the editor leaves unset keeps
    // the model's look.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const DocumentEditor::LineCellStyle s = m_editor->lineCellStyle(index.row());
        if (s.background) option->backgroundBrush = QBrush(*s.background);
        if (s.text) option->palette.setColor(QPalette::Text, *s.text);
        // Once a style asks for bold, underline or a family, both bold and underline are set from
        // it, so a flag left false clears that trait of the font. Family and size change only when
        // given.
        if (s.bold || s.underline || !s.family.isEmpty()) {
            QFont f = option->font;
            f.setBold(s.bold);
            f.setUnderline(s.underline);
            if (!s.family.isEmpty()) f.setFamily(s.family);
            if (s.pointSize > 0) f.setPointSize(s.pointSize);
            option->font = f;
        }
        // No value leaves the model's text in the cell, while an empty string blanks it.
        if (const auto text = m_editor->lineCellText(index.row(), m_grid->columnFieldName(index.column())))
            option->text = *text;
    }

private:
    DocumentEditor* m_editor;
    TDBGrid* m_grid;
};

// The width of a calculated text column: a sub-total's dashes are cut to it.
int dashWidth(const QString& field) {
    // The names are compared in capitals, so the caller passes an upper-cased field name.
    if (field == QLatin1String("LIB_ID_ART") || field == QLatin1String("LIB_TVA") ||
        field == QLatin1String("LIB_REMISE"))
        return 6;
    if (field == QLatin1String("LIB_TX_HUILE")) return 10;
    if (field == QLatin1String("LIB_QTE") || field == QLatin1String("LIB_PU")) return 15;
    // Zero means the column takes no dashes: lineCellText then returns nothing and the cell keeps
    // its own value, as a sub-total's other columns need.
    return 0;
}

// A number as plain text: no grouping, the decimals it needs.
QString plainNumber(Money m) {
    // Starts from four decimals and strips what is not needed: 2.5000 becomes 2.5, and 3.0000
    // becomes 3 once the bare point is dropped too.
    QString t = m.toString(4);
    // Zeros are cut only when there is a decimal point; without this test a text such as 100 would
    // shrink to 1.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

} // namespace

// ------------------------------------------------------------------ building

void DocumentEditor::buildLineCommands() {
    // The popup menu with mnClose, pnlDetail with btnModifLine, and Grid must exist before this
    // runs, as the new commands are placed relative to them.
    mnExtras = new QMenu(QStringLiteral("Extras ..."), this);
    mnExtras->setObjectName(QStringLiteral("mnExtras"));
    auto add = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        // The calls below all pass an empty sequence, so none of these actions gets a shortcut
        // here. Ctrl+B, Ctrl+T and Ctrl+L reach the inserts through lineKey instead.
        if (!key.isEmpty()) a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    mnInsS_Tot = add(mnExtras, "mnInsS_Tot", QStringLiteral("Insérer un Sous/Total"), QKeySequence());
    mnInsLabel = add(mnExtras, "mnInsLabel", QStringLiteral("Insérer un  Libellé"), QKeySequence());
    mnInsBlankLine = add(mnExtras, "mnInsBlankLine", QStringLiteral("Insérer une Ligne blanche"), QKeySequence());
    mnApplyTva = add(mnExtras, "mnApplyTva", QStringLiteral("Appliquer un taux de TVA"), QKeySequence());
    mnLastPrice = add(PopupMenu1, "mnLastPrice", QStringLiteral("Derniers prix appliqués"), QKeySequence());
    PopupMenu1->insertMenu(mnClose, mnExtras);
    // add() has already appended this action at the end of the menu. Inserting it again moves it
    // above mnClose rather than showing it twice.
    PopupMenu1->insertAction(mnClose, mnLastPrice);
    // One rate on every line is the invoice's own.
    keepExtras({mnInsS_Tot, mnInsLabel, mnInsBlankLine});
    connect(mnInsS_Tot, &QAction::triggered, this,
            [this] { RunAction([this] { InsertPseudoLine(PseudoKind::SubTotal); }); });
    connect(mnInsBlankLine, &QAction::triggered, this,
            [this] { RunAction([this] { InsertPseudoLine(PseudoKind::Blank); }); });
    connect(mnInsLabel, &QAction::triggered, this, [this] { RunAction([this] { mnInsLabelClick(); }); });
    connect(mnApplyTva, &QAction::triggered, this, [this] { RunAction([this] { mnApplyTvaClick(); }); });
    connect(mnLastPrice, &QAction::triggered, this, [this] { RunAction([this] { mnLastPriceClick(); }); });

    // "Mise à jour des n° de série": the kinds that keep serials, with the setting on.
    btnSerie = new QPushButton(QStringLiteral("N°"), pnlDetail);
    btnSerie->setObjectName(QStringLiteral("btnSerie"));
    btnSerie->setToolTip(QStringLiteral("Mise à jour des n° de série"));
    // A click on the button leaves the keyboard focus where it was, so work in the grid goes on
    // without a click back.
    btnSerie->setFocusPolicy(Qt::NoFocus);
    btnSerie->setEnabled(false);
    // Visibility is settled once, at building, from the setting and the document's kind. Enabling
    // is a separate state, which starts as off.
    btnSerie->setVisible(WC().UseSerialNumbers && serialTypeId() >= 0);
    // The button goes straight after btnModifLine. In a layout that does not hold that button,
    // indexOf gives -1 and the new one lands first.
    if (auto* row = qobject_cast<QBoxLayout*>(pnlDetail->layout()))
        row->insertWidget(row->indexOf(btnModifLine) + 1, btnSerie);
    connect(btnSerie, &QPushButton::clicked, this, [this] { RunAction([this] { ShowLineSerials(); }); });

    Grid->horizontalHeader()->setSectionsClickable(true);
    // sectionClicked passes the logical column, so the field is right even after the user has
    // moved columns. The name is copied into the action because sorting resets the model under the
    // header.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QString field = Grid->columnFieldName(column);
        RunAction([this, field] { SortLinesByField(field); });
    });
    Grid->setItemDelegate(new LineRowDelegate(this, Grid));
    // A double-click on a line modifies it, as its button does.
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        // The handler also runs for a user without the write right, even if the button is
        // disabled. Only a user who may write, facing a disabled button, gets no reaction.
        if (btnModifLine->isEnabled() || !MayWrite) RunAction([this] { btnModifLineClick(); });
    });
}

// Every extra is first taken out and hidden, then the kept ones are appended, so the menu follows
// the order of the list and the call can be repeated with another one. Removing an action does not
// delete it. Visibility is set as well because lineKey reads it to decide whether a key may run
// the insert.
void DocumentEditor::keepExtras(std::initializer_list<QAction*> kept) {
    for (QAction* a : {mnInsS_Tot, mnInsLabel, mnInsBlankLine, mnApplyTva}) {
        mnExtras->removeAction(a);
        a->setVisible(false);
    }
    for (QAction* a : kept) {
        mnExtras->addAction(a);
        a->setVisible(true);
    }
}

// Gives an existing command another text and handler. The old connections to this editor are cut
// first; otherwise one trigger would run both the former handler and the new one.
void DocumentEditor::rebindCommand(QAction* action, const QString& text, std::function<void()> handler) {
    disconnect(action, &QAction::triggered, this, nullptr);
    action->setText(text);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { RunAction(handler); });
}

// Returns true when the key is consumed here and false when the caller should let it go on to the
// widget.
bool DocumentEditor::lineKey(QKeyEvent* e, bool fromGrid) {
    // The keypad flag is masked out, so Enter on the numeric pad counts as a key without
    // modifiers. The + and - test further down reads that flag from the event itself.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier) {
        // A key runs its insert where the kind's "Extras ..." offers it.
        auto fire = [](QAction* a) {
            // A hidden insert does nothing, yet its key is still consumed and does not fall
            // through to the focused widget.
            if (a->isVisible()) a->trigger();
            return true;
        };
        switch (e->key()) {
        case Qt::Key_B: return fire(mnInsBlankLine);
        case Qt::Key_T: return fire(mnInsS_Tot);
        case Qt::Key_L: return fire(mnInsLabel);
        default: return false;
        }
    }
    // Enter on a line of the grid modifies it.
    if (mods == Qt::NoModifier && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && fromGrid) {
        if (btnModifLine->isEnabled() || !MayWrite) RunAction([this] { btnModifLineClick(); });
        // Enter is consumed in the grid even when no modification was started. Outside the grid it
        // is not handled here and falls through to the final false.
        return true;
    }
    // The numeric pad's + and - only: the same keys of the main block stay text.
    if (mods == Qt::NoModifier && (e->modifiers() & Qt::KeypadModifier) &&
        (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Minus)) {
        const int step = e->key() == Qt::Key_Plus ? 1 : -1;
        RunAction([this, step] { StepLineQuantity(step); });
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ inserts

void DocumentEditor::InsertPseudoLine(PseudoKind kind) {
    // The line commands that write share this guard: a document id above zero and EditState "B".
    // The rights are asked next, before anything is prepared or shown.
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    const int current = CurrentLineNum();
    // With no current line, as in an empty document, the insert takes place 1. Otherwise the new
    // line takes the current number and stands before the line that had it.
    const int at = current > 0 ? current : 1;
    // The designation, CTL and avoir of the inserted line come from the frame's configuration, so
    // each document kind can have its own.
    const PseudoLine& p = kind == PseudoKind::Blank ? m_cfg.pseudoLines.blank : m_cfg.pseudoLines.subTotal;
    RunLineStep([&] {
        doc::InsertPseudoLine(dm(), m_cfg.detailTable, IdFact, at, {p.desig, p.ctl, p.avoir});
        // Only the first changed number is given, as the insert also moves the lines behind it.
        // Edits of a single line pass its number twice.
        NoteChangedLines(at);
    });
    LocateLine(at);
}

void DocumentEditor::mnInsLabelClick() {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    const int current = CurrentLineNum();
    const int at = current > 0 ? current : 1;
    // The shift below would pass the small-integer line number.
    if (doc::LastLineNumber(dm(), m_cfg.detailTable, IdFact) >= doc::MaxLineNumber) {
        InfoBox(QStringLiteral("Le document a atteint le nombre maximal de lignes (%1) !").arg(doc::MaxLineNumber));
        return;
    }
    TfrmInsertLib dlg(this);
    dlg.Mode = QStringLiteral("I");
    dlg.IdArt = -1;
    dlg.IdFact = IdFact;
    dlg.Num = at;
    dlg.DetailTable = m_cfg.detailTable;
    dlg.RightObject = m_cfg.rightsObject;
    dlg.DetailQuery = Grid->queryModel();
    // The dialog's result is not looked at: the lines are reloaded and the totals shown again
    // whether it was accepted or cancelled.
    ShowModal(&dlg);
    // Texts carry no amount: the totals are shown again, not written.
    ReloadLines();
    ComputeTotals();
    ShowLineCount();
    LocateLine(at);
}

// ------------------------------------------------------------------ sorting

QString DocumentEditor::LineSortKey(const QString& field) {
    // Fields the grid shows, each with the column it is ordered by; anything
    // else (a calculated or looked-up field) orders by the designation.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("NUM"), QStringLiteral("A.NUM")},
        {QStringLiteral("ID_FACT"), QStringLiteral("A.ID_FACT")},
        {QStringLiteral("ID_ART"), QStringLiteral("A.ID_ART")},
        {QStringLiteral("DESIG_DET"), QStringLiteral("A.DESIG")},
        {QStringLiteral("QTE"), QStringLiteral("A.QTE")},
        {QStringLiteral("P_UNIT"), QStringLiteral("A.P_UNIT")},
        {QStringLiteral("TVA"), QStringLiteral("A.TVA")},
        {QStringLiteral("REMISE"), QStringLiteral("A.REMISE")},
        {QStringLiteral("CTL"), QStringLiteral("A.CTL")},
        {QStringLiteral("TX_HUILE"), QStringLiteral("A.TX_HUILE")},
        {QStringLiteral("DESIG_ART"), QStringLiteral("B.DESIG")},
        {QStringLiteral("COND"), QStringLiteral("B.COND")},
        {QStringLiteral("EMBALLAGE"), QStringLiteral("B.EMBALLAGE")},
        {QStringLiteral("REF"), QStringLiteral("B.REF")},
        {QStringLiteral("UM"), QStringLiteral("B.UM")},
        {QStringLiteral("QT_ST"), QStringLiteral("B.QT_ST")},
        {QStringLiteral("CODE_B"), QStringLiteral("B.CODE_B")},
        {QStringLiteral("LIB_QTE"), QStringLiteral("A.QTE")},
        {QStringLiteral("LIB_PU"), QStringLiteral("A.P_UNIT")},
        {QStringLiteral("LIB_TVA"), QStringLiteral("A.TVA")},
        {QStringLiteral("LIB_REMISE"), QStringLiteral("A.REMISE")},
        {QStringLiteral("LIB_TX_HUILE"), QStringLiteral("A.TX_HUILE")},
        {QStringLiteral("LIB_TOTAL"), QStringLiteral("A.P_UNIT * A.QTE")},
        {QStringLiteral("LIB_DESIG"), QStringLiteral("B.DESIG")},
        {QStringLiteral("LIB_ID_ART"), QStringLiteral("A.ID_ART")},
        {QStringLiteral("PACK"), QStringLiteral("B.COND")},
    };
    // The result is joined into the ORDER BY text, where a parameter cannot stand, so it is always
    // one of the fixed texts above and never the caller's string. Prefix A is the line table and B
    // the article table FART. Case and outer spaces are ignored.
    return keys.value(field.trimmed().toUpper(), QStringLiteral("B.DESIG"));
}

void DocumentEditor::SortLinesByField(const QString& field) {
    if (IdFact <= 0 || !Grid->queryModel()->isOpen()) return;
    const QString key = LineSortKey(field);
    // A second click on the same order sorts descending, a third ascending again.
    const QString ascending = key + QStringLiteral(", A.NUM");
    // For QTE the first click gives "A.QTE, A.NUM", the second "A.QTE DESCENDING, A.NUM", and the
    // third no longer matches the ascending text and returns to it. Since the key is compared and
    // not the field, LIB_QTE after QTE counts as a second click. A.NUM keeps lines with equal
    // values in their present order.
    m_lineOrder = m_lineOrder == ascending ? key + QStringLiteral(" DESCENDING, A.NUM") : ascending;
    m_lineSortField = field;
    // Number and article must be read now: the next step but one drops the query, and the grid
    // then has no current row to ask.
    const int num = CurrentLineNum();
    const qint64 idArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    // The columns as the user laid them out survive the new query.
    const QByteArray header = Grid->horizontalHeader()->saveState();
    // Setting an empty query releases the old one before the lines are renumbered or opened again.
    Grid->queryModel()->setQuery(std::unique_ptr<fb::Query>());
    // The destructor puts the columns back on each way out: the early return, the normal end, and
    // an exception thrown by a query.
    struct RestoreHeader {
        TDBGrid* grid;
        QByteArray state;
        ~RestoreHeader() { grid->horizontalHeader()->restoreState(state); }
    } restore{Grid, header};
    // Without the write right only the view is ordered.
    if (!MayWrite || !isOwnDocument() || !mayChangeSaved()) {
        openLines(IdFact);
        LineCount = Grid->queryModel()->rowCount();
        // The stored numbers have not changed on this path, so the old number still finds the
        // line. After the renumbering below it would point to another one, hence the search by
        // article there.
        LocateLine(num);
        return;
    }
    // The lines take their numbers in the new order and are read once, afterwards.
    const doc::LineTable& t = doc::CheckedLineTable(m_cfg.detailTable);
    RunLineStep([&] {
        // The left join keeps lines whose ID_ART has no row in FART. An inner join would leave
        // them out of the list that gives the new numbers.
        fb::Query ordered(dm().NARDEX,
                          QStringLiteral("SELECT A.NUM FROM ") + t.name +
                              QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE "
                                             "A.ID_FACT=:ID_FACT ORDER BY ") +
                              m_lineOrder);
        ordered.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        dm().RenumberLines(ordered, t.name, IdFact);
    });
    // The current article is found again under its new number.
    UQueryModel* m = Grid->queryModel();
    const int cArt = m->fieldIndex(QStringLiteral("ID_ART"));
    // The first row with the article wins, so with the same article on several lines the selection
    // may land on another of them. With no match the selection stays as the reload left it.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->peek(r, cArt).toLongLong() == idArt) {
            Grid->setCurrentRowIndex(r);
            break;
        }
    enableLineCommands();
}

// ------------------------------------------------------------------ quantity, price, VAT

int DocumentEditor::LineDepotOf(int num) const {
    const doc::LineTable& t = doc::CheckedLineTable(m_cfg.detailTable);
    // The answer is -1 for a table without ID_DEPOT, for a line that is not found and for a null
    // depot alike. Callers cannot tell these apart.
    if (!t.has(QStringLiteral("ID_DEPOT")) || IdFact <= 0) return -1;
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT ID_DEPOT FROM ") + t.name + QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
    q.Open();
    return q.Eof() || q.FieldByIndex(0).IsNull() ? -1 : int(q.FieldByIndex(0).AsInteger());
}

void DocumentEditor::StepLineQuantity(int step) {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    const int num = CurrentLineNum();
    if (num < 0) return;
    // Sub-totals, texts and blank lines have no quantity to step.
    if (Grid->fieldValue(QStringLiteral("CTL")).toString().trimmed() != doc::ctlArticle) return;
    if (lineWriteDenied()) return;
    // Quantities are stored with the document's sign and handled here without it. With sign -1 a
    // stored QTE of -3 is read as 3, a step up makes 4, and -4 is written back; the quota gets the
    // change as -1.
    const int sign = doc::NormalizedSign(documentSign());
    const qint64 idArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    const Money cond = moneyValue(Grid->fieldValue(QStringLiteral("COND")));
    // With packs in use and a COND of 12, one key press moves the quantity by 12. Without the
    // setting, or with COND null or zero, it moves by 1.
    const Money change = Money(step) * (WC().UsePack && cond > Money(0) ? cond : Money(1));
    const Money stored = moneyValue(Grid->fieldValue(QStringLiteral("QTE"))) * Money(sign);
    const Money typed = stored + change;
    // A step that would reach zero or less is ignored: 1 stays 1 when - is pressed. Every check up
    // to RunLineStep leaves by a plain return, so a refusal leaves the stored line untouched.
    if (typed <= Money(0)) return;
    // A line grown takes the growth from its own depot's stock.
    if (m_cfg.kind == doc::KindSale && step > 0) {
        doc::StockQuery stock;
        stock.idArt = idArt;
        stock.idDepot = LineDepotOf(num);
        stock.quantity = typed;
        // This is the stored quantity again, so going from 5 to 6 passes 6 with an old quantity of
        // 5. The line's present share can then be told from the growth.
        stock.oldQuantity = typed - change;
        stock.sign = sign;
        stock.title = Grid->fieldValue(QStringLiteral("LIB_DESIG")).toString().trimmed();
        if (!doc::SaleStockAllows(dm().NARDEX, stock)) return;
    }
    const doc::LineTable& t = doc::CheckedLineTable(m_cfg.detailTable);
    // A step up is held to the customer's quota and credit ceiling as the
    // quantity dialog holds an edit of the line.
    if (doc::CountsQuota(t.name) && sign == 1 && step > 0) {
        const QString title = Grid->fieldValue(QStringLiteral("LIB_DESIG")).toString().trimmed();
        if (!doc::QuotaAllows(partyId(), idArt, typed, stored, title)) return;
        // The ceiling is asked about the increase only: the line's total at the new quantity less
        // its stored total.
        const Money growth = doc::StoredLineTotalAt(dm().NARDEX, t.name, IdFact, num, typed) -
            doc::StoredLineTotal(dm().NARDEX, t.name, IdFact, num);
        if (!doc::CustomerCeilingAllows(dm().NARDEX, partyId(), paymentModeForLines(), sign, growth)) return;
    }
    // The price follows the quantity (a bracket), both ways, while it is the
    // one the price rule gives.
    std::optional<Money> price;
    if (doc::UsesBracketPrices(m_cfg.kind) && t.has(QStringLiteral("P_UNIT"))) {
        doc::PriceQuery pq;
        pq.kind = m_cfg.kind;
        pq.idArt = idArt;
        pq.idClient = partyId();
        pq.category = ClientCategory;
        pq.quantity = typed;
        pq.prices = linePrices();
        const Money storedPrice = moneyValue(Grid->fieldValue(QStringLiteral("P_UNIT")));
        const Money follows = doc::PriceForQuantity(dm().NARDEX, pq, stored, storedPrice);
        // An unchanged price leaves the optional empty. The UPDATE then does not mention P_UNIT,
        // and the binding below tests the same optional so that no value is set for a parameter
        // the text lacks.
        if (follows != storedPrice) price = follows;
    }
    RunLineStep([&] {
        fb::Query q(dm().NARDEX,
                    QStringLiteral("UPDATE ") + t.name + QStringLiteral(" SET QTE=:QTE") +
                        (price ? QStringLiteral(", P_UNIT=:P_UNIT") : QString()) +
                        QStringLiteral(" WHERE (ID_FACT=:ID_FACT) AND (ID_ART=:ID_ART) AND (NUM=:NUM)"));
        q.ParamByName(QStringLiteral("QTE")).AsDecimal(typed * Money(sign));
        if (price) q.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(*price);
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        // ID_ART is matched beside the number, so a line that took this number after the grid was
        // read is not changed in place of the intended one.
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        q.ExecSQL();
        // The customer's quota follows the line, as an edit through the
        // quantity dialog does.
        doc::CountLineQuota(dm().NARDEX, t.name, IdFact, idArt, change * Money(sign));
        NoteChangedLines(num, num);
    });
    LocateLine(num);
    // Comes after LocateLine because the check reads the article and the quantity from the grid's
    // current row, which must be the stepped line with its new quantity.
    if (WC().UseSerialNumbers) CheckSerialNumbers();
}

void DocumentEditor::mnLastPriceClick() {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    const int num = CurrentLineNum();
    if (num < 0 || Grid->fieldValue(QStringLiteral("CTL")).toString().trimmed() != doc::ctlArticle) return;
    // The party code is turned into a number for the price window further down; a text that is not
    // one would become 0 there.
    if (!IsNumber(edCdClient->text().trimmed())) return;
    if (lineWriteDenied()) return;
    const qint64 idArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    TfrmLastPrice w(this);
    w.lClient->setText(lClient->text());
    w.lArticle->setText(Grid->fieldValue(QStringLiteral("DESIG_ART")).toString().trimmed());
    w.Side = m_cfg.supplierSide ? QStringLiteral("F") : QStringLiteral("C");
    w.IdParty = edCdClient->text().trimmed().toLongLong();
    w.IdArt = idArt;
    // A price of -1 means that none was picked, even if the window was accepted. Zero is not
    // caught here and is applied like other prices.
    if (ShowModal(&w) != QDialog::Accepted || w.Price == Money(-1)) return;
    const Money price = w.Price;
    const doc::LineTable& t = doc::CheckedLineTable(m_cfg.detailTable);
    // nullopt stands for the stored quantity, so the difference comes from the new price alone.
    // The check precedes the update, and a refusal leaves the old price.
    if (doc::CountsQuota(t.name) &&
        !doc::CustomerCeilingAllows(dm().NARDEX, partyId(), paymentModeForLines(), doc::NormalizedSign(documentSign()),
                                    doc::StoredLineTotalAt(dm().NARDEX, t.name, IdFact, num, std::nullopt, price) -
                                        doc::StoredLineTotal(dm().NARDEX, t.name, IdFact, num)))
        return;
    RunLineStep([&] {
        fb::Query q(dm().NARDEX,
                    QStringLiteral("UPDATE ") + t.name +
                        QStringLiteral(" SET P_UNIT=:P_UNIT WHERE ID_FACT=:ID_FACT AND NUM=:NUM AND "
                                       "ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(price);
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.ExecSQL();
        NoteChangedLines(num, num);
    });
    LocateLine(num);
}

void DocumentEditor::mnApplyTvaClick() {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    // The question opens with the default rate, and InputQuery puts the user's answer into the
    // same variable.
    QString value = FormatCurrency(WC().DefaultTVA).trimmed();
    if (!InputQuery(QStringLiteral("Appliquer une TVA"), QStringLiteral("Tapez le taux de TVA : "), value, this))
        return;
    // A rate is a number from 0 to 100.
    const std::optional<Money> rate = Money::parse(value.trimmed().remove(QLatin1Char(' ')));
    // The empty case has to be tested first, since the two comparisons read the value. Both 0 and
    // 100 are accepted.
    if (!rate || *rate < Money(0) || *rate > Money(100)) {
        InfoBox(QStringLiteral("Le taux de TVA est incorrect !"));
        return;
    }
    const int num = CurrentLineNum();
    const doc::LineTable& t = doc::CheckedLineTable(m_cfg.detailTable);
    // A higher rate makes a customer on credit owe more.
    if (doc::CountsQuota(t.name) &&
        !doc::CustomerCeilingAllows(dm().NARDEX, partyId(), paymentModeForLines(), doc::NormalizedSign(documentSign()),
                                    doc::StoredLinesTotal(dm().NARDEX, t.name, IdFact, *rate) -
                                        doc::StoredLinesTotal(dm().NARDEX, t.name, IdFact)))
        return;
    RunLineStep([&] {
        // The condition names only the document, so sub-total, text and blank lines receive the
        // rate too.
        fb::Query q(dm().NARDEX,
                    QStringLiteral("UPDATE ") + t.name + QStringLiteral(" SET TVA=:TVA WHERE (ID_FACT=:ID_FACT)"));
        q.ParamByName(QStringLiteral("TVA")).AsDecimal(*rate);
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ExecSQL();
    });
    LocateLine(num);
}

// ------------------------------------------------------------------ serial numbers

int DocumentEditor::serialTypeId() const {
    // A credit note's serials are units coming back: returned by a customer,
    // or returned to a supplier.
    const int sign = doc::NormalizedSign(documentSign());
    // The first argument tells purchase from sale, and the sign tells a return from an ordinary
    // document. Other kinds get -1, which callers test as "no serials here".
    if (m_cfg.kind == doc::KindSale) return serials::TypeFor(false, sign);
    if (m_cfg.kind == doc::KindPurchase) return serials::TypeFor(true, sign);
    return -1;
}

void DocumentEditor::ShowLineSerials() {
    if (IdFact <= 0 || serialTypeId() < 0 || CurrentLineNum() < 0) return;
    TfrmListNoSerie w(this);
    // Despite its name, this field takes the serial type number, not a yes or no.
    w.IsSale = serialTypeId();
    w.IdFact = IdFact;
    w.IdArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    w.Desig = Grid->fieldValue(QStringLiteral("LIB_DESIG")).toString().trimmed();
    // The sign turns a credit note's negative quantity positive. The fraction is then cut, not
    // rounded, because serials count whole units: 2.75 asks for 2.
    const Money typed =
        moneyValue(Grid->fieldValue(QStringLiteral("QTE"))) * Money(doc::NormalizedSign(documentSign()));
    w.Qte = int(typed.truncDecimals(0).toString(0).toLongLong());
    w.IdParty = partyId();
    w.NoFact = LoadedNoFact;
    w.DFact = m_row.value(QStringLiteral("DFACT")).toDate();
    w.RightName = m_cfg.rightsObject;
    ShowModal(&w);
}

void DocumentEditor::CheckSerialNumbers() {
    if (!WC().UseSerialNumbers || serialTypeId() < 0 || CurrentLineNum() < 0) return;
    // With a sign of -1 the user only gets a reminder; serials are neither counted nor shown.
    if (doc::NormalizedSign(documentSign()) == -1) {
        InfoBox(QStringLiteral("N'oubliez pas de mettre à jour les n° de série !"));
        return;
    }
    fb::Query q(dm().NARDEX,
                QStringLiteral("SELECT COUNT(*) AS NB_SERIE FROM T_NO_SERIE WHERE (ID_FACT=:ID_FACT) AND "
                               "(TYPE_ID=:TYPE_ID) AND (ID_ART=:ID_ART)"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("TYPE_ID")).AsInteger(serialTypeId());
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong());
    q.Open();
    const qint64 count = q.FieldByName(QStringLiteral("NB_SERIE")).AsInteger();
    // Closed before the messages and the serials window, so the query is not held open while the
    // user decides.
    q.Close();
    const Money typed = moneyValue(Grid->fieldValue(QStringLiteral("QTE"))).abs().truncDecimals(0);
    // An article without any serial passes silently. With 3 units and 2 serials the message
    // appears and the serials window opens; 2.5 units and 2 serials agree, since the fraction is
    // cut.
    if (count > 0 && Money(count) != typed) {
        InfoBox(
            QStringLiteral("Il y a une incohérence entre le nombre d'articles vendus et le nombre de n° de série "
                           "saisis !\rVeuillez vérifier SVP."));
        ShowLineSerials();
    }
}

// ------------------------------------------------------------------ painting

DocumentEditor::LineCellStyle DocumentEditor::lineCellStyle(int row) const {
    // An empty style means "draw as usual", which is what an article line and a row out of range
    // get.
    LineCellStyle s;
    UQueryModel* m = Grid->queryModel();
    if (row < 0 || row >= m->rowCount()) return s;
    const QString ctl = m->fieldValue(row, QStringLiteral("CTL")).toString().trimmed();
    if (ctl == doc::ctlSubTotal) {
        s.background = QColor(Qt::white);
        s.text = QColor(Qt::red);
        s.bold = s.underline = true;
        s.family = QStringLiteral("Arial");
        s.pointSize = 10;
    } else if (ctl != doc::ctlArticle) {
        // Text and blank lines: bold navy on white.
        s.background = QColor(Qt::white);
        s.text = QColor(0, 0, 0x80);
        s.bold = true;
    }
    // Tested last so that the red background replaces the one set by kind; text colour and font
    // stay. A DeleteMarkNum of -100 means that no line is marked.
    if (DeleteMarkNum != -100 && m->fieldValue(row, QStringLiteral("NUM")).toInt() == DeleteMarkNum)
        s.background = QColor(Qt::red);
    return s;
}

std::optional<QString> DocumentEditor::lineCellText(int row, const QString& field) const {
    // Returning nothing lets the model's text stand, while an empty string blanks the cell.
    // LineRowDelegate relies on that difference.
    UQueryModel* m = Grid->queryModel();
    if (row < 0 || row >= m->rowCount()) return std::nullopt;
    const QString f = field.toUpper();
    const QString ctl = m->fieldValue(row, QStringLiteral("CTL")).toString().trimmed();
    if (ctl == doc::ctlSubTotal) {
        const int w = dashWidth(f);
        // On a sub-total LIB_QTE shows 15 dashes and LIB_REMISE 6, in place of values that mean
        // nothing there.
        if (w > 0) return kDashes.left(w);
        return std::nullopt;
    }
    if (f == QLatin1String("PACK")) {
        if (ctl != doc::ctlArticle) return QString();
        const Money cond = moneyValue(m->fieldValue(row, QStringLiteral("COND")));
        // A null COND also arrives here as zero, so this test guards the division below.
        if (cond.isZero()) return QString();
        // A quantity of 30 with 12 to the pack shows as 2.5 followed by the packaging name. A
        // negative stored quantity keeps its minus sign.
        return plainNumber(moneyValue(m->fieldValue(row, QStringLiteral("QTE"))) / cond) + QLatin1Char(' ') +
            m->fieldValue(row, QStringLiteral("EMBALLAGE")).toString().trimmed();
    }
    return std::nullopt;
}
