/*
 * Shows one FEMB row at a time and lets the user browse, add, change or delete it. The constructor
 * builds the fields and gives TRecordFrame its actions as callbacks, and the record's state
 * decides whether the fields accept typing. ShowRecord is the common end of opening, stepping,
 * cancelling, saving and deleting: it fills the fields and sets IdEmb. m_ids holds the ids in
 * ascending order and is reloaded after a save or a delete, before the next record to show is
 * chosen.
 */
#include "masterdata/UEmb.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListEmballage.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

TfrmEmb::TfrmEmb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEmb"));
    setWindowTitle(QStringLiteral("Emballages"));
    auto* lay = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlEmb"));
    auto* form = new QFormLayout(panel);
    edIdEmb = new QLineEdit(panel);
    edIdEmb->setObjectName(QStringLiteral("edIdEmb"));
    edIdEmb->setReadOnly(true);
    form->addRow(QStringLiteral("Code : "), edIdEmb);
    edNoOrd = NumericEdit(panel, "edNoOrd", NumericFormat{0, false, 4});
    form->addRow(QStringLiteral("N° Ordre : "), edNoOrd);
    edLibelle = UpperEdit(panel, "edLibelle", 60);
    form->addRow(QStringLiteral("Libellé : "), edLibelle);
    edDiminutif = new QLineEdit(panel);
    edDiminutif->setObjectName(QStringLiteral("edDiminutif"));
    edDiminutif->setMaxLength(10);
    form->addRow(QStringLiteral("Diminutif : "), edDiminutif);
    edPrix = NumericEdit(panel, "edPrix", 2, true);
    form->addRow(QStringLiteral("Prix : "), edPrix);
    lay->addWidget(panel);

    Record = new TRecordFrame(this);
    Record->btnNew->setToolTip(QStringLiteral("Ajouter un nouveau versement"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    lay->addLayout(Record->buttonRowWithBrowse(btnPrior, btnNext));
    // A pending edit is cancelled, not saved, before the move. The target is worked out from the
    // place of IdEmb in m_ids, so both must be up to date when a browse button is clicked.
    auto step = [this](RecordMove m) {
        RunAction([this, m] {
            if (Record->state() != RecordState::Browse) Record->cancel();
            ShowRecord(MoveAmong(m_ids, IdEmb, m));
        });
    };
    connect(btnPrior, &QPushButton::clicked, this, [step] { step(RecordMove::Prior); });
    connect(btnNext, &QPushButton::clicked, this, [step] { step(RecordMove::Next); });

    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return IdEmb > 0; };
    Record->onNew = [this] {
        // This also sets IdEmb to -1, so hasRecord answers false while a new type is being typed.
        clearRecord();
        edNoOrd->setFocus();
    };
    Record->onEdit = [this] { edNoOrd->setFocus(); };
    Record->onCancel = [this] { ShowRecord(IdEmb); };
    Record->onDelete = [this] {
        // The list's rule holds here too: a type in use is kept.
        if (PackagingTypeInUse(IdEmb)) {
            InfoBox(kPackagingInUse);
            return;
        }
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet emballage ?"), mtConfirmation, mbYesNo) !=
            mrYes)
            return;
        const qint64 id = IdEmb;
        // The position is taken before loadIds drops the id, so the type that followed the deleted
        // one is shown next. With ids 3, 5, 9, deleting 5 (position 1) shows 9; deleting 9
        // (position 2) is capped to the new last position, 1, and shows 5. The empty test must
        // come first, because size() - 1 would wrap round on an empty list.
        const auto at = std::find(m_ids.begin(), m_ids.end(), id) - m_ids.begin();
        if (!DM()->WriteStep([&] {
                fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM FEMB WHERE ID_EMB=:ID_EMB"));
                q.ParamByName(QStringLiteral("ID_EMB")).AsInteger(id);
                q.ExecSQL();
            }))
            return;
        loadIds();
        ShowRecord(m_ids.empty() ? -1 : m_ids[std::min<size_t>(at, m_ids.size() - 1)]);
    };
    Record->onStateChanged = [this, panel](RecordState s) {
        const bool editing = s != RecordState::Browse;
        SetPanelEditable(panel, editing);
        for (QLineEdit* e : {edNoOrd, edLibelle, edDiminutif, edPrix}) e->setReadOnly(!editing);
        // The code stays locked in every state: the database assigns it, and ShowRecord and
        // clearRecord are what fill it.
        edIdEmb->setReadOnly(true);
    };
    Record->addStep([this] { return CheckedNumber(edNoOrd) && CheckedNumber(edPrix); });
    Record->addCheck([this] { return NumericAmount(edPrix) >= Money(); }, QStringLiteral("Le montant doit être > 0 !"),
                     edPrix, mtInformation);
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this] {
        const bool editing = Record->state() == RecordState::Edit;
        // The insert trigger gives the id: it is read back from the insert itself.
        fb::Query q(DM()->NARDEX,
                    editing ? QStringLiteral("UPDATE FEMB SET NO_ORD=:NO_ORD, LIBELLE=:LIBELLE, PRIX=:PRIX, "
                                             "DIMINUTIF=:DIMINUTIF WHERE ID_EMB=:ID_EMB")
                            : QStringLiteral("INSERT INTO FEMB (ID_EMB, NO_ORD, PRIX, LIBELLE, DIMINUTIF) VALUES "
                                             "(0, :NO_ORD, :PRIX, :LIBELLE, :DIMINUTIF) RETURNING ID_EMB"));
        q.ParamByName(QStringLiteral("NO_ORD")).AsInteger(NumericInt(edNoOrd));
        q.ParamByName(QStringLiteral("LIBELLE")).AsString(edLibelle->text().trimmed());
        q.ParamByName(QStringLiteral("PRIX")).AsDecimal(NumericAmount(edPrix));
        q.ParamByName(QStringLiteral("DIMINUTIF")).AsString(edDiminutif->text().trimmed());
        // Only the UPDATE text has an ID_EMB parameter; the INSERT passes a literal 0 and gets the
        // real id back through RETURNING.
        if (editing) q.ParamByName(QStringLiteral("ID_EMB")).AsInteger(IdEmb);
        q.ExecSQL();
        // The id is kept apart from IdEmb, which changes only when onSaved calls ShowRecord on the
        // reloaded list.
        m_savedId = editing ? IdEmb : q.FieldByIndex(0).AsInteger();
    };
    Record->onSaved = [this] {
        loadIds();
        ShowRecord(m_savedId);
    };
}

