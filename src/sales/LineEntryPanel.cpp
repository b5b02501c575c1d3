/*
 * Runs line entry inside the invoice editor: a typed code becomes an article, the article gets a
 * proposed price, and the checked values become a line of FDET. Enter drives it through
 * eventFilter and enterFrom, field by field, until the last visible one calls SaveEntryLine, which
 * runs saveChecks and then writeLine. Mode, EditNum and PanelOldQty tell a new line from a changed
 * one and must be set before the checks run. m_rulePrice remembers the rule's price, so that a new
 * quantity can reprice the line. The functions of TFrmFact at the end place the panel under the
 * grid and hand it keys and double clicks.
 */
#include "sales/LineEntryPanel.h"
#include "documents/LinePrice.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/RightsObjects.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "documents/ClientLimits.h"
#include "documents/DocKinds.h"
#include "documents/DocModel.h"
#include "documents/DocValues.h"
#include "documents/LineChecks.h"
#include "sales/LineSerials.h"
#include "documents/LineStore.h"
#include "documents/LineWriter.h"
#include "sales/UFact.h"
#include "sales/UQte_Fields.h"
#include "ui/UEditHelpers.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"

namespace {

// Colours of the fields ($BBGGRR in the settings: $B7F0FB, $E6E6E6, $AAFDCD).
const QColor kEditColor(0xFB, 0xF0, 0xB7);
// Grey marks what cannot be typed: the code of an existing line, and the designation when
// EditDesignation is off.
const QColor kGreyColor(0xE6, 0xE6, 0xE6);
// Background of the price box when the proposal comes from the customer's own price.
const QColor kSpecialPriceColor(0xCD, 0xFD, 0xAA);
const QColor kFlashColor(Qt::red);

const QString kSection = QStringLiteral("ADD_ART");

// Changes the Base role alone, on a copy of the widget's palette, so its other colours stay.
void paint(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

QColor windowColor() { return QApplication::palette().color(QPalette::Base); }

// The formats of the panel's fields, read as every typed number is.
NumericFormat quantityFormat() {
    return qtefields::DocumentQuantityFormat(true); // a negative quantity is told by the line checks
}

QString qtyText(Money m) { return m.toString(); }

} // namespace

LineEntryPanel::LineEntryPanel(TFrmFact* editor, QWidget* parent) : QWidget(parent), m_editor(editor) {
    setObjectName(QStringLiteral("pnlSaisie"));
    // The panel starts closed at height 0; m_slide animates this same maximumHeight to open it.
    setMaximumHeight(0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 22, 0);
    row->setSpacing(4);
    // Stacks a caption, its field and, for price, VAT and discount, the label that takes the
    // field's place when it is hidden. The caption is returned for callers that must name, hide or
    // disable it.
    auto column = [this, row](const QString& caption, QWidget* field, QWidget* behind = nullptr, int stretch = 0) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        auto* label = new QLabel(caption, this);
        box->addWidget(label);
        box->addWidget(field);
        if (behind) box->addWidget(behind);
        row->addLayout(box, stretch);
        return label;
    };
    // Every field made here reports to eventFilter, which is how Enter and double clicks reach the
    // panel.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->installEventFilter(this);
        return e;
    };
    edCode = edit("edCode");
    edCode->setProperty("tag", -1);
    lCode = column(QStringLiteral("Code/Réfs."), edCode);
    lCode->setObjectName(QStringLiteral("lCode"));
    edDesig = edit("edDesig");
    edDesig->setFixedWidth(WC().UsePack ? 240 : 295);
    column(QStringLiteral("Désignation"), edDesig, nullptr, 1);
    edPack = edit("edPack");
    QLabel* lPack = column(QStringLiteral("Pack"), edPack);
    edQte = edit("edQte");
    column(QStringLiteral("Quantité"), edQte);
    cmbPrix = new QComboBox(this);
    cmbPrix->setObjectName(QStringLiteral("cmbPrix"));
    cmbPrix->setEditable(true);
    // A price typed by hand stays in the edit text and is not added to the list of proposed
    // prices.
    cmbPrix->setInsertPolicy(QComboBox::NoInsert);
    cmbPrix->installEventFilter(this);
    // A key or a double click may arrive at the combo box or at the line edit inside it, so both
    // are filtered, and enterFrom and eventFilter test for both.
    cmbPrix->lineEdit()->installEventFilter(this);
    dbPrix = new QLabel(this);
    dbPrix->setObjectName(QStringLiteral("dbPrix"));
    dbPrix->installEventFilter(this);
    column(QStringLiteral("P. Unitaire"), cmbPrix, dbPrix);
    edTva = edit("edTva");
    dbTva = new QLabel(this);
    dbTva->setObjectName(QStringLiteral("dbTva"));
    dbTva->installEventFilter(this);
    column(QStringLiteral("TVA"), edTva, dbTva);
    edRem = edit("edRem");
    dbRem = new QLabel(this);
    dbRem->setObjectName(QStringLiteral("dbRem"));
    dbRem->installEventFilter(this);
    column(QStringLiteral("Remise"), edRem, dbRem);
    btnSaveDet = new QPushButton(QStringLiteral("OK"), this);
    btnSaveDet->setObjectName(QStringLiteral("btnSaveDet"));
    // Enter belongs to enterFrom; in a dialog an auto-default button could answer it as well.
    btnSaveDet->setAutoDefault(false);
    row->addWidget(btnSaveDet, 0, Qt::AlignBottom);

    const bool pack = WC().UsePack;
    edPack->setVisible(pack);
    lPack->setVisible(pack);
    edDesig->setReadOnly(!WC().EditDesignation);
    const IniFile ini(DossierIniFile());
    // Each choice counts as visible until the destructor has stored something else.
    SetPriceListVisible(ini.ReadBool(kSection, QStringLiteral("PRIX"), true));
    SetTvaVisible(ini.ReadBool(kSection, QStringLiteral("TVA"), true));
    SetRemiseVisible(ini.ReadBool(kSection, QStringLiteral("REMISE"), true));

    m_slide = new QPropertyAnimation(this, "maximumHeight", this);
    m_slide->setDuration(44); // 22 steps of 2 pixels
    m_flash = new QTimer(this);
    m_flash->setSingleShot(true);
    connect(m_flash, &QTimer::timeout, this, [this] {
        // Five times red for 100 ms, then the normal colour for 50 ms.
        const bool red = m_flashSteps % 2 == 0;
        paint(edCode, red ? kFlashColor : windowColor());
        // Steps 0 to 9 alternate, even ones red and odd ones normal. Step 9 paints the normal
        // colour and starts no further timer, so a flash ends clean after about 700 ms: four
        // rounds of 150 ms and a last red of 100 ms.
        if (++m_flashSteps < 10) m_flash->start(red ? 100 : 50);
    });
    // textEdited comes from typing only, unlike textChanged, so the setText calls of the panel
    // itself do not set off the conversion between packs and quantity.
    connect(edPack, &QLineEdit::textEdited, this, [this] { onPackChanged(); });
    connect(edQte, &QLineEdit::textEdited, this, [this] { onQteChanged(); });
    // The labels copy their fields on each change, so they are already right when a double click
    // puts them in the field's place.
    connect(cmbPrix, &QComboBox::currentTextChanged, this, [this](const QString& t) { dbPrix->setText(t); });
    connect(edTva, &QLineEdit::textChanged, this, [this](const QString& t) { dbTva->setText(t); });
    connect(edRem, &QLineEdit::textChanged, this, [this](const QString& t) { dbRem->setText(t); });
    connect(btnSaveDet, &QPushButton::clicked, this, [this] { RunAction([this] { SaveEntryLine(); }); });
    clearFields();
}

