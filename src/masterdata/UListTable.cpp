/*
 * Shows one small reference table, a key and a label, and lets the user filter, edit, delete or
 * pick a row. SetTable copies the names from the fixed definitions, and the first showEvent runs
 * Prepare, which checks them again, builds the list and loads it; until then List is null. Letters
 * typed on the grid build up m_filter, which applyFilter turns into a bound condition. After an
 * edit or a deletion, depotsChanged brings the application's multi-depot state in line when the
 * table is FDEPOT.
 */
#include "masterdata/UListTable.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/UMain.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "masterdata/TableDefs.h"
#include "masterdata/UTable.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/KeyboardPath.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

TfrmListTable::TfrmListTable(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListTable"));
    resize(420, 420);
}

TfrmListTable::~TfrmListTable() = default;

// An unknown name returns false and leaves the members as they were; ShowReferenceTable then opens
// nothing.
bool TfrmListTable::SetTable(const QString& table) {
    const TableDef* d = FindReferenceTable(table);
    if (!d) return false;
    TableName = d->table;
    KeyField = d->key;
    LabelField = d->label;
    Title = d->title;
    RightName = d->right;
    return true;
}

// Runs once, with List as the mark that it has been done. A refused table throws before List is
// set, so a later show tries again.
void TfrmListTable::Prepare() {
    if (List) return;
    const TableDef* d = FindReferenceTable(TableName);
    // The table and its columns come from the fixed list only.
    if (!d || d->key.compare(KeyField.trimmed(), Qt::CaseInsensitive) != 0 ||
        d->label.compare(LabelField.trimmed(), Qt::CaseInsensitive) != 0)
        throw fb::Error(QStringLiteral("Table de référence inconnue : ") + TableName);
    m_def = d;
    setWindowTitle(Title);

    TListFrame::Config cfg;
    // Table and column names cannot be bound as parameters. They are joined in from the definition
    // found, not from the window's own members, which were only compared with it.
    cfg.select =
        QStringLiteral("SELECT ") + d->key + QStringLiteral(", ") + d->label + QStringLiteral(" FROM ") + d->table;
    cfg.orderBy = d->label;
    cfg.keyField = d->key;
    cfg.columns = {{d->key, QStringLiteral("Code")}, {d->label, QStringLiteral("Libellé")}};
    cfg.countSuffix = QStringLiteral(" Enregs");
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(List);
    // With no flags, the command needs neither a row nor the write right; EditCurrent hands
    // RightName on to the dialog.
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [this] { EditCurrent(); });
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { DeleteCurrent(); });
    List->setOpenCommand(mnEdit);
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    // The OK button shows only in pick mode. It closes with Accepted, and CurrentId then gives the
    // chosen row.
    btnOk->setVisible(PickMode == 1);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, [this] {
        SaveFormPosition(this);
        QDialog::reject();
    });
    List->finishButtonRow({btnOk, btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    List->grid()->installEventFilter(this);

    m_canWrite = DM() && DM()->CanWrite(RightName, WC().CurrentUserId);
    List->refresh();
    const int keyCol = List->grid()->columnOfField(d->key);
    if (keyCol >= 0) SetGridColumnAlignment(List->grid(), keyCol, Qt::AlignCenter);
    List->grid()->setColumnWidth(keyCol, 60);
}

void TfrmListTable::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (List) return;
    RestoreFormPosition(this);
    RunAction([this] { Prepare(); });
}

// Returns -1 when the list is not built yet or has no current row.
qint64 TfrmListTable::CurrentId() const {
    const QVariant k = List ? List->currentKey() : QVariant();
    return k.isValid() ? k.toLongLong() : -1;
}

void TfrmListTable::EditCurrent() {
    const qint64 id = CurrentId();
    TfrmTable dlg(this);
    dlg.TableName = TableName;
    dlg.KeyField = KeyField;
    dlg.LabelField = LabelField;
    dlg.Title = Title;
    dlg.RightName = RightName;
    // The edit dialog takes 0 for no record, where CurrentId says -1.
    dlg.RecordId = id < 0 ? 0 : id;
    // Called by the dialog with the key it saved, so the list behind it can follow that save
    // before ShowModal returns.
    dlg.Written = [this](qint64 saved) {
        List->refresh(saved > 0 ? QVariant(saved) : QVariant());
        depotsChanged();
    };
    ShowModal(&dlg);
    // The row saved last (a new one with the key the database gave it), else the one edited.
    List->refresh(dlg.RecordId > 0 ? QVariant(dlg.RecordId) : QVariant(id));
    depotsChanged();
}