TfrmEmb::~TfrmEmb() = default;

QString TfrmEmb::State() const { return Record->stateCode(); }

void TfrmEmb::loadIds() { m_ids = ReadIds(DM()->NARDEX, QStringLiteral("SELECT ID_EMB FROM FEMB ORDER BY ID_EMB")); }

void TfrmEmb::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    m_canWrite = DM()->CanWrite(QStringLiteral("mnListEmballage"), WC().CurrentUserId);
    loadIds();
    // The caller's IdEmb wins if it is still in the table, otherwise the first type is shown. With
    // ids 2, 4, 7, an IdEmb of 4 opens 4 and an IdEmb of -1 opens 2; an empty table gives -1,
    // which ShowRecord turns into the empty record.
    ShowRecord(std::find(m_ids.begin(), m_ids.end(), IdEmb) != m_ids.end() ? IdEmb
                                                                           : (m_ids.empty() ? -1 : m_ids.front()));
}

void TfrmEmb::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

void TfrmEmb::clearRecord() {
    IdEmb = -1;
    edIdEmb->setText(QStringLiteral("-1"));
    edNoOrd->setText(QStringLiteral("0"));
    edLibelle->clear();
    edDiminutif->clear();
    edPrix->setText(QStringLiteral("0.00"));
}

// Reads the row afresh from the table, so anything typed but not saved is replaced. An id with no
// row, such as -1 or a type deleted meanwhile, gives the empty record and IdEmb -1 instead of an
// error. Either way the record ends in Browse.
void TfrmEmb::ShowRecord(qint64 id) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_EMB, NO_ORD, LIBELLE, DIMINUTIF, PRIX FROM FEMB WHERE ID_EMB=:ID_EMB"));
    q.ParamByName(QStringLiteral("ID_EMB")).AsInteger(id);
    q.Open();
    if (q.Eof()) {
        clearRecord();
    } else {
        IdEmb = id;
        edIdEmb->setText(QString::number(id));
        edNoOrd->setText(QString::number(q.FieldByName(QStringLiteral("NO_ORD")).AsInteger()));
        edLibelle->setText(q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed());
        edDiminutif->setText(q.FieldByName(QStringLiteral("DIMINUTIF")).AsString().trimmed());
        edPrix->setText(q.FieldByName(QStringLiteral("PRIX")).AsDecimal().toString(2));
    }
    Record->setState(RecordState::Browse);
}

void TfrmEmb::reject() {
    // Qt sends both Escape and the window's close button through reject, so this one test covers
    // them; when queryClose answers false the window stays open.
    if (Record->queryClose()) QDialog::reject();
}
