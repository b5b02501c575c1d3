/*
 * Lets a supervisor browse and edit the rows of table RAPPORT. The constructor wires two helpers
 * together: List reads the rows and knows the current key, while Record holds the browse, insert
 * or edit state and calls back into this dialog to fill, check, write or delete. Data goes from
 * the grid's current row to the fields through showRow, and from the fields to the table through
 * writeRow. After a save or a deletion, Refresh reads the rows again and picks the row to stand
 * on. Prepare has to run once before writing is possible, because m_canWrite starts false.
 */
#include "reports/URapport.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "reports/ReportGroups.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {

constexpr int kRapportWidth = 700;
const QString kPageMissing = QStringLiteral("La Page est manquante !");
const QString kDeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
const QColor kHiddenRow(0xC0, 0xC0, 0xC0);

// The family label as a column of the grid's query, from the program's own
// labels (code constants).
QString groupLabelSql() {
    // Builds one CASE with a WHEN per group number from kReportGroupFirst to kReportGroupLast.
    // Labels go into the SQL as literals, so a quote is doubled: L'achat becomes 'L''achat'. A
    // label has to fit the 20 characters of the cast.
    QString sql = QStringLiteral("CAST(CASE R.GROUPE_ID");
    for (int g = kReportGroupFirst; g <= kReportGroupLast; ++g)
        sql += QStringLiteral(" WHEN %1 THEN '%2'")
                   .arg(g)
                   .arg(ReportGroupName(g).replace(QLatin1Char('\''), QStringLiteral("''")));
    return sql + QStringLiteral(" ELSE '' END AS VARCHAR(20)) AS LIB_GROUPE");
}

// The validator limits typing only; setText bypasses it. While typing, an empty field or a lone
// minus sign is still accepted as unfinished input, which numberOf turns into NULL.
QLineEdit* numberEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // The columns are SMALLINT.
    e->setValidator(new QIntValidator(-32768, 32767, e));
    return e;
}

// The length limit applies to setText as well as to typing, so a stored text longer than maxLength
// is shown cut and would be written back cut.
QLineEdit* textEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// A number edit's value: the number typed, NULL when empty (or a lone sign).
QVariant numberOf(const QLineEdit* e) {
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

// The reverse of numberOf: NULL becomes an empty field and goes back as NULL, while 0 shows as "0"
// and goes back as 0, so an untouched number survives an edit.
QString numberText(const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : QString::number(v.toInt()); }

} // namespace

