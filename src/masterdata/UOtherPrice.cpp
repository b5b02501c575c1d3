/*
 * Edits the quantity brackets of one article, with State as the switch: "B" browses, "I" enters a
 * new bracket, "E" changes the current one. Refresh() reads the table into Brackets and fills the
 * grid in the same order, so grid row r is Brackets[r]. NewPrice() and EditPrice() open the edit
 * panel, SavePrice() checks and stores, and a successful save or a cancel returns to "B".
 * UpdateButtons() derives what is enabled and visible from State, IdArt and Brackets, so it has to
 * follow a change to them.
 */
#include "masterdata/UOtherPrice.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListArticle.h"
#include "platform/Format.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace {
const QString kOtherPriceRight = QStringLiteral("mnOtherPrice");
QString shown(Money m) { return FormatCurrency(m); }
// A bound or a price as typed; a negative one gets the window's own refusal.
// The price takes the two decimals its column (T_OTHER_PRICE.PRIX) keeps.
NumericFormat typedFormat(const QString& caption, int decimals = 4) {
    NumericFormat f = PriceFormat(caption, decimals);
    f.negative = true;
    return f;
}
// Text that gives no number counts as zero. Bounds may be typed with four decimals but are reduced
// to two here, and SavePrice() tests the reduced value: a lower bound of 0.004 becomes 0.00 and is
// refused.
Money typed(QLineEdit* e, int decimals = 4) {
    return TruncDecimals(2, ReadTypedNumber(e->text(), typedFormat(QString(), decimals)).value.value_or(Money()));
}
} // namespace

