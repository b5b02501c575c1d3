/*
 * Edits the packaging balances of one customer or supplier at a time: parties on the left, one
 * line per packaging type on the right. The constructor builds the packaging lines, and the first
 * show runs Prepare, which reads the write right and fills the party list. From then on m_shownRow
 * says whose balances are displayed, and every load and save goes through it, not through the
 * grid's current cell. Changing party or closing during an edit first deals with the pending
 * entry. Side and RightName have to be set before the window is shown.
 */
#include "masterdata/USld_Emballage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListEmballage.h"
#include "platform/IniFile.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

namespace {

// Both arrays are indexed by column of grdBalances, so their order has to follow the column order.
const char* const kWidthKeys[] = {"NO", "CODE", "DESIG", "QTE"};
const int kWidthDefaults[] = {27, 35, 200, 70};
const QColor kSoldGrey(0xE1, 0xE1, 0xE1);

QString iniPath() { return WC().AppDir + QStringLiteral("NARDEX.INI"); }

// Makes a grey cell that can be selected but not typed in. Leaving out ItemIsEditable is what
// protects the number, code and designation columns when setEditing opens the whole grid to
// editing.
QTableWidgetItem* fixedItem(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    it->setTextAlignment(align);
    it->setBackground(kSoldGrey);
    return it;
}

} // namespace