// Builds the fields, then the grid list, then the callbacks of Record. The callbacks use the
// fields, List and StatusBar1, so all of these must exist before the setState call at the end.
TfrmRapport::TfrmRapport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRapport"));
    setWindowTitle(QStringLiteral("frmRapport"));
    setFixedWidth(kRapportWidth);
    resize(kRapportWidth, 560);

    auto* lay = new QVBoxLayout(this);

    Record = new TRecordFrame(this);
    lay->addLayout(Record->buttonRow());

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlFields"));
    auto* grid = new QGridLayout(panel);
    dbGroupe = numberEdit(panel, "dbGroupe");
    lGroupe = new QLabel(panel);
    lGroupe->setObjectName(QStringLiteral("lGroupe"));
    dbCode = numberEdit(panel, "dbCode");
    dbCode->setToolTip(QStringLiteral("Double-clic : code suivant de la famille"));
    dbTitre = textEdit(panel, "dbTitre", 100);
    dbRapport = textEdit(panel, "dbRapport", 20);
    dbNoRapport = numberEdit(panel, "dbNoRapport");
    dbNoPage = numberEdit(panel, "dbNoPage");
    dbPaper = numberEdit(panel, "dbPaper");
    dbPeriode = numberEdit(panel, "dbPeriode");
    dbNumDeb = numberEdit(panel, "dbNumDeb");
    dbNumFin = numberEdit(panel, "dbNumFin");
    cmbVisible = new QComboBox(panel);
    cmbVisible->setObjectName(QStringLiteral("cmbVisible"));
    cmbVisible->addItems({QStringLiteral("N O N"), QStringLiteral("O U I")});
    auto caption = [panel](const char* text) { return new QLabel(QString::fromLatin1(text), panel); };
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(dbGroupe);
    groupRow->addWidget(lGroupe, 1);
    grid->addWidget(caption("GROUPE"), 0, 0);
    grid->addLayout(groupRow, 0, 1);
    grid->addWidget(caption("CODE"), 0, 2);
    grid->addWidget(dbCode, 0, 3);
    grid->addWidget(caption("TITRE"), 1, 0);
    grid->addWidget(dbTitre, 1, 1, 1, 3);
    grid->addWidget(caption("RAPPORT"), 2, 0);
    grid->addWidget(dbRapport, 2, 1);
    grid->addWidget(caption("NO_RAPPORT"), 2, 2);
    grid->addWidget(dbNoRapport, 2, 3);
    grid->addWidget(caption("NO_PAGE"), 3, 0);
    grid->addWidget(dbNoPage, 3, 1);
    grid->addWidget(caption("PAPER"), 3, 2);
    grid->addWidget(dbPaper, 3, 3);
    grid->addWidget(caption("PERIODE"), 4, 0);
    grid->addWidget(dbPeriode, 4, 1);
    grid->addWidget(caption("Visible"), 4, 2);
    grid->addWidget(cmbVisible, 4, 3);
    grid->addWidget(caption("NUMDEB"), 5, 0);
    grid->addWidget(dbNumDeb, 5, 1);
    grid->addWidget(caption("NUMFIN"), 5, 2);
    grid->addWidget(dbNumFin, 5, 3);
    lay->addWidget(panel);
    // textChanged also fires on setText, unlike textEdited, so the label follows showRow and
    // clearRow as well as typing. Text that is no number converts to 0, and the label is then the
    // one for group 0.
    connect(dbGroupe, &QLineEdit::textChanged, this,
            [this](const QString& t) { lGroupe->setText(ReportGroupName(t.trimmed().toInt())); });
    // QLineEdit has no signal for a double click, so eventFilter catches it on this field.
    dbCode->installEventFilter(this);

    TListFrame::Config cfg;
    // A derived table: the column names stand alone for the sort.
    cfg.select = QStringLiteral("SELECT * FROM (SELECT R.*, ") + groupLabelSql() +
        QStringLiteral(" FROM RAPPORT R) RAPPORT_ROWS");
    cfg.orderBy = QStringLiteral("GROUPE_ID, CODE, ID_RAPPORT");
    // CurrentId reads this key, and writeRow and deleteRow put it in their WHERE clause, so it
    // must identify a single row.
    cfg.keyField = QStringLiteral("ID_RAPPORT");
    cfg.gridName = QStringLiteral("grdRapport");
    cfg.alternateRowColor = std::nullopt;
    cfg.columns = {{QStringLiteral("GROUPE_ID"), QStringLiteral("Grp_Id")},
                   {QStringLiteral("LIB_GROUPE"), QStringLiteral("Groupe")},
                   {QStringLiteral("CODE"), QStringLiteral("Code")},
                   {QStringLiteral("NO_RAPPORT"), QStringLiteral("No Rap")},
                   {QStringLiteral("NO_PAGE"), QStringLiteral("Page")},
                   {QStringLiteral("RAPPORT"), QStringLiteral("Rapport")},
                   {QStringLiteral("TITRE"), QStringLiteral("Titre")},
                   {QStringLiteral("PAPER"), QStringLiteral("Papier")}};
    cfg.calculatedFields = {QStringLiteral("LIB_GROUPE")};
    // The list gets a null connection when DM() yields null, so the dialog can still be
    // constructed.
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    // Greys a row only when VISIBLE is exactly 0. NULL and values such as -1 keep the normal
    // colour, since they do not say the row is hidden.
    List->rowColor = [this](int row) -> std::optional<QColor> {
        const QVariant v = List->value(row, QStringLiteral("VISIBLE"));
        if (v.isValid() && !v.isNull() && v.toInt() == 0) return kHiddenRow;
        return std::nullopt;
    };
    grdRapport = List->grid();
    StatusBar1 = List->statusBar();
    lay->addWidget(List, 1);
    // Without the state test, a change of current row during an insert or edit would overwrite
    // what the user has typed.
    connect(List, &TListFrame::currentRowChanged, this, [this] {
        if (Record->state() == RecordState::Browse) showRow();
    });

    // Captures this rather than the value, because m_canWrite is still false here and is set later
    // by Prepare.
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return CurrentId() >= 0; };
    // The fields are emptied first so that the defaults set afterwards stay. A new row starts
    // visible, with zeros in four fields and the next report number; group, code, title, report
    // name and page remain empty for the user.
    Record->onNew = [this] {
        clearRow();
        cmbVisible->setCurrentIndex(1);
        for (QLineEdit* e : {dbPaper, dbPeriode, dbNumDeb, dbNumFin}) e->setText(QStringLiteral("0"));
        dbNoRapport->setText(QString::number(NextReportNumber()));
    };
    Record->onCancel = [this] { showRow(); };
    Record->onDelete = [this] { deleteRow(); };
    // Fields are unlocked before focus moves to dbGroupe. On the way back to Browse they are
    // refilled from the grid's row, which drops text that was typed but not stored.
    Record->onStateChanged = [this](RecordState s) {
        enableFields(s != RecordState::Browse);
        StatusBar1->showMessage(RecordStateCaption(s));
        if (s != RecordState::Browse)
            dbGroupe->setFocus();
        else
            showRow(); // what the row now holds, as stored
    };
    // onNew leaves the page empty, so a new row cannot be saved until a number is typed there.
    Record->addCheck([this] { return IsNumber(dbNoPage->text()); }, kPageMissing, dbNoPage, mtInformation);
    // Record runs the write callback inside this wrapper, the same one deleteRow uses for its
    // DELETE.
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this] { writeRow(); };
    // writeRow has put the id in m_savedId by now, so a newly inserted row becomes the current one
    // after the reload.
    Record->onSaved = [this] { Refresh(m_savedId); };
    // Moves are clamped to the rows present. With 5 rows, Next on row 4 gives min(4, 5) = 4; Prior
    // with no current row (-1) gives max(0, -2) = 0. An empty list is left alone, as n - 1 would
    // be -1.
    Record->installBrowseKeys([this](RecordMove move) {
        const int n = List->rowCount();
        if (n == 0) return;
        const int row = List->currentRow();
        switch (move) {
        case RecordMove::First: List->setCurrentRow(0); break;
        case RecordMove::Prior: List->setCurrentRow(std::max(0, row - 1)); break;
        case RecordMove::Next: List->setCurrentRow(std::min(n - 1, row + 1)); break;
        case RecordMove::Last: List->setCurrentRow(n - 1); break;
        case RecordMove::Stay: break;
        }
    });
    enableFields(false);
    Record->setState(RecordState::Browse);
}