LineEntryPanel::~LineEntryPanel() {
    IniFile ini(DossierIniFile());
    // isHidden gives the field's own setting. isVisible would also be false when the panel or its
    // window is not shown, and would store a wrong choice.
    ini.WriteBool(kSection, QStringLiteral("PRIX"), !cmbPrix->isHidden());
    ini.WriteBool(kSection, QStringLiteral("TVA"), !edTva->isHidden());
    ini.WriteBool(kSection, QStringLiteral("REMISE"), !edRem->isHidden());
}

// The header's AVOIR decides when it holds a valid value; otherwise the editor's Avoir field does.
// Quantities are multiplied by this sign when read from a line and again when written.
int LineEntryPanel::sign() const {
    return doc::NormalizedSign(m_editor->headerValue(QStringLiteral("AVOIR")).isValid()
                                   ? m_editor->headerValue(QStringLiteral("AVOIR")).toInt()
                                   : m_editor->Avoir);
}

// Callers treat any value below 1 as no article, not just the -1 set by clearFields.
qint64 LineEntryPanel::articleId() const { return edCode->property("tag").toLongLong(); }

bool LineEntryPanel::flashing() const { return m_flash->isActive(); }

QLineEdit* LineEntryPanel::firstQuantityField() const { return edPack->isHidden() ? edQte : edPack; }

void LineEntryPanel::focusQuantity(QLineEdit* field) {
    field->setFocus();
    field->selectAll();
}

// Exactly one of the field and its label is shown. Hiding changes the display only: saveChecks and
// writeLine still read the hidden field's text.
void LineEntryPanel::SetPriceListVisible(bool on) {
    cmbPrix->setVisible(on);
    dbPrix->setVisible(!on);
}

