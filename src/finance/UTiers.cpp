/*
 * Shows and edits one row of T_TIERS in a dialog whose buttons and states belong to a
 * TRecordFrame; the constructor builds the fields and gives the frame the callbacks it works with.
 * The first show runs Prepare, which reads the write right and then calls ShowRecord. ShowRecord
 * loads the row named by IdTiers, or the first by name, and puts the frame back to Browse. A save
 * tidies and checks the name, then writes the row and keeps its id in m_savedId, which onSaved
 * copies to IdTiers before the record is read again.
 */
#include "finance/UTiers.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "finance/UListTiers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {
// Text set by code is cut at `maxLength` as well as typed text, so a limit shorter than the column
// would lose the end of a stored value at the next save.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}
} // namespace

TfrmTiers::TfrmTiers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTiers"));
    setWindowTitle(QStringLiteral("Fiche Tiers"));
    auto* lay = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlFields"));
    auto* form = new QFormLayout(panel);
    edCode = edit(panel, "edCode", 12);
    // The code is ID_TIERS, drawn from the generator at the first save; the write takes the id
    // from IdTiers and does not read this field.
    edCode->setReadOnly(true);
    edNom = edit(panel, "edNom", 60); // the whole column: a stored name is never cut
    edAdr = edit(panel, "edAdr", 100);
    edTel = edit(panel, "edTel", 60);
    edNota = edit(panel, "edNota", 60);
    form->addRow(QStringLiteral("Code : "), edCode);
    form->addRow(QStringLiteral("Nom : "), edNom);
    form->addRow(QStringLiteral("Adresse : "), edAdr);
    form->addRow(QStringLiteral("Téléphone : "), edTel);
    form->addRow(QStringLiteral("Autres infos : "), edNota);
    lay->addWidget(panel);
    // Enter moves to the next field.
    for (QLineEdit* e : {edNom, edAdr, edTel, edNota})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });

    Record = new TRecordFrame(this);
    Record->btnNew->setObjectName(QStringLiteral("btnAdd"));
    Record->btnNew->setToolTip(QStringLiteral("Ajouter un tiers"));
    Record->btnEdit->setObjectName(QStringLiteral("btnModif"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnDelete->setToolTip(QStringLiteral("Retirer le tiers"));
    Record->btnSave->setObjectName(QStringLiteral("btnPost"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    Record->btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    lay->addLayout(Record->buttonRow());
    auto* status = FormStatusBar(this);
    auto* pnlUser = new QLabel(status);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    auto* pnlYear = new QLabel(status);
    pnlYear->setObjectName(QStringLiteral("pnlYear"));
    status->addWidget(pnlUser);
    status->addWidget(pnlYear);
    lay->addWidget(status);
    pnlUser->setText(WC().CurrentUserName);
    pnlYear->setText(QString::number(WC().ExerciseYear));

    // Both answers are read when the frame asks for them, since m_canWrite and m_exists are only
    // known after Prepare and ShowRecord have run.
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return m_exists; };
    // The id is dropped as soon as the entry starts, so cancelling a new party leads ShowRecord to
    // the first party by name.
    Record->onNew = [this] {
        IdTiers = -1;
        for (QLineEdit* e : {edCode, edNom, edAdr, edTel, edNota}) e->clear();
        edNom->setFocus();
    };
    Record->onEdit = [this] { edNom->setFocus(); };
    Record->onCancel = [this] { ShowRecord(); };
    Record->onDelete = [this] {
        if (!AskAndDeleteTiers(IdTiers)) return;
        // With no id left, ShowRecord falls back to the first remaining party, or to empty fields
        // when the table has none.
        IdTiers = -1;
        ShowRecord();
    };
    Record->onStateChanged = [panel](RecordState s) {
        SetPanelEditable(panel, s != RecordState::Browse);
        panel->setEnabled(s != RecordState::Browse);
    };
    // This runs before the two name checks: a name of spaces becomes empty and counts as missing,
    // and " Dupont " is compared and stored as "DUPONT".
    Record->addStep([this] {
        edNom->setText(edNom->text().trimmed().toUpper());
        return true;
    });
    Record->addCheck([this] { return !edNom->text().isEmpty(); }, QStringLiteral("Le nom du tiers est manquant !"),
                     edNom, mtInformation);
    // A duplicate name is a question and not a refusal. When editing, the party's own id is left
    // out of the search, otherwise saving it under an unchanged name would ask every time.
    Record->addStep([this] {
        const qint64 self = Record->state() == RecordState::Edit ? IdTiers : qint64(-1);
        if (!NameExists(edNom->text(), self)) return true;
        if (MsgBox(QStringLiteral("Un tiers portant ce nom existe déjà !\rVoulez-vous continuer ?"), mtConfirmation,
                   mbYesNo) == mrYes)
            return true;
        edNom->setFocus();
        return false;
    });
    Record->addStep([this] {
        edAdr->setText(edAdr->text().trimmed());
        return true;
    });
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this] {
        const bool editing = Record->state() == RecordState::Edit;
        // The id of a new party is drawn before the INSERT, so it is known without reading the row
        // back.
        const qint64 id = editing ? IdTiers : DM()->GenId(QStringLiteral("GEN_ID_TIERS"));
        fb::Query q(DM()->NARDEX,
                    editing ? QStringLiteral("UPDATE T_TIERS SET NOM=:NOM, ADR=:ADR, TEL=:TEL, NOTA=:NOTA "
                                             "WHERE ID_TIERS=:ID_TIERS")
                            : QStringLiteral("INSERT INTO T_TIERS (ID_TIERS, NOM, ADR, TEL, NOTA) "
                                             "VALUES (:ID_TIERS, :NOM, :ADR, :TEL, :NOTA)"));
        // Both statements use the same five parameter names, so one set of assignments serves the
        // insert and the update.
        q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(id);
        q.ParamByName(QStringLiteral("NOM")).AsString(edNom->text());
        q.ParamByName(QStringLiteral("ADR")).AsString(edAdr->text());
        q.ParamByName(QStringLiteral("TEL")).AsString(edTel->text());
        q.ParamByName(QStringLiteral("NOTA")).AsString(edNota->text());
        q.ExecSQL();
        // Kept apart from IdTiers until onSaved, so that a failed write leaves IdTiers on the
        // party it had.
        m_savedId = id;
    };
    Record->onSaved = [this] {
        IdTiers = m_savedId;
        ShowRecord();
    };
}

TfrmTiers::~TfrmTiers() = default;

QString TfrmTiers::State() const { return Record->stateCode(); }

// The name is compared as given, so the caller passes it already trimmed and in capitals, as the
// save steps leave it.
bool TfrmTiers::NameExists(const QString& name, qint64 exceptId) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_TIERS FROM T_TIERS WHERE ID_TIERS<>:ID_TIERS AND NOM=:NOM"));
    q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(exceptId);
    q.ParamByName(QStringLiteral("NOM")).AsString(name);
    q.Open();
    return !q.Eof();
}