TfrmRapport::~TfrmRapport() = default;

// The flag is set before the work, so a second call returns at once even if the first one failed.
// The right to write is read before setState, so that the state is set with the right already
// known.
void TfrmRapport::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    // The catalogue is the supervisor's: nobody else writes here, whatever
    // way in (button, key, menu).
    m_canWrite = WC().IsSupervisor;
    Refresh();
    Record->setState(RecordState::Browse);
}

// Centres the window and loads the rows on the first show only; a later show keeps the position
// the user chose. An earlier direct call of Prepare also skips the centring.
void TfrmRapport::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) {
        if (QScreen* s = screen()) {
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
        RunAction([this] { Prepare(); });
    }
}

QString TfrmRapport::State() const { return Record->stateCode(); }

// The -1 is what hasRecord tests against and what Refresh takes as "no particular row", so stored
// ids must not be negative.
qint64 TfrmRapport::CurrentId() const {
    const QVariant id = List->currentKey();
    return id.isValid() && !id.isNull() ? id.toLongLong() : -1;
}

// A negative id is passed on as an empty QVariant. The fields are refilled in Browse only, so a
// reload does not disturb an entry in progress.
void TfrmRapport::Refresh(qint64 id) {
    List->refresh(id >= 0 ? QVariant(id) : QVariant());
    if (Record->state() == RecordState::Browse) showRow();
}

bool TfrmRapport::SortOn(const QString& field) { return List->sortBy(field); }

// If the highest number is 41 the proposal is 42. The value only prefills dbNoRapport, where the
// user can change it.
int TfrmRapport::NextReportNumber() {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT MAX(NO_RAPPORT) AS NEXT_CODE FROM RAPPORT"));
    q.Open();
    return int(q.FieldByName(QStringLiteral("NEXT_CODE")).AsInteger()) + 1;
}