void LineEntryPanel::SetTvaVisible(bool on) {
    edTva->setVisible(on);
    dbTva->setVisible(!on);
}

void LineEntryPanel::SetRemiseVisible(bool on) {
    edRem->setVisible(on);
    dbRem->setVisible(!on);
}

void LineEntryPanel::ToggleEntryPanel(bool open) {
    // IsOpen changes at once, before the slide has ended, so a key pressed meanwhile sees the
    // state asked for.
    IsOpen = open;
    m_slide->stop();
    // Starting from the present height lets a slide be turned round halfway without a jump.
    m_slide->setStartValue(maximumHeight());
    m_slide->setEndValue(open ? OpenHeight : 0);
    m_slide->start();
}

// Leaves out edCode, whose colour depends on the mode and is set by the callers. The grey of a
// read-only designation goes on last, over the common colour.
void LineEntryPanel::paintFields(const QColor& c) {
    for (QWidget* w : std::initializer_list<QWidget*>{edDesig, edPack, edQte, cmbPrix, edTva, edRem}) paint(w, c);
    if (!WC().EditDesignation) paint(edDesig, kGreyColor);
}

// Empties the fields and forgets the article and its rule price, but leaves Mode, EditNum and
// PanelOldQty alone; OpenNewLine resets those itself.
void LineEntryPanel::clearFields() {
    edCode->clear();
    edCode->setProperty("tag", -1);
    edDesig->clear();
    PackSize = Money(1);
    m_stock = Money(0);
    // Without a remembered price followPriceRule returns at once, so typing a quantity before an
    // article is found asks for no price.
    m_rulePrice.reset();
    {
        const QSignalBlocker a(edPack), b(edQte);
        edPack->setText(QStringLiteral("1"));
        edQte->setText(QStringLiteral("1"));
    }
    cmbPrix->clear();
    cmbPrix->setEditText(QStringLiteral("0.00"));
    dbPrix->setText(QStringLiteral("0.00"));
    edTva->setText(QStringLiteral("0"));
    edRem->setText(QStringLiteral("0"));
    paintFields(windowColor());
}

void LineEntryPanel::OpenNewLine() {
    Mode = 0;
    EditNum = -1;
    // With an old quantity of 0 the checks and the serial follow-up take the whole typed quantity
    // as new.
    PanelOldQty = Money(0);
    edCode->setEnabled(true);
    lCode->setEnabled(true);
    clearFields();
    paint(edCode, windowColor());
    if (!IsOpen) ToggleEntryPanel(true);
    edCode->setFocus();
}

void LineEntryPanel::OpenCurrentLine() {
    TDBGrid* grid = m_editor->Grid;
    const int num = m_editor->CurrentLineNum();
    // Only article lines can be changed here. On any other line nothing happens, except that an
    // empty document gets the panel for a first line.
    if (num < 0 || grid->fieldValue(QStringLiteral("CTL")).toString().trimmed() != doc::ctlArticle) {
        if (m_editor->LineCount == 0) OpenNewLine();
        return;
    }
    // A grid value may arrive as Money or as another type; the latter is read from its text, and a
    // missing or null one counts as 0.
    auto money = [grid](const char* f) {
        const QVariant v = grid->fieldValue(QLatin1String(f));
        if (!v.isValid() || v.isNull()) return Money(0);
        return v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>() : Money::fromString(v.toString());
    };
    Mode = 1;
    EditNum = num;
    const int s = sign();
    // The article of an existing line cannot be changed: the update in writeLine names quantity,
    // price, VAT and discount only.
    edCode->setEnabled(false);
    lCode->setEnabled(false);
    paint(edCode, kGreyColor);
    edCode->setProperty("tag", grid->fieldValue(QStringLiteral("ID_ART")).toLongLong());
    edCode->setText(grid->fieldValue(QStringLiteral("CODE_B")).toString().trimmed());
    // The line's own designation comes first, the article's only when the line has none.
    const QString own = grid->fieldValue(QStringLiteral("DESIG_DET")).toString().trimmed();
    edDesig->setText(own.isEmpty() ? grid->fieldValue(QStringLiteral("DESIG_ART")).toString().trimmed() : own);
    const Money cond = money("COND");
    // PackSize divides the quantity below and in onQteChanged, so it must stay above 0.
    PackSize = cond > Money(0) ? cond : Money(1);
    m_stock = money("QT_ST");
    // Undoes the stored sign: on a credit note with sign -1, a stored -3 is shown as 3.
    const Money quantity = money("QTE") * Money(s);
    PanelOldQty = quantity;
    {
        const QSignalBlocker a(edPack), b(edQte);
        edQte->setText(qtyText(quantity));
        // With a pack of 6, a quantity of 12 shows 2 packs.
        edPack->setText(qtyText(quantity / PackSize));
    }
    cmbPrix->clear();
    cmbPrix->addItem(FormatCurrency(money("P_UNIT")).trimmed());
    {
        // A line at the price the rule gives its quantity follows a change
        // of its quantity; a price chosen stays.
        const doc::PriceQuery q = priceQuery(articleId(), quantity);
        const Money ruled = doc::ProposeSalePrice(DM()->NARDEX, q).price;
        // The saved price is compared with what the rule gives today for the same quantity. When
        // they differ, the empty value keeps followPriceRule from touching the line's price.
        m_rulePrice = ruled == money("P_UNIT") ? std::optional<Money>(ruled) : std::nullopt;
    }
    cmbPrix->setCurrentIndex(0);
    dbPrix->setText(cmbPrix->currentText());
    edTva->setText(edTva->isHidden() ? QStringLiteral("0") : money("TVA").toString());
    edRem->setText(edRem->isHidden() ? QStringLiteral("0") : money("REMISE").toString());
    paintFields(kEditColor);
    if (!IsOpen) ToggleEntryPanel(true);
    focusQuantity(firstQuantityField());
}