TfrmOtherPrice::TfrmOtherPrice(QWidget* parent) : ArticlePriceDialog(kOtherPriceRight, parent) {
    setObjectName(QStringLiteral("frmOtherPrice"));
    setWindowTitle(QStringLiteral("Autres prix"));
    resize(480, 420);
    QVBoxLayout* lay = form();
    pnlEdit = new QWidget(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    // This local hides the base's form() for the rest of the constructor, so the outer layout is
    // fetched before it.
    auto* form = new QHBoxLayout(pnlEdit);
    auto field = [this, form](const char* name, const QString& caption) {
        auto* e = new QLineEdit(pnlEdit);
        e->setObjectName(QLatin1String(name));
        form->addWidget(new QLabel(caption, pnlEdit));
        form->addWidget(e);
        return e;
    };
    edQteMin = field("edQteMin", QStringLiteral("Qté Min."));
    edQteMax = field("edQteMax", QStringLiteral("Qté Max"));
    edPrix = field("edPrix", QStringLiteral("Prix"));
    pnlEdit->setVisible(false);
    lay->addWidget(pnlEdit);
    grdPrices = new QTableWidget(0, 3, this);
    grdPrices->setObjectName(QStringLiteral("grdPrices"));
    grdPrices->setHorizontalHeaderLabels(
        {QStringLiteral("Qté Min"), QStringLiteral("Qté Max"), QStringLiteral("Prix")});
    grdPrices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPrices->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPrices->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPrices->verticalHeader()->setVisible(false);
    grdPrices->setAlternatingRowColors(true);
    grdPrices->setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: #F5F5F5; }"));
    lay->addWidget(grdPrices, 1);
    addStatusBar();

    connect(btnSelectArt, &QPushButton::clicked, this, [this] { RunAction([this] { SelectArticle(); }); });
    connect(btnNew, &QPushButton::clicked, this, [this] { RunAction([this] { NewPrice(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { RunAction([this] { EditPrice(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunAction([this] { DeletePrice(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunAction([this] { SavePrice(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunAction([this] { CancelEdit(); }); });
    // Has to come after the grid and the panel are created, since it uses both.
    UpdateButtons();
}

// Without an article nothing is read and the grid stays hidden until one is picked. Refresh()
// already updates the buttons, but State is set after it, so they are updated again.
void TfrmOtherPrice::opened() {
    if (IdArt >= 0) Refresh();
    State = QStringLiteral("B");
    UpdateButtons();
}

void TfrmOtherPrice::SelectArticle() {
    TfrmListArticle dlg(this);
    dlg.PickMode = true;
    dlg.IdArt = -1;
    // Cancelling, or accepting with no article chosen, keeps the article already open.
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdArt < 0) return;
    OpenArticle(dlg.IdArt, dlg.Desig);
}

// IdArt is set first because Refresh() queries by it.
void TfrmOtherPrice::OpenArticle(qint64 idArt, const QString& desig) {
    IdArt = idArt;
    lDesig->setText(desig);
    Refresh();
    UpdateButtons();
}

void TfrmOtherPrice::Refresh(qint64 keepId) {
    // The current row's id must be taken before Brackets is cleared. Following the id and not the
    // row number keeps the selection on a bracket that moves: one changed from a minimum of 10 to
    // 1 may jump to the top and is still selected. An id no longer in the list selects the first
    // row.
    if (keepId < 0 && CurrentRow() >= 0) keepId = Brackets[size_t(CurrentRow())].id;
    Brackets.clear();
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT * FROM T_OTHER_PRICE WHERE ID_ART=:ID_ART ORDER BY QTE_MIN, QTE_MAX"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    for (; !q.Eof(); q.Next())
        Brackets.push_back({q.FieldByName(QStringLiteral("ID_PRICE")).AsInteger(),
                            q.FieldByName(QStringLiteral("QTE_MIN")).AsDecimal(),
                            q.FieldByName(QStringLiteral("QTE_MAX")).AsDecimal(),
                            q.FieldByName(QStringLiteral("PRIX")).AsDecimal()});
    grdPrices->setRowCount(int(Brackets.size()));
    int at = 0;
    for (int r = 0; r < int(Brackets.size()); ++r) {
        const Bracket& b = Brackets[size_t(r)];
        int c = 0;
        for (Money m : {b.min, b.max, b.price}) {
            auto* item = new QTableWidgetItem(shown(m));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdPrices->setItem(r, c++, item);
        }
        if (b.id == keepId) at = r;
    }
    if (!Brackets.empty()) grdPrices->setCurrentCell(at, 0);
    UpdateButtons();
}

// Checked against Brackets as well as the grid, because callers index the vector with the result;
// -1 means no usable row.
int TfrmOtherPrice::CurrentRow() const {
    const int r = grdPrices->currentRow();
    return r >= 0 && r < int(Brackets.size()) ? r : -1;
}

void TfrmOtherPrice::UpdateButtons() {
    const bool browse = State == QLatin1String("B");
    const bool art = IdArt >= 0;
    grdPrices->setVisible(art);
    // The grid is locked during an edit so that the current row stays the one EditPrice() loaded;
    // SavePrice() takes the id to update from it.
    grdPrices->setEnabled(browse);
    btnSelectArt->setEnabled(browse);
    btnNew->setEnabled(browse && art);
    btnEdit->setEnabled(browse && art && !Brackets.empty());
    btnDelete->setEnabled(browse && art && !Brackets.empty());
    btnSave->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
    pnlEdit->setVisible(!browse);
}

void TfrmOtherPrice::NewPrice() {
    if (!canWrite()) DenyWrite();
    if (IdArt < 0) return;
    // The lower bound has to be changed before saving, as SavePrice() refuses zero.
    for (QLineEdit* e : {edQteMin, edQteMax, edPrix}) e->setText(QStringLiteral("0"));
    State = QStringLiteral("I");
    UpdateButtons();
    edQteMin->setFocus();
}

void TfrmOtherPrice::EditPrice() {
    // Offered without the write right: the save refuses then.
    const int r = CurrentRow();
    if (r < 0) return;
    const Bracket& b = Brackets[size_t(r)];
    edQteMin->setText(b.min.toString(2));
    edQteMax->setText(b.max.toString(2));
    edPrix->setText(b.price.toString(2));
    State = QStringLiteral("E");
    UpdateButtons();
    edQteMin->setFocus();
}

// Returns false, leaving State and the typed values alone, when a check or the write fails, so the
// user can correct and save again. In browse state there is nothing to save.
bool TfrmOtherPrice::SavePrice() {
    if (!canWrite()) DenyWrite();
    if (State == QLatin1String("B")) return false;
    // The tests stop at the first field that fails, so one bad field is dealt with at a time.
    if (!CheckedNumber(edQteMin->text(), typedFormat(QStringLiteral("Borne inférieure")), edQteMin) ||
        !CheckedNumber(edQteMax->text(), typedFormat(QStringLiteral("Borne supérieure")), edQteMax) ||
        !CheckedNumber(edPrix->text(), typedFormat(QStringLiteral("Prix"), 2), edPrix))
        return false;
    const Money min = typed(edQteMin), max = typed(edQteMax), price = typed(edPrix, 2);
    auto refuse = [](const QString& text, QLineEdit* focus) {
        InfoBox(text);
        focus->setFocus();
        return false;
    };
    if (min <= Money()) return refuse(QStringLiteral("La borne inférieure est incorrecte !"), edQteMin);
    // A negative upper bound is also below the lower one, but testing it first gives the more
    // exact message: 5 and -1 is reported on edQteMax. Equal bounds pass, so 10 to 10 is a valid
    // bracket.
    if (max < Money()) return refuse(QStringLiteral("La borne supérieure est incorrecte !"), edQteMax);
    if (max < min)
        return refuse(QStringLiteral("La borne inférieure est supérieure à la borne supérieure !"), edQteMin);
    const bool editing = State == QLatin1String("E");
    const qint64 editedId = editing && CurrentRow() >= 0 ? Brackets[size_t(CurrentRow())].id : -1;
    for (const Bracket& b : Brackets) {
        // The stored copy of the edited bracket is left out; otherwise narrowing 1-10 to 2-5 would
        // clash with itself.
        if (editing && b.id == editedId) continue;
        // Against a stored 1-10, a new 5-15 is refused because 5 lies inside; 10-20 only shares a
        // bound and passes, and so does 0.5-20, which encloses it.
        if (BoundStrictlyInside(min, max, b.min, b.max))
            return refuse(QStringLiteral("Les bornes sont incorrectes !"), edQteMin);
    }
    // Goes in as the edited row's id, or -1 for a new bracket, and is then handed to Refresh() to
    // choose the selected row.
    qint64 id = editedId;
    if (!storeEntry(
            QStringLiteral("T_OTHER_PRICE"), QStringLiteral("ID_PRICE"), QStringLiteral("GEN_ID_PRICE"), !editing,
            IdArt, id,
            {{QStringLiteral("QTE_MIN"), min}, {QStringLiteral("QTE_MAX"), max}, {QStringLiteral("PRIX"), price}}))
        return false;
    State = QStringLiteral("B");
    Refresh(id);
    return true;
}

void TfrmOtherPrice::DeletePrice() {
    if (!canWrite()) DenyWrite();
    const int r = CurrentRow();
    if (r < 0) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce Prix ?"), mtWarning, mbYesNo) != mrYes) return;
    // Copied before Refresh() empties Brackets. Refresh() then looks for this same row: if it is
    // gone the first row is selected, if it is still there it stays current.
    const qint64 id = Brackets[size_t(r)].id;
    deleteEntry(QStringLiteral("T_OTHER_PRICE"), QStringLiteral("ID_PRICE"), id);
    State = QStringLiteral("B");
    Refresh();
}

// Nothing was stored, so no reload is needed. The typed values remain in the hidden fields until
// NewPrice() or EditPrice() overwrites them.
void TfrmOtherPrice::CancelEdit() {
    State = QStringLiteral("B");
    UpdateButtons();
}
