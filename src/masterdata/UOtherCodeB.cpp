/*
 * Lists, adds and deletes the CODE_B rows of one article. Showing the window runs Prepare() once,
 * which reads the write right and fills the grid, so IdArt must be set before that. AddCode() and
 * DeleteCurrent() test the right, write inside DM()->WriteStep and then call reload(), so after a
 * write the grid is rebuilt from the table and not patched.
 */
#include "masterdata/UOtherCodeB.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

TfrmOtherCodeB::TfrmOtherCodeB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOtherCodeB"));
    setWindowTitle(QStringLiteral("Autres codes barre"));
    auto* lay = new QVBoxLayout(this);
    lArt = new QLabel(this);
    lArt->setObjectName(QStringLiteral("lArt"));
    lay->addWidget(lArt);
    edCode = UpperEdit(this, "edCode", 14);
    lay->addWidget(edCode);
    grdCodes = ListGrid(this, "grdCodes", {QStringLiteral("Code barre")});
    lay->addWidget(grdCodes, 1);
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("Supprimer l'article"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    lay->addLayout(ButtonRow({btnDelete}, {btnClose}));
    auto* status = FormStatusBar(this);
    status->addWidget(new QLabel(WC().CurrentUserName, status));
    status->addWidget(new QLabel(QString::number(WC().ExerciseYear), status));
    lay->addWidget(status);
    connect(edCode, &QLineEdit::returnPressed, this, [this] { RunAction([this] { AddCode(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunAction([this] { DeleteCurrent(); }); });
    // The shortcut stays live while btnDelete is disabled for an empty grid; the row check in
    // DeleteCurrent() covers that case.
    auto* del = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), this);
    connect(del, &QShortcut::activated, this, [this] { RunAction([this] { DeleteCurrent(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The flag turns a second show into a no-op: a code being typed is not cleared and the right is
// not read again.
void TfrmOtherCodeB::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    // Adding and deleting codes changes the article: its list's write right.
    m_canWrite = DM()->CanWrite(artrights::ListArt, WC().CurrentUserId);
    edCode->clear();
    reload();
}

void TfrmOtherCodeB::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// The query has no ORDER BY, so a code's position may differ from one read to the next; the row to
// select is therefore found by its text. Without a match the first row is selected.
void TfrmOtherCodeB::reload(const QString& current) {
    grdCodes->setRowCount(0);
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_CODE_B, CODE_B FROM CODE_B WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    int at = 0;
    for (; !q.Eof(); q.Next()) {
        const int r = grdCodes->rowCount();
        grdCodes->insertRow(r);
        // Trimmed so that padding cannot upset the comparisons with a typed code, here and in
        // AddCode().
        auto* item = new QTableWidgetItem(q.FieldByIndex(1).AsString().trimmed());
        // DeleteCurrent() reads the row's key back from here.
        item->setData(Qt::UserRole, q.FieldByIndex(0).AsInteger());
        grdCodes->setItem(r, 0, item);
        if (item->text() == current) at = r;
    }
    if (grdCodes->rowCount() > 0) grdCodes->setCurrentCell(at, 0);
    btnDelete->setEnabled(grdCodes->rowCount() > 0);
}

// Looks first at the articles' codes in FART, then at the extra codes in CODE_B. Both queries
// leave out IdArt itself, so the article's own FART code is not refused, and a duplicate among its
// extra codes has to be caught by AddCode() in the grid.
QString TfrmOtherCodeB::CodeUsedElsewhere(const QString& code) const {
    fb::Query f(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 CODE_B, DESIG FROM FART WHERE CODE_B=:CODE_B AND ID_ART<>:ID_ART"));
    f.ParamByName(QStringLiteral("CODE_B")).AsString(code);
    f.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    f.Open();
    if (!f.Eof()) return f.FieldByIndex(0).AsString() + QStringLiteral(" - ") + f.FieldByIndex(1).AsString();
    fb::Query c(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_ART FROM CODE_B WHERE CODE_B=:CODE_B AND ID_ART<>:ID_ART"));
    c.ParamByName(QStringLiteral("CODE_B")).AsString(code);
    c.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    c.Open();
    if (!c.Eof()) return DM()->ArticleName(c.FieldByIndex(0).AsInteger());
    return {};
}

// MAX over an empty table still returns one row, holding NULL, hence the IsNull() test: the first
// id is 1, and with 41 as the highest the next is 42.
qint64 TfrmOtherCodeB::NextCodeBId() {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT MAX(ID_CODE_B) AS NEXT_NUM FROM CODE_B "));
    q.Open();
    return q.Eof() || q.FieldByIndex(0).IsNull() ? 1 : q.FieldByIndex(0).AsInteger() + 1;
}

bool TfrmOtherCodeB::AddCode() {
    if (!m_canWrite) DenyWrite();
    // The normalised code goes back into the field, so the user sees the form that is compared and
    // stored: ab12 with blanks around it becomes AB12.
    const QString code = edCode->text().trimmed().toUpper();
    edCode->setText(code);
    for (int r = 0; r < grdCodes->rowCount(); ++r)
        if (!code.isEmpty() && grdCodes->item(r, 0)->text() == code) {
            InfoBox(QStringLiteral("Ce Code Article est déjà saisi !"));
            grdCodes->setCurrentCell(r, 0);
            edCode->setFocus();
            edCode->selectAll();
            return false;
        }
    // The loop above skips an empty code, so a blank entry ends here with its own message.
    if (code.isEmpty()) {
        InfoBox(QStringLiteral("Le Code Article est manquant !"));
        edCode->setFocus();
        return false;
    }
    const QString other = CodeUsedElsewhere(code);
    if (!other.isEmpty()) {
        InfoBox(QStringLiteral("Le code à barre existe déjà !\r\rArticle : ") + other);
        edCode->setFocus();
        return false;
    }
    const bool ok = DM()->WriteStep([&] {
        fb::Query q(
            DM()->NARDEX,
            QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (:ID_CODE_B, :ID_ART, :CODE_B)"));
        q.ParamByName(QStringLiteral("ID_CODE_B")).AsInteger(NextCodeBId());
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        q.ParamByName(QStringLiteral("CODE_B")).AsString(code);
        q.ExecSQL();
    });
    // After a failed write the typed code stays in the field for another try.
    if (!ok) return false;
    edCode->clear();
    reload(code);
    return true;
}

bool TfrmOtherCodeB::DeleteCurrent() {
    if (!m_canWrite) DenyWrite();
    const int r = grdCodes->currentRow();
    if (r < 0) return false;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce code ?"), mtConfirmation, mbYesNo) != mrYes)
        return false;
    const qint64 id = grdCodes->item(r, 0)->data(Qt::UserRole).toLongLong();
    const bool ok = DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM CODE_B WHERE ID_CODE_B=:ID_CODE_B"));
        q.ParamByName(QStringLiteral("ID_CODE_B")).AsInteger(id);
        q.ExecSQL();
    });
    // Done after a failed delete too, so the grid shows what the table still holds.
    reload();
    return ok;
}