// Starting again resets the step count, so a second call during a flash gives a full new one. The
// first red is painted from the event loop, not inside this call.
void LineEntryPanel::flashCode() {
    m_flashSteps = 0;
    m_flash->start(0);
}

// Packs to pieces: 3 packs of 6 write 18 into the quantity. The quantity is what gets checked,
// priced and saved; the pack count is only a way of typing it.
void LineEntryPanel::onPackChanged() {
    if (!WC().UsePack) return;
    {
        const QSignalBlocker block(edQte);
        edQte->setText(qtyText(ReadTypedNumber(edPack->text(), quantityFormat()).value.value_or(Money()) * PackSize));
    }
    followPriceRule();
}

// The reverse of onPackChanged: 18 pieces at a pack of 6 show 3 packs. The price is followed even
// when packs are not used.
void LineEntryPanel::onQteChanged() {
    if (WC().UsePack) {
        const QSignalBlocker block(edPack);
        edPack->setText(qtyText(ReadTypedNumber(edQte->text(), quantityFormat()).value.value_or(Money()) / PackSize));
    }
    followPriceRule();
}

// Finds the article for the typed code, fills the panel and moves to the quantity. An empty code
// flashes the field, an unknown one shows a message; both leave the focus on the code.
void LineEntryPanel::LookupEntryArticle() {
    const QString typed = edCode->text().trimmed();
    if (typed.isEmpty()) {
        flashCode();
        edCode->setFocus();
        return;
    }
    TDM& d = *DM();
    QVariantMap a;
    bool byReference = false;
    {
        BusyCursor busy;
        const QString columns = QStringLiteral(
            "SELECT FIRST 1 ID_ART, CODE_B, DESIG, REF, COND, TVA, P_VENTE, PV1, PV2, PV3, PV4, P_HA, "
            "QT_ST FROM FART WHERE ");
        // Copies the first row into the map under upper-case column names and returns false when
        // there is none. The order by ID_ART makes the lowest id win when several articles match.
        auto read = [&](const QString& where, const QString& name, const QString& value) {
            fb::Query q(d.NARDEX, columns + where + QStringLiteral(" ORDER BY ID_ART"));
            q.ParamByName(name).AsString(value);
            q.Open();
            if (q.Eof()) return false;
            for (int i = 0; i < q.FieldCount(); ++i)
                a.insert(q.FieldByIndex(i).Name().toUpper(), q.FieldByIndex(i).AsVariant());
            return true;
        };
        // The barcode goes first and the reference is tried only when it fails. The text is cut
        // for each column, so a code of 25 characters is compared by its first 20 as a barcode but
        // whole as a reference.
        if (!read(QStringLiteral("CODE_B=:CODE_B"), QStringLiteral("CODE_B"), typed.left(20))) {
            byReference = read(QStringLiteral("REF=:REF"), QStringLiteral("REF"), typed.left(60));
            if (!byReference) a.clear();
        }
    }
    if (a.isEmpty()) {
        InfoBox(QStringLiteral("Ce code/référence est introuvable !"));
        edCode->setFocus();
        return;
    }
    const qint64 id = a.value(QStringLiteral("ID_ART")).toLongLong();
    const QString barcode = a.value(QStringLiteral("CODE_B")).toString().trimmed();
    edCode->setProperty("tag", id);
    // An article without a barcode keeps the typed code on show, cut as the barcode column is.
    edCode->setText(barcode.isEmpty() ? typed.left(20) : barcode);
    edDesig->setText(a.value(QStringLiteral("DESIG")).toString().trimmed());
    const Money cond = a.value(QStringLiteral("COND")).value<Money>();
    PackSize = cond > Money(0) ? cond : Money(1);
    m_stock = a.value(QStringLiteral("QT_ST")).value<Money>();
    {
        const QSignalBlocker x(edPack), y(edQte);
        // Entry starts at one full pack: for a COND of 6 the quantity is 6 and the pack count 1.
        // proposePrices asks for the price of this same quantity.
        edQte->setText(qtyText(PackSize));
        edPack->setText(QStringLiteral("1"));
    }
    edTva->setText(a.value(QStringLiteral("TVA")).value<Money>().toString());
    edRem->setText(QStringLiteral("0"));
    proposePrices(id, a);
    // A reference without barcode takes the typed code as its barcode: that
    // article only (references repeat), and only for a user who may change
    // articles.
    if (byReference && barcode.isEmpty() && d.CanWrite(QString(kObjArticles), WC().CurrentUserId)) {
        d.WriteStep([&] {
            fb::Query q(d.NARDEX, QStringLiteral("UPDATE FART SET CODE_B=:CODE_B WHERE ID_ART=:ID_ART"));
            // Stores the same 20 characters the barcode lookup compares, so the next entry of this
            // code is found by CODE_B at once.
            q.ParamByName(QStringLiteral("CODE_B")).AsString(typed.left(20));
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
            q.ExecSQL();
        });
    }
    focusQuantity(firstQuantityField());
}