void TfrmListTable::depotsChanged() {
    if (!m_def || m_def->table != QLatin1String("FDEPOT") || !DM()) return;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) AS NB FROM FDEPOT"));
    q.Open();
    const bool multi = q.FieldByName(QStringLiteral("NB")).AsInteger() > 1;
    // Only crossing between one depot and several matters. Going from 1 to 2 sets the flag and
    // reapplies the main window's rights; going from 2 to 3 stops here.
    if (multi == WC().MultiDepot) return;
    // The transfers' menu item follows the number of depots at once.
    WC().MultiDepot = multi;
    if (TfrmMain* m = MainForm()) m->ApplyRights();
}

void TfrmListTable::DeleteCurrent() {
    const qint64 id = CurrentId();
    if (id < 0 || !m_def) return;
    // Asked before the two confirmations, so the user is not made to confirm the deletion of a row
    // that is still in use.
    const QString holder = TableRowHolder(*m_def, id);
    if (!holder.isEmpty()) {
        MsgBox(TableInUseMessage(holder), mtInformation, mbOK);
        return;
    }
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtWarning, mbYesNo) != mrYes)
        return;
    if (MsgBox(QStringLiteral("Confirmez la suppression définitive de cet enregistrement ?"), mtConfirmation,
               mbYesNo) != mrYes)
        return;
    const bool isDepot = m_def->table == QLatin1String("FDEPOT");
    const bool ok = DM()->WriteStep([&] {
        if (isDepot) {
            // Rows of the depot that hold no stock go with it.
            fb::Query z(DM()->NARDEX, QStringLiteral("DELETE FROM QTE_IN_DEPOT WHERE ID_DEPOT=:ID AND QT_ST = 0"));
            z.ParamByName(QStringLiteral("ID")).AsInteger(id);
            z.ExecSQL();
        }
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("DELETE FROM ") + m_def->table + QStringLiteral(" WHERE ") + m_def->key +
                        QStringLiteral("=:ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.ExecSQL();
        // Inside the same write step, the stored default depot is set to -1 if it is the one being
        // deleted, so T_PARAMS does not keep pointing at it.
        if (isDepot && WC().DefaultDepotId == id) {
            fb::Query p(DM()->NARDEX, QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=-1 "));
            p.ExecSQL();
        }
    });
    if (!ok) return;
    // The value in memory changes only after the write has succeeded; a failed one leaves it equal
    // to what T_PARAMS still holds.
    if (isDepot && WC().DefaultDepotId == id) WC().DefaultDepotId = -1;
    List->refresh();
    depotsChanged();
}

void TfrmListTable::applyFilter() {
    if (m_filter.isEmpty()) {
        List->clearFilter();
        List->statusPanel(QStringLiteral("pnlFilter"))->clear();
        return;
    }
    // Typing "vi" binds "VI" and keeps the labels that begin with it in any case. STARTING WITH
    // has no wildcards, so a typed percent sign needs no escaping.
    List->setFilter({{QStringLiteral("UPPER(") + m_def->label + QStringLiteral(") STARTING WITH :F_TEXT"),
                      {{QStringLiteral("F_TEXT"), m_filter.toUpper()}}}},
                    m_filter);
    List->statusPanel(QStringLiteral("pnlFilter"))->setText(QStringLiteral("Filtre ...") + m_filter);
}

void TfrmListTable::TypeFilterKey(int key, const QString& text) {
    if (!List) return;
    if (key == Qt::Key_Backspace) {
        if (m_filter.isEmpty()) return;
        // From "vis", Backspace leaves "vi"; removing the last letter makes applyFilter take its
        // empty branch and show every row again.
        m_filter.chop(1);
    } else if (text.size() == 1 && text.at(0) > QLatin1Char('0') && text.at(0).isPrint()) {
        m_filter += text;
    } else {
        return;
    }
    applyFilter();
}

bool TfrmListTable::eventFilter(QObject* watched, QEvent* event) {
    if (List && watched == List->grid() && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        // Alt+letter is a button's key and Ctrl+letter a command's, never a letter to filter on.
        if (IsAltShortcutKey(k) || (k->modifiers() & Qt::ControlModifier)) return QDialog::eventFilter(watched, event);
        // The same test as in TypeFilterKey, so the keys it would ignore, such as the arrows,
        // still reach the grid.
        if (k->key() == Qt::Key_Backspace || (t.size() == 1 && t.at(0) > QLatin1Char('0') && t.at(0).isPrint())) {
            RunAction([this, k, t] { TypeFilterKey(k->key(), t); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape first clears a filter, and closes the window only when there is none. The Fermer button
// bypasses this and closes directly.
void TfrmListTable::reject() {
    if (!m_filter.isEmpty()) {
        m_filter.clear();
        RunAction([this] { applyFilter(); });
        return;
    }
    SaveFormPosition(this);
    QDialog::reject();
}

void ShowReferenceTable(const QString& table, QWidget* parent) {
    TfrmListTable dlg(parent);
    // Has to come before ShowModal, because showing the window runs Prepare, which looks the table
    // up by the name set here.
    if (!dlg.SetTable(table)) return;
    ShowModal(&dlg);
}