// Counts in steps of 10 within one family, which leaves room for codes in between: a highest code
// of 120 proposes 130.
int TfrmRapport::NextCode(const QVariant& groupId) {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT MAX(CODE) AS NEXT_CODE FROM RAPPORT WHERE GROUPE_ID=:GROUPE_ID"));
    // No family typed yet: no row matches and the proposal is the first one.
    q.ParamByName(QStringLiteral("GROUPE_ID")).AsVariant(groupId);
    q.Open();
    return int(q.FieldByName(QStringLiteral("NEXT_CODE")).AsInteger()) + 10;
}

// Ignored outside an insert, so a double click cannot replace the code of an existing row.
void TfrmRapport::dbCodeDblClick() {
    if (Record->state() != RecordState::Insert) return;
    dbCode->setText(QString::number(NextCode(numberOf(dbGroupe))));
}

// Returning true consumes the event, so the line edit does not also select the word under the
// mouse.
bool TfrmRapport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbCode && event->type() == QEvent::MouseButtonDblClick) {
        RunAction([this] { dbCodeDblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The stored VISIBLE is forgotten along with the fields; otherwise the value of the row shown
// before would linger.
void TfrmRapport::clearRow() {
    for (QLineEdit* e :
         {dbGroupe, dbCode, dbTitre, dbRapport, dbNoRapport, dbNoPage, dbPaper, dbPeriode, dbNumDeb, dbNumFin})
        e->clear();
    cmbVisible->setCurrentIndex(-1);
    m_storedVisible = QVariant();
}

void TfrmRapport::showRow() {
    if (List->currentRow() < 0) {
        clearRow();
        return;
    }
    // Reads a column of the grid's current row, so no query runs here; the values are as fresh as
    // the last Refresh.
    auto v = [this](const char* field) { return List->currentValue(QString::fromLatin1(field)); };
    dbGroupe->setText(numberText(v("GROUPE_ID")));
    dbCode->setText(numberText(v("CODE")));
    dbTitre->setText(v("TITRE").toString().trimmed());
    dbRapport->setText(v("RAPPORT").toString().trimmed());
    dbNoRapport->setText(numberText(v("NO_RAPPORT")));
    dbNoPage->setText(numberText(v("NO_PAGE")));
    dbPaper->setText(numberText(v("PAPER")));
    dbPeriode->setText(numberText(v("PERIODE")));
    dbNumDeb->setText(numberText(v("NUMDEB")));
    dbNumFin->setText(numberText(v("NUMFIN")));
    m_storedVisible = v("VISIBLE");
    const int visible = m_storedVisible.isNull() ? -1 : m_storedVisible.toInt();
    // Only 0 and 1 have an item; any other value (the seeded -1) shows none.
    cmbVisible->setCurrentIndex(visible == 0 || visible == 1 ? visible : -1);
}

// Read-only fields still let the user select and copy text. A combo box has no such mode and is
// disabled instead.
void TfrmRapport::enableFields(bool editing) {
    for (QLineEdit* e :
         {dbGroupe, dbCode, dbTitre, dbRapport, dbNoRapport, dbNoPage, dbPaper, dbPeriode, dbNumDeb, dbNumFin})
        e->setReadOnly(!editing);
    cmbVisible->setEnabled(editing);
    // The grid stays on the row being entered until it is stored or cancelled.
    grdRapport->setEnabled(!editing);
}

// Runs while Record is still in the Insert or Edit state, which chooses the statement. For
// VISIBLE, a chosen item writes its index, 0 or 1. With no item chosen, an edited row holding 5
// keeps 5, while a new row or one holding NULL gets -1.
void TfrmRapport::writeRow() {
    const bool inserting = Record->state() == RecordState::Insert;
    // No item chosen keeps what the row holds (a new row has nothing to keep).
    QVariant visible = cmbVisible->currentIndex() >= 0 ? QVariant(cmbVisible->currentIndex())
        : inserting || m_storedVisible.isNull()        ? QVariant(-1)
                                                       : m_storedVisible;
    fb::Query q(DM()->NARDEX);
    if (inserting)
        q.SetSQL(
            QStringLiteral("INSERT INTO RAPPORT (GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, "
                           "PERIODE, NUMDEB, NUMFIN, VISIBLE) VALUES (:GROUPE_ID, :CODE, :TITRE, :RAPPORT, "
                           ":NO_RAPPORT, :NO_PAGE, :PAPER, :PERIODE, :NUMDEB, :NUMFIN, :VISIBLE) "
                           "RETURNING ID_RAPPORT"));
    else
        q.SetSQL(
            QStringLiteral("UPDATE RAPPORT SET GROUPE_ID=:GROUPE_ID, CODE=:CODE, TITRE=:TITRE, RAPPORT=:RAPPORT, "
                           "NO_RAPPORT=:NO_RAPPORT, NO_PAGE=:NO_PAGE, PAPER=:PAPER, PERIODE=:PERIODE, "
                           "NUMDEB=:NUMDEB, NUMFIN=:NUMFIN, VISIBLE=:VISIBLE "
                           "WHERE RAPPORT.ID_RAPPORT=:OLD_ID_RAPPORT"));
    // Numbers go through numberOf, so an emptied field is stored as NULL; the two texts are stored
    // trimmed.
    q.ParamByName(QStringLiteral("GROUPE_ID")).AsVariant(numberOf(dbGroupe));
    q.ParamByName(QStringLiteral("CODE")).AsVariant(numberOf(dbCode));
    q.ParamByName(QStringLiteral("TITRE")).AsString(dbTitre->text().trimmed());
    q.ParamByName(QStringLiteral("RAPPORT")).AsString(dbRapport->text().trimmed());
    q.ParamByName(QStringLiteral("NO_RAPPORT")).AsVariant(numberOf(dbNoRapport));
    q.ParamByName(QStringLiteral("NO_PAGE")).AsVariant(numberOf(dbNoPage));
    q.ParamByName(QStringLiteral("PAPER")).AsVariant(numberOf(dbPaper));
    q.ParamByName(QStringLiteral("PERIODE")).AsVariant(numberOf(dbPeriode));
    q.ParamByName(QStringLiteral("NUMDEB")).AsVariant(numberOf(dbNumDeb));
    q.ParamByName(QStringLiteral("NUMFIN")).AsVariant(numberOf(dbNumFin));
    q.ParamByName(QStringLiteral("VISIBLE")).AsVariant(visible);
    // The grid is disabled during an edit, so its current row is still the one whose values were
    // loaded into the fields.
    if (!inserting) q.ParamByName(QStringLiteral("OLD_ID_RAPPORT")).AsInteger(CurrentId());
    q.ExecSQL();
    // A new row's id is the one its insert trigger gave.
    m_savedId = inserting ? q.FieldByIndex(0).AsInteger() : CurrentId();
}

// The id and the neighbour are read before the DELETE, while the list still holds the row. With
// ids 7, 9, 12, deleting 9 moves to 12 and deleting 12 moves to 9; deleting a sole row leaves next
// empty and Refresh gets -1.
void TfrmRapport::deleteRow() {
    if (MsgBox(kDeleteQuestion, mtConfirmation, mbOKCancel) != mrOk) return;
    const qint64 id = CurrentId();
    const int row = List->currentRow();
    // The row after the deleted one (else the one before) is shown next.
    QVariant next;
    if (row + 1 < List->rowCount())
        next = List->value(row + 1, QStringLiteral("ID_RAPPORT"));
    else if (row > 0)
        next = List->value(row - 1, QStringLiteral("ID_RAPPORT"));
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM RAPPORT WHERE RAPPORT.ID_RAPPORT=:OLD_ID_RAPPORT"));
        q.ParamByName(QStringLiteral("OLD_ID_RAPPORT")).AsInteger(id);
        q.ExecSQL();
    });
    Refresh(next.isValid() && !next.isNull() ? next.toLongLong() : -1);
}

// Escape and the window's close button both end up here in QDialog, so one test lets Record hold
// the window open.
void TfrmRapport::reject() {
    if (Record->queryClose()) QDialog::reject();
}

// The right is tested before the dialog is built. The dialog lives on the stack, so it is
// destroyed as soon as ShowModal returns.
void OpenRapport(QWidget* parent) {
    RunAction([parent] {
        if (!WC().IsSupervisor) DenyWrite();
        TfrmRapport dlg(parent);
        ShowModal(&dlg);
    });
}