// Builds each price question of the panel, whether a line is opened, an article found or a
// quantity changed. Customer, category and price settings come from the editor in all three cases;
// only the article and the quantity differ. The quantity is the positive one shown, not the signed
// one stored.
doc::PriceQuery LineEntryPanel::priceQuery(qint64 idArt, Money quantity) const {
    doc::PriceQuery q;
    q.kind = doc::KindSale;
    q.idArt = idArt;
    q.idClient = m_editor->headerValue(QStringLiteral("ID_CLIENT")).toLongLong();
    q.category = m_editor->ClientCategory;
    q.quantity = quantity;
    q.prices = m_editor->linePrices();
    return q;
}

void LineEntryPanel::proposePrices(qint64 idArt, const QVariantMap&) {
    // The one price rule: the customer's own price, the quantity's bracket,
    // the customer's category, the sale price; then the levels.
    const doc::PriceProposal p = doc::ProposeSalePrice(DM()->NARDEX, priceQuery(idArt, PackSize));
    cmbPrix->clear();
    // The first choice becomes the price shown; the others wait in the list for the user to pick.
    for (const Money& m : p.choices) cmbPrix->addItem(FormatCurrency(m).trimmed());
    cmbPrix->setCurrentIndex(0);
    dbPrix->setText(cmbPrix->currentText());
    // Kept for followPriceRule, which compares it with the price shown to see whether the user has
    // chosen another.
    m_rulePrice = p.price;
    paint(cmbPrix, p.source == doc::PriceProposal::Source::ClientPrice ? kSpecialPriceColor : windowColor());
}

// Say the rule gives 10.00 for 1 piece and 9.00 from 12. Typing 12 finds 10.00 still on show, asks
// again and shows 9.00; typing 1 brings 10.00 back. Had the user entered 9.50, it would differ
// from m_rulePrice and stay.
void LineEntryPanel::followPriceRule() {
    if (!m_rulePrice || articleId() < 1) return;
    const Money qte = ReadTypedNumber(edQte->text(), quantityFormat()).value.value_or(Money());
    const auto shown = ReadTypedNumber(cmbPrix->currentText(), PriceFormat(QString(), 4)).value;
    // A quantity half typed, empty or 0 leaves the price as it is until a usable number stands
    // there.
    if (!(qte > Money(0)) || !shown || *shown != *m_rulePrice) return; // a price the user chose stays
    const Money price = doc::ProposeSalePrice(DM()->NARDEX, priceQuery(articleId(), qte)).price;
    m_rulePrice = price;
    if (price == *shown) return;
    cmbPrix->setEditText(FormatCurrency(price).trimmed());
    dbPrix->setText(cmbPrix->currentText());
}