void TfrmTiers::ShowRecord() {
    // The party asked for, else the first one.
    fb::Query q(DM()->NARDEX,
                IdTiers >= 0 ? QStringLiteral("SELECT * FROM T_TIERS WHERE ID_TIERS=:ID")
                             : QStringLiteral("SELECT FIRST 1 * FROM T_TIERS WHERE ID_TIERS<>:ID ORDER BY NOM"));
    // Both queries have an :ID parameter: it selects the party asked for, or is -1 in the search
    // for the first one. An id that is not found empties the fields and resets IdTiers to -1,
    // without falling back to the first party.
    q.ParamByName(QStringLiteral("ID")).AsInteger(IdTiers);
    q.Open();
    m_exists = !q.Eof();
    IdTiers = m_exists ? q.FieldByName(QStringLiteral("ID_TIERS")).AsInteger() : -1;
    edCode->setText(m_exists ? QString::number(IdTiers) : QString());
    edNom->setText(m_exists ? q.FieldByName(QStringLiteral("NOM")).AsString().trimmed() : QString());
    edAdr->setText(m_exists ? q.FieldByName(QStringLiteral("ADR")).AsString().trimmed() : QString());
    edTel->setText(m_exists ? q.FieldByName(QStringLiteral("TEL")).AsString() : QString());
    edNota->setText(m_exists ? q.FieldByName(QStringLiteral("NOTA")).AsString() : QString());
    // Set last, once m_exists tells whether there is a record, because hasRecord answers from it.
    Record->setState(RecordState::Browse);
}

void TfrmTiers::Prepare() {
    // The work is done once per window, so showing it again keeps the record and any entry in
    // progress.
    if (m_prepared) return;
    m_prepared = true;
    // The parties' own menu item guards their writes.
    m_canWrite = DM()->CanWrite(QStringLiteral("mnTiers"), WC().CurrentUserId);
    ShowRecord();
}

void TfrmTiers::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Escape and the window's close box both arrive here, so queryClose can keep the window open in
// either case.
void TfrmTiers::reject() {
    if (Record->queryClose()) QDialog::reject();
}