TfrmSld_Emballage::TfrmSld_Emballage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSld_Emballage"));
    setWindowTitle(QStringLiteral("Soldes emballages"));
    resize(820, 480);
    auto* lay = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Cherche"), this));
    edCherche = UpperEdit(this, "edCherche", 100);
    search->addWidget(edCherche, 1);
    lay->addLayout(search);
    auto* grids = new QHBoxLayout;
    grdParties = ListGrid(this, "grdParties", {QStringLiteral("Code"), QStringLiteral("Nom/Raison sociale")});
    grids->addWidget(grdParties, 1);
    grdBalances = new QTableWidget(0, 4, this);
    grdBalances->setObjectName(QStringLiteral("grdBalances"));
    grdBalances->setHorizontalHeaderLabels(
        {QStringLiteral("No"), QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Quantité")});
    grdBalances->horizontalHeaderItem(3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grdBalances->verticalHeader()->setVisible(false);
    grdBalances->verticalHeader()->setDefaultSectionSize(19);
    grids->addWidget(grdBalances, 1);
    lay->addLayout(grids, 1);
    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Modifier"));
    btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    btnSave = FormButton(this, "btnSave", QStringLiteral("&Enregistrer"));
    btnSave->setToolTip(QStringLiteral("Valider les informations"));
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("&Annuler"));
    btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    btnEmballage = FormButton(this, "btnEmballage", QStringLiteral("Emballage"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    lay->addLayout(ButtonRow({btnEdit, btnSave, btnCancel, btnEmballage}, {btnClose}));
    auto* status = FormStatusBar(this);
    pnlCount = new QLabel(status);
    pnlCount->setObjectName(QStringLiteral("pnlCount"));
    status->addWidget(pnlCount);
    lay->addWidget(status);

    connect(btnEdit, &QPushButton::clicked, this, [this] { RunAction([this] { EditBalances(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunAction([this] { SaveBalances(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunAction([this] { CancelEdit(); }); });
    connect(btnEmballage, &QPushButton::clicked, this, [this] {
        TfrmListEmballage dlg(this);
        ShowModal(&dlg);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(edCherche, &QLineEdit::textChanged, this, [this](const QString& t) { Search(t); });
    // The signal also fires when only the column changes; SelectParty ignores that because the row
    // is still the shown one.
    connect(grdParties, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { RunAction([this, row] { SelectParty(row); }); });

    // The widths of the balance columns, kept for the workstation.
    const IniFile ini(iniPath());
    // A width missing from the INI file falls back to the default of the same column.
    for (int c = 0; c < 4; ++c)
        grdBalances->setColumnWidth(
            c, ini.ReadInteger(QStringLiteral("SLD_EMB"), QLatin1String(kWidthKeys[c]), kWidthDefaults[c]));
    // One row per packaging type, built once: a type added meanwhile shows at the next opening.
    if (DM() && DM()->NARDEX.IsOpen())
        RunAction([this] {
            // The line order fixed here is only for display. Balances are matched to lines by
            // packaging id, so a line's number has no meaning in the database.
            fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_EMB, LIBELLE FROM FEMB ORDER BY LIBELLE"));
            q.Open();
            for (int n = 1; !q.Eof(); q.Next(), ++n) {
                const int r = grdBalances->rowCount();
                grdBalances->insertRow(r);
                grdBalances->setItem(r, 0, fixedItem(QString::number(n), Qt::AlignRight | Qt::AlignVCenter));
                auto* code = fixedItem(QString::number(q.FieldByIndex(0).AsInteger()), Qt::AlignCenter);
                // The id is kept as data beside its text; loading and saving read it from here.
                code->setData(Qt::UserRole, q.FieldByIndex(0).AsInteger());
                grdBalances->setItem(r, 1, code);
                grdBalances->setItem(r, 2, fixedItem(q.FieldByIndex(1).AsString().trimmed()));
                // Every line gets a quantity item, even an empty one, because the other methods
                // use item(r, 3) without testing for null.
                auto* qte = new QTableWidgetItem;
                QFont f = qte->font();
                f.setBold(true);
                qte->setFont(f);
                qte->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grdBalances->setItem(r, 3, qte);
            }
        });
    // Comes after the lines are built, since it sets the flags and background of each existing
    // quantity cell.
    setEditing(false);
}

TfrmSld_Emballage::~TfrmSld_Emballage() = default;

// Callers test no result, so the refusal holds only if DenyWrite does not return to them.
void TfrmSld_Emballage::requireWrite() {
    if (!m_canWrite) DenyWrite();
}

// Gives the id of the party whose balances are displayed, or -1 when there is none. It relies on
// m_shownRow because the grid's current row has already moved when SelectParty runs; with the
// grid's row, the old party's quantities would be saved under the new one.
qint64 TfrmSld_Emballage::CurrentParty() const {
    const int r = m_shownRow;
    if (r < 0 || r >= grdParties->rowCount()) return -1;
    return grdParties->item(r, 0)->data(Qt::UserRole).toLongLong();
}

// Switches the window between browsing and entry. It changes only the look, the flags and the
// buttons, not the quantities, so SaveBalances can call it and leave the typed values on display.
void TfrmSld_Emballage::setEditing(bool on) {
    m_editing = on;
    // Single cells are selected during entry so that one quantity can be reached; browsing selects
    // whole lines.
    grdBalances->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    grdBalances->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < grdBalances->rowCount(); ++r) {
        QTableWidgetItem* it = grdBalances->item(r, 3);
        // Only the quantity can be typed: the type of a row stays the one it was built with.
        it->setFlags(on ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                        : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        it->setBackground(on ? palette().base() : QBrush(kSoldGrey));
    }
    // The party list is greyed but stays usable during entry: picking another party is a way to
    // save, handled by SelectParty.
    grdParties->setStyleSheet(on ? QStringLiteral("QTableWidget { color: #808080; background: #F5F5F5; } "
                                                  "QTableWidget::item:selected { color: black; background: white; "
                                                  "font-weight: bold; }")
                                 : QString());
    btnEdit->setEnabled(!on);
    btnSave->setEnabled(on);
    btnCancel->setEnabled(on);
}

// Fills the window for the chosen Side on the first call and does nothing on later ones. Side also
// goes into every balance query through typeLetter, so changing it afterwards would pair the
// listed parties with the other side's balances.
void TfrmSld_Emballage::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    m_canWrite = DM()->CanWrite(RightName, WC().CurrentUserId);
    setWindowTitle(customers() ? QStringLiteral("Soldes emballages - Clients")
                               : QStringLiteral("Soldes emballages - Fournisseurs"));
    // Both queries name their key ID_TIERS and return it first, so a single loop fills the list
    // for either side.
    fb::Query q(DM()->NARDEX,
                customers() ? QStringLiteral("SELECT ID_CLIENT AS ID_TIERS, NOM FROM FCL ORDER BY NOM")
                            : QStringLiteral("SELECT ID_FOUR AS ID_TIERS, NOM FROM FFR ORDER BY NOM"));
    q.Open();
    // Filling the grid and setting its current cell can fire currentCellChanged. m_moving makes
    // SelectParty ignore those signals, and the first party is loaded once, by the call at the
    // end.
    m_moving = true;
    for (; !q.Eof(); q.Next()) {
        const int r = grdParties->rowCount();
        grdParties->insertRow(r);
        auto* code = new QTableWidgetItem(QString::number(q.FieldByIndex(0).AsInteger()));
        code->setData(Qt::UserRole, q.FieldByIndex(0).AsInteger());
        grdParties->setItem(r, 0, code);
        grdParties->setItem(r, 1, new QTableWidgetItem(q.FieldByIndex(1).AsString().trimmed()));
    }
    m_moving = false;
    pnlCount->setText(QString::number(grdParties->rowCount()) +
                      (customers() ? QStringLiteral(" Clients") : QStringLiteral(" Fournisseurs")));
    if (grdParties->rowCount() > 0) {
        m_moving = true;
        grdParties->setCurrentCell(0, 0);
        m_moving = false;
        m_shownRow = 0;
    }
    // Also runs with an empty party list: the quantities are then blank and the window is in
    // browsing mode.
    LoadBalances();
}

void TfrmSld_Emballage::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Shows the stored quantities of the current party and leaves entry mode, dropping whatever was
// typed.
void TfrmSld_Emballage::LoadBalances() {
    // Types without a stored balance get no row from the query, so the previous party's figures
    // have to be cleared first.
    for (int r = 0; r < grdBalances->rowCount(); ++r) grdBalances->item(r, 3)->setText(QString());
    const qint64 party = CurrentParty();
    if (party >= 0) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_EMB, QTE FROM SLD_EMB WHERE ID_TIERS=:ID_TIERS AND TYPE_TIERS=:TYPE"));
        q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(party);
        q.ParamByName(QStringLiteral("TYPE")).AsString(typeLetter());
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const qint64 emb = q.FieldByIndex(0).AsInteger();
            // Looks up the line by packaging id. A balance whose type has no line is not
            // displayed.
            for (int r = 0; r < grdBalances->rowCount(); ++r)
                if (grdBalances->item(r, 1)->data(Qt::UserRole).toLongLong() == emb)
                    grdBalances->item(r, 3)->setText(QString::number(q.FieldByIndex(1).AsInteger()));
        }
    }
    setEditing(false);
}

void TfrmSld_Emballage::EditBalances() {
    requireWrite();
    // Without a party there would be nothing to attach the quantities to.
    if (CurrentParty() < 0) return;
    setEditing(true);
}

// Works in two passes: all cells are checked and collected first, and only then is anything
// written, so a bad cell on the last line leaves the earlier ones unsaved too. Returns true when
// there is nothing to save, which lets SelectParty and reject go on.
bool TfrmSld_Emballage::SaveBalances() {
    requireWrite();
    if (!m_editing) return true;
    const qint64 party = CurrentParty();
    if (party < 0) return true;
    // Every quantity first: a whole number that the column can hold.
    std::vector<std::pair<qint64, int>> values;
    for (int r = 0; r < grdBalances->rowCount(); ++r) {
        QTableWidgetItem* cell = grdBalances->item(r, 3);
        const QString t = cell->text().trimmed();
        int v = 0;
        // A blank cell counts as 0.
        if (!t.isEmpty()) {
            // The value is empty when the text is not a number. A value of 12.5 is refused because
            // truncating it gives 12, and 40000 is refused because it exceeds 32767.
            const std::optional<Money> m = ReadTypedNumber(t, NumericFormat{4, true, 15}).value;
            QString refusal;
            if (!m)
                refusal = QStringLiteral("Quantité non numérique !");
            else if (m->truncDecimals(0) != *m || *m < Money(-32768) || *m > Money(32767))
                refusal = QStringLiteral("La quantité doit être un nombre entier compris entre -32768 et 32767 !");
            if (!refusal.isEmpty()) {
                // Puts the cursor on the refused cell; the window stays in entry mode so it can be
                // corrected.
                grdBalances->setCurrentCell(r, 3);
                InfoBox(refusal);
                return false;
            }
            v = int(m->integerPart());
        }
        values.emplace_back(grdBalances->item(r, 1)->data(Qt::UserRole).toLongLong(), v);
    }
    const bool ok = DM()->WriteStep([&] {
        fb::Connection& c = DM()->NARDEX;
        std::vector<qint64> existing;
        fb::Query q(c, QStringLiteral("SELECT ID_EMB FROM SLD_EMB WHERE ID_TIERS=:ID_TIERS AND TYPE_TIERS=:TYPE"));
        q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(party);
        q.ParamByName(QStringLiteral("TYPE")).AsString(typeLetter());
        q.Open();
        // The types already stored for this party decide between UPDATE and INSERT below.
        for (; !q.Eof(); q.Next()) existing.push_back(q.FieldByIndex(0).AsInteger());
        q.Close();
        fb::Query u(c,
                    QStringLiteral("UPDATE SLD_EMB SET QTE=:QTE WHERE ID_TIERS=:ID_TIERS AND TYPE_TIERS=:TYPE "
                                   "AND ID_EMB=:ID_EMB"));
        fb::Query i(c,
                    QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) "
                                   "VALUES (:TYPE, :ID_TIERS, :ID_EMB, :QTE)"));
        for (const auto& [emb, v] : values) {
            const bool has = std::find(existing.begin(), existing.end(), emb) != existing.end();
            // A zero is written only over an existing row. If type 3 was stored with 10 and its
            // cell is now blank, the row is updated to 0, not deleted; if type 7 had no row, it
            // still has none.
            if (!has && v == 0) continue;
            // Both statements use the same four parameter names, so one set of bindings serves
            // either of them.
            fb::Query& s = has ? u : i;
            s.ParamByName(QStringLiteral("QTE")).AsInteger(v);
            s.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(party);
            s.ParamByName(QStringLiteral("TYPE")).AsString(typeLetter());
            s.ParamByName(QStringLiteral("ID_EMB")).AsInteger(emb);
            s.ExecSQL();
        }
    });
    // Entry mode is kept, so the typed quantities remain on screen for another try.
    if (!ok) return false;
    setEditing(false);
    return true;
}

// Reloading replaces the typed quantities and ends entry mode, as LoadBalances finishes with
// setEditing(false).
void TfrmSld_Emballage::CancelEdit() { LoadBalances(); }

// Reacts to a move in the party list. The order matters: the pending entry is saved while
// m_shownRow still names the old party, and only then does the row change and the new party load.
void TfrmSld_Emballage::SelectParty(int row) {
    if (m_moving || row == m_shownRow) return;
    if (m_editing) {
        // The shown party's entry is saved first, under the same right; a refused
        // save keeps the selection on that party.
        bool saved = false;
        // saved stays false unless SaveBalances returns true, so an action cut short counts as a
        // refusal.
        RunAction([&] { saved = SaveBalances(); });
        if (!saved) {
            // Moving the selection back fires the same signal again; m_moving stops that nested
            // call.
            m_moving = true;
            grdParties->setCurrentCell(m_shownRow, 0);
            m_moving = false;
            return;
        }
    }
    m_shownRow = row;
    LoadBalances();
}

// Goes to the first party whose name starts with the typed text, ignoring case. With no match the
// selection stays put. Setting the current cell goes through SelectParty, so a search during entry
// saves the shown party first.
void TfrmSld_Emballage::Search(const QString& text) {
    if (text.isEmpty()) return;
    for (int r = 0; r < grdParties->rowCount(); ++r)
        if (grdParties->item(r, 1)->text().startsWith(text, Qt::CaseInsensitive)) {
            grdParties->setCurrentCell(r, 0);
            return;
        }
}

// Called by reject just before closing, so widths dragged by the user are stored only when the
// window really closes.
void TfrmSld_Emballage::writeWidths() {
    IniFile ini(iniPath());
    for (int c = 0; c < 4; ++c)
        ini.WriteInteger(QStringLiteral("SLD_EMB"), QLatin1String(kWidthKeys[c]), grdBalances->columnWidth(c));
}

// QDialog sends Escape and the closing of a visible window here. Returning without calling
// QDialog::reject keeps the window open.
void TfrmSld_Emballage::reject() {
    if (m_editing) {
        const int answer =
            MsgBox(QStringLiteral("Les informations modifiées n'ont pas été enregistrées.\rEnregister ?"), mtWarning,
                   mbYesNoCancel);
        // Any answer other than Yes or No, such as dismissing the message, is treated as Cancel.
        if (answer == mrCancel || (answer != mrYes && answer != mrNo)) return;
        if (answer == mrYes) {
            bool saved = false;
            RunAction([&] { saved = SaveBalances(); });
            // A refused quantity keeps the window open, with the entry still on screen.
            if (!saved) return;
        }
    }
    writeWidths();
    QDialog::reject();
}