// Goes from the typed numbers to stock, quota, cost and credit, and stops at the first refusal.
// Nothing is written here. The two out parameters are filled early, so they count only when the
// result is true.
bool LineEntryPanel::saveChecks(Money& quantity, Money& price) {
    const TypedNumber q = ReadTypedNumber(edQte->text(), quantityFormat());
    // Negative input is refused because the document's sign, not the user, makes a quantity
    // negative; 0 passes this test. A refusal from the number reader brings its own message.
    if (!q.value || *q.value < Money(0)) {
        ErrorBox(q.refused() ? q.refusal : QStringLiteral("La Valeur de la quantité est incorrecte !"));
        edQte->setFocus();
        return false;
    }
    quantity = *q.value;
    const auto p = qtefields::TypedLinePrice(doc::KindSale, cmbPrix);
    if (!p) return false;
    price = *p;
    // VAT and discount are only checked here; writeLine reads them again from the fields.
    if (!CheckedNumber(edTva->text(), RateFormat(QStringLiteral("T.V.A")), edTva)) return false;
    if (!CheckedNumber(edRem->text(), RateFormat(QStringLiteral("Remise %")), edRem)) return false;
    if (!qtefields::LineAmountAllowed(quantity, price, edQte)) return false;
    const int s = sign();
    // The stock of the depot the line leaves (a changed line: its own).
    doc::StockQuery stock;
    stock.idArt = articleId();
    // A new line has no depot of its own to name, hence -1.
    stock.idDepot = Mode == 1 ? m_editor->LineDepotOf(EditNum) : -1;
    stock.quantity = quantity;
    // A line raised from 5 to 8 passes 8 with an old quantity of 5; a new line passes 0 as the old
    // one.
    stock.oldQuantity = PanelOldQty;
    stock.sign = s;
    stock.title = edDesig->text().trimmed();
    if (!doc::SaleStockAllows(DM()->NARDEX, stock)) {
        edQte->setFocus();
        return false;
    }
    const qint64 client = m_editor->headerValue(QStringLiteral("ID_CLIENT")).toLongLong();
    // The customer's quota is asked for sales only, not when the sign is that of a credit note.
    if (s == 1 && !doc::QuotaAllows(client, articleId(), quantity, PanelOldQty, edDesig->text().trimmed())) {
        edQte->setFocus();
        return false;
    }
    // A price below cost is asked about, as on every road.
    if (!doc::BelowCostAllows(DM()->NARDEX, doc::KindSale, articleId(), price, m_editor->linePrices(),
                              ReadTypedNumber(edTva->text(), RateFormat(QString())).value.value_or(Money()))) {
        cmbPrix->setFocus();
        return false;
    }
    // The quantity dialog's credit ceiling: what the line adds to the
    // invoice, tax included (a changed line less what it stood at), against
    // what the customer owes with the invoice as stored.
    const int mp = m_editor->headerValue(QStringLiteral("MP")).toInt();
    // Applies to sales on term for a customer whose ceiling is above 0; a ceiling of 0 skips the
    // check.
    if (mp == pmTerm && s == 1 && m_editor->ClientCreditMax > Money(0)) {
        const Money tva = ReadTypedNumber(edTva->text(), RateFormat(QString())).value.value_or(Money());
        const Money remise = ReadTypedNumber(edRem->text(), RateFormat(QString())).value.value_or(Money());
        const LinePrices prices = LinePricesOf(DM()->NARDEX, m_editor->IdFact);
        // A line going from a total of 100 to 130 adds 30; a new line adds its whole total.
        // Quantity about to be merged into an existing line still counts as new here, because
        // writeLine merges after the checks.
        Money growth = doc::LineTotal(price, quantity, remise, tva, Money(), prices);
        if (Mode == 1) growth -= doc::StoredLineTotal(DM()->NARDEX, QStringLiteral("FDET"), m_editor->IdFact, EditNum);
        if (!doc::CustomerCeilingAllows(DM()->NARDEX, client, mp, s, growth)) {
            focusQuantity(firstQuantityField());
            return false;
        }
    }
    return true;
}

// The way in for both the button and Enter. The article, the state of the document and the right
// to write are tested before saveChecks, so none of its questions appear for a line that could not
// be written anyway.
void LineEntryPanel::SaveEntryLine() {
    if (articleId() < 1) {
        flashCode();
        edCode->setFocus();
        return;
    }
    if (m_editor->IdFact <= 0 || m_editor->EditState == QLatin1String("I")) return;
    if (m_editor->lineWriteDenied()) return;
    Money quantity, price;
    if (!saveChecks(quantity, price)) return;
    writeLine(quantity, price);
}

// Writes the line as an insert or an update, then readies the panel for what follows. It relies on
// saveChecks having passed, and on EditNum when Mode is 1.
void LineEntryPanel::writeLine(Money quantity, Money price) {
    TDM& d = *DM();
    const qint64 idFact = m_editor->IdFact;
    const qint64 idArt = articleId();
    const int s = sign();
    int num = EditNum;
    const Money tva = ReadTypedNumber(edTva->text(), RateFormat(QString())).value.value_or(Money());
    const Money remise = ReadTypedNumber(edRem->text(), RateFormat(QString())).value.value_or(Money());
    // The change of this line's quantity (its serials follow it).
    const Money quantityChange = (quantity - PanelOldQty) * Money(s);
    // A new line for an article already on the invoice needs the user's consent. Answering no
    // leaves the panel as typed and writes nothing.
    if (Mode == 0) {
        fb::Query q(d.NARDEX, QStringLiteral("SELECT FIRST 1 NUM FROM FDET WHERE ID_FACT=:ID_FACT AND ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.Open();
        if (!q.Eof()) {
            q.Close();
            if (MsgBox(doc::AlreadyOnInvoiceQuestion(s), mtConfirmation, mbYesNo) != mrYes) return;
            // The line of that article at that price, rate and discount
            // receives the quantity; a line the customer was given on other
            // terms (an imported delivery note's discount) keeps them, and
            // the quantity goes on a line of its own.
            fb::Query same(d.NARDEX,
                           QStringLiteral("SELECT FIRST 1 NUM, QTE FROM FDET WHERE (ID_FACT=:ID_FACT) AND "
                                          "(ID_ART=:ID_ART) AND (P_UNIT=:P_UNIT) AND (CTL='1') AND "
                                          "(COALESCE(TVA, 0)=:TVA) AND (COALESCE(REMISE, 0)=:REMISE) ORDER BY NUM"));
            same.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
            same.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
            same.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(price);
            same.ParamByName(QStringLiteral("TVA")).AsDecimal(tva);
            same.ParamByName(QStringLiteral("REMISE")).AsDecimal(remise);
            same.Open();
            if (!same.Eof()) {
                num = int(same.FieldByName(QStringLiteral("NUM")).AsInteger());
                // On a credit note a stored -3 and a typed 2 give -3 x -1 + 2 = 5, written below
                // as -5. quantityChange was taken before this sum, so the serials follow the 2
                // added and not the 5.
                quantity = same.FieldByName(QStringLiteral("QTE")).AsDecimal() * Money(s) + quantity;
                // From here the entry is an update of the line found, so the panel closes
                // afterwards as it does for any changed line.
                Mode = 1;
                EditNum = num;
            }
        }
    }
    const bool update = Mode == 1;
    bool ok = false;
    try {
        ok = m_editor->RunLineStep([&] {
            // The line goes through the documents' line writer, inside this
            // step (its own follow-up is the step's: none of the dialog's).
            doc::LineStepScope plain{doc::LineStepFollowUp()};
            doc::LineWrite w;
            w.kind = doc::KindSale;
            w.table = QStringLiteral("FDET");
            w.idFact = idFact;
            w.idArt = idArt;
            // Back to the stored form: 5 on a credit note is written as -5.
            w.qte = quantity * Money(s);
            w.pUnit = price;
            w.tva = tva;
            w.remise = remise;
            if (update) {
                w.isNew = false;
                w.num = num;
                w.columns = QStringList{QStringLiteral("QTE"), QStringLiteral("P_UNIT"), QStringLiteral("TVA"),
                                        QStringLiteral("REMISE")};
                doc::WriteLine(w);
                m_editor->NoteChangedLines(num, num);
                return;
            }
            // Tested inside the step, before the insert. The highest NUM counts, not the number of
            // lines, so gaps in the numbering are not refilled by this test.
            if (doc::LastLineNumber(d, QStringLiteral("FDET"), idFact) + 1 > doc::MaxLineNumber)
                throw fb::Error(
                    QStringLiteral("Le document ne peut pas contenir plus de %1 lignes !").arg(doc::MaxLineNumber));
            // A new line names four more columns than an update; their values are not set in this
            // method.
            w.columns = QStringList{QStringLiteral("QTE"),      QStringLiteral("P_UNIT"),  QStringLiteral("TVA"),
                                    QStringLiteral("REMISE"),   QStringLiteral("AVOIR"),   QStringLiteral("CTL"),
                                    QStringLiteral("ID_DEPOT"), QStringLiteral("TX_HUILE")};
            // The number given to the new line is kept outside the step, for LocateLine below.
            num = doc::WriteLine(w).num;
            m_editor->NoteChangedLines(num, num);
        });
    } catch (...) {
        // The lines are shown as stored; the panel closes or waits for a new line.
        if (update)
            ToggleEntryPanel(false);
        else
            OpenNewLine();
        // The panel has only been reset; the error itself goes on to the caller.
        throw;
    }
    m_editor->LocateLine(num);
    // A changed line ends the work and returns to the grid, while a new one leaves the panel open
    // on the code field, ready for the next article.
    if (update) {
        clearFields();
        ToggleEntryPanel(false);
        m_editor->Grid->setFocus();
    } else {
        OpenNewLine();
    }
    // Multiplying by the sign again makes growth positive on both kinds of document: a credit note
    // going from 2 to 5 has a change of -3, and -3 x -1 = 3. A change of price, VAT or discount
    // alone leaves the serials untouched.
    if (ok && !quantityChange.isZero()) followSerials(idArt, Money(0) < quantityChange * Money(s));
}

void LineEntryPanel::followSerials(qint64 idArt, bool grew) {
    if (!WC().UseSerialNumbers) return;
    TDM& d = *DM();
    const qint64 held = doc::SaleSerialCount(d, m_editor->IdFact, idArt);
    // The message or window opened below may take the focus, so the field that had it is
    // remembered and gets it back at the end.
    QWidget* back = QApplication::focusWidget();
    if (sign() < 0) {
        // Goods coming back: their serials are the user's to set right.
        if (held > 0 || doc::ArticleHasSerials(d, idArt)) InfoBox(doc::SerialReminder());
    } else if (held > 0) {
        // The count against the line's quantity; the window opens on a difference.
        m_editor->CheckSerialNumbers();
    } else if (grew && doc::ArticleHasSerials(d, idArt)) {
        // An article followed by serial number: the sold serials of the new units.
        m_editor->ShowLineSerials();
    }
    if (back) back->setFocus();
}

// Moves to the next visible field, or saves when none is left. With VAT hidden, Enter on the price
// goes to the discount; with price, VAT and discount all hidden, Enter on the quantity saves. The
// designation has no branch, so Enter there does nothing.
void LineEntryPanel::enterFrom(QWidget* field) {
    const bool price = !cmbPrix->isHidden(), tva = !edTva->isHidden(), rem = !edRem->isHidden();
    auto save = [this] { RunAction([this] { SaveEntryLine(); }); };
    if (field == edCode) {
        RunAction([this] { LookupEntryArticle(); });
    } else if (field == edPack) {
        focusQuantity(edQte);
    } else if (field == edQte) {
        if (price)
            cmbPrix->setFocus();
        else if (tva)
            edTva->setFocus();
        else if (rem)
            edRem->setFocus();
        else
            save();
    } else if (field == cmbPrix || field == cmbPrix->lineEdit()) {
        if (tva)
            edTva->setFocus();
        else if (rem)
            edRem->setFocus();
        else
            save();
    } else if (field == edTva) {
        if (rem)
            edRem->setFocus();
        else
            save();
    } else if (field == edRem) {
        save();
    }
}

// Returning true ends the event here, so Enter does not travel on to the field or the window after
// enterFrom has acted.
bool LineEntryPanel::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            enterFrom(qobject_cast<QWidget*>(o));
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == cmbPrix || o == cmbPrix->lineEdit() || o == dbPrix) {
            // A double click on the label brings the field back, one on the field hides it; the
            // VAT and the discount work alike.
            SetPriceListVisible(o == dbPrix);
            return true;
        }
        if (o == edTva || o == dbTva) {
            SetTvaVisible(o == dbTva);
            return true;
        }
        if (o == edRem || o == dbRem) {
            SetRemiseVisible(o == dbRem);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void LineEntryPanel::keyPressEvent(QKeyEvent* e) {
    // Escape closes the panel; the editor's own Escape is not reached then.
    if (e->key() == Qt::Key_Escape && IsOpen) {
        ToggleEntryPanel(false);
        m_editor->Grid->setFocus();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ------------------------------------------------------------------ hosting by the invoice editor

void TFrmFact::hostEntryPanel() {
    pnlSaisie = new LineEntryPanel(this, this);
    // Takes the place just below the grid, when the editor's layout is a box layout.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(box->indexOf(Grid) + 1, pnlSaisie);
    // In the invoice a double click opens the panel on the line instead of
    // the quantity dialog the frame opens for the other kinds.
    disconnect(Grid, &QAbstractItemView::doubleClicked, this, nullptr);
    // Must follow the disconnect, which drops every doubleClicked connection from the grid to this
    // editor and would remove this one too.
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        RunAction([this] {
            if (!MayWrite) DenyWrite();
            if (IdFact > 0 && EditState != QLatin1String("I")) pnlSaisie->OpenCurrentLine();
        });
    });
}

void TFrmFact::EntryPanelKey(int key, Qt::KeyboardModifiers mods) {
    // The panel works on a saved document, in browse state or while its header changes.
    if (IdFact <= 0 || !hasDocument() || EditState == QLatin1String("I")) return;
    if (key == Qt::Key_F2 && mods == Qt::ShiftModifier) {
        // On an empty document there is no line to change, so Shift+F2 starts one.
        if (LineCount == 0)
            pnlSaisie->OpenNewLine();
        else
            pnlSaisie->OpenCurrentLine();
        return;
    }
    // F2 on an open panel waiting for a new line closes it.
    if (key == Qt::Key_F2 && pnlSaisie->IsOpen && pnlSaisie->Mode == 0) {
        pnlSaisie->ToggleEntryPanel(false);
        Grid->setFocus();
        return;
    }
    pnlSaisie->OpenNewLine();
}
