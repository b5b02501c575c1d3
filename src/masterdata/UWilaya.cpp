/*
 * Shows one FWIL row and lets the user create, change or delete it. The constructor hands the
 * record frame its callbacks, and the frame's state (browse, new or edit) decides which of them
 * apply and whether the fields can be typed in. The first showing runs Prepare, which reads the
 * write right, loads a row and enters Browse. A save goes through the registered steps and checks,
 * then the write, then a reload from the table. IdWil links these paths: it names the row to load,
 * update or delete.
 */
#include "masterdata/UWilaya.h"

#include <QAction>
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
#include "masterdata/ArtRights.h"
#include "masterdata/UListWilaya.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {
constexpr int kWilCodeMax = 2; // FWIL.CODE
constexpr int kWilLabelMax = 40;
} // namespace

TfrmWilaya::TfrmWilaya(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWilaya"));
    setWindowTitle(QStringLiteral("Fiche Wilaya"));
    auto* lay = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlFields"));
    auto* form = new QFormLayout(panel);
    edCode = UpperEdit(panel, "edCode", kWilCodeMax, true);
    edLib = UpperEdit(panel, "edLib", kWilLabelMax);
    form->addRow(QStringLiteral("Code : "), edCode);
    form->addRow(QStringLiteral("Libellé : "), edLib);
    lay->addWidget(panel);

    Record = new TRecordFrame(this);
    Record->btnNew->setObjectName(QStringLiteral("btnAdd"));
    Record->btnNew->setToolTip(QStringLiteral("Nouvelle wilaya"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnDelete->setToolTip(QStringLiteral("Supprimer la wilaya"));
    Record->btnSave->setObjectName(QStringLiteral("btnPost"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    Record->btnClose->setToolTip(QStringLiteral("Quitter cet écran"));
    lay->addLayout(Record->buttonRow());
    QLabel* pnlState = nullptr;
    lay->addWidget(RecordStatusBar(this, pnlState));

    Record->addKey("mnNew", QStringLiteral("&Nouvelle"), QKeySequence(Qt::Key_Insert), [this] { Record->newRecord(); });
    Record->addKey("mnEdit", QStringLiteral("Modifier"), QKeySequence(Qt::Key_F2), [this] { Record->editRecord(); });
    Record->addKey("mnDelete", QStringLiteral("&Supprimer"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                   [this] { Record->deleteRecord(); });
    Record->addKey("mnSave", QStringLiteral("&Enregistrer"), QKeySequence(Qt::CTRL | Qt::Key_S),
                   [this] { Record->save(); });
    Record->addKey("mnCancel", QStringLiteral("&Annuler"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                   [this] { Record->cancel(); });

    // These are asked at call time, not copied now: both flags are still false here and get their
    // values in Prepare and LoadFromList.
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return m_exists; };
    // IdWil is left alone, so cancelling a new record reloads the wilaya shown before it. For the
    // same reason the later steps tell new from edit by the frame's state, not by IdWil.
    Record->onNew = [this] {
        edCode->clear();
        edLib->clear();
        edCode->setFocus();
    };
    Record->onEdit = [this] { edLib->setFocus(); };
    Record->onCancel = [this] { LoadFromList(); };
    // A false answer from AskAndDeleteWilaya leaves the display as it is. After a deletion, -1
    // makes LoadFromList choose another row instead of looking for the deleted one.
    Record->onDelete = [this] {
        if (!AskAndDeleteWilaya(IdWil)) return;
        IdWil = -1;
        LoadFromList();
    };
    // The panel and state label are captured by value because these pointers are locals of the
    // constructor; the widgets themselves live on in the dialog.
    Record->onStateChanged = [panel, pnlState](RecordState s) {
        SetPanelEditable(panel, s != RecordState::Browse);
        panel->setEnabled(s != RecordState::Browse);
        pnlState->setText(RecordStateCaption(s));
    };
    Record->closeQuestion = QStringLiteral("Voulez-vous enregistrer les modifications apportées à cet élément ?");
    Record->yesSavesThenCloses = true;
    // Trimming is registered ahead of the checks, so a code of spaces only is seen as missing and
    // the duplicate search gets the text that will be stored.
    Record->addStep([this] {
        edCode->setText(edCode->text().trimmed());
        edLib->setText(edLib->text().trimmed());
        return true;
    });
    Record->addCheck([this] { return !edCode->text().isEmpty(); }, QStringLiteral("Le code wilaya est manquant !"),
                     edCode, mtInformation);
    // While editing, the record's own id is left out, otherwise saving an unchanged code would
    // report itself as a duplicate. A new record has no row yet and passes -1.
    Record->addStep([this] {
        const QString other = CodeExists(edCode->text(), Record->state() == RecordState::Edit ? IdWil : qint64(-1));
        if (other.isEmpty()) return true;
        MsgBox(QStringLiteral("Le code wilaya existe déjà !\r\rWilaya : ") + other, mtInformation, mbOK);
        edCode->setFocus();
        return false;
    });
    Record->addCheck([this] { return !edLib->text().isEmpty(); },
                     QStringLiteral("Le libellé de la wilaya est est manquant !"), edLib, mtInformation);
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this] {
        const bool editing = Record->state() == RecordState::Edit;
        qint64 id = IdWil;
        if (!editing) id = DM()->GenId(QStringLiteral("GEN_ID_FWIL"));
        fb::Query q(DM()->NARDEX,
                    editing ? QStringLiteral("UPDATE FWIL SET CODE=:MYCODE, LIBELLE=:MYLIB WHERE ID_WIL=:ID_WIL")
                            : QStringLiteral("INSERT INTO FWIL (ID_WIL, CODE, LIBELLE) VALUES (:ID_WIL, :MYCODE, "
                                             ":MYLIB) RETURNING ID_WIL"));
        q.ParamByName(QStringLiteral("ID_WIL")).AsInteger(id);
        q.ParamByName(QStringLiteral("MYCODE")).AsString(edCode->text());
        q.ParamByName(QStringLiteral("MYLIB")).AsString(edLib->text());
        q.ExecSQL();
        // Only the INSERT has a RETURNING column to read; an UPDATE keeps the id it was given. The
        // result waits in m_savedId, and IdWil moves to it in onSaved, so a write that throws
        // leaves IdWil on the earlier wilaya.
        m_savedId = editing ? id : q.FieldByIndex(0).AsInteger();
    };
    Record->onSaved = [this] {
        IdWil = m_savedId;
        LoadFromList();
    };
}

TfrmWilaya::~TfrmWilaya() = default;

QString TfrmWilaya::State() const { return Record->stateCode(); }

// The text returned is ready for the message, for example "16 - ALGER"; an empty result means the
// code is free.
QString TfrmWilaya::CodeExists(const QString& code, qint64 exceptId) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 CODE, LIBELLE FROM FWIL WHERE CODE=:CODE AND ID_WIL<>:ID_WIL"));
    q.ParamByName(QStringLiteral("CODE")).AsString(code);
    q.ParamByName(QStringLiteral("ID_WIL")).AsInteger(exceptId);
    q.Open();
    if (q.Eof()) return {};
    return q.FieldByName(QStringLiteral("CODE")).AsString().trimmed() + QStringLiteral(" - ") +
        q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed();
}

// With IdWil below 0 the first wilaya by label is loaded and IdWil takes its id. The test
// ID_WIL<>:ID lets both statements bind the same parameter. When no row is found the fields are
// emptied and m_exists turns false, which the frame reads through hasRecord.
void TfrmWilaya::LoadFromList() {
    fb::Query q(DM()->NARDEX,
                IdWil >= 0 ? QStringLiteral("SELECT ID_WIL, CODE, LIBELLE FROM FWIL WHERE ID_WIL=:ID")
                           : QStringLiteral("SELECT FIRST 1 ID_WIL, CODE, LIBELLE FROM FWIL "
                                            "WHERE ID_WIL<>:ID ORDER BY LIBELLE"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(IdWil);
    q.Open();
    m_exists = !q.Eof();
    if (m_exists) IdWil = q.FieldByName(QStringLiteral("ID_WIL")).AsInteger();
    edCode->setText(m_exists ? q.FieldByName(QStringLiteral("CODE")).AsString().trimmed() : QString());
    edLib->setText(m_exists ? q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed() : QString());
    UpdateControls();
}

void TfrmWilaya::UpdateControls() { Record->updateButtons(); }

// The flag is set before the work, so showing the window again does not reload the row over values
// being typed.
void TfrmWilaya::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    // A QLabel named pnlUser must exist under the dialog by now, as the result of findChild is
    // used directly.
    findChild<QLabel*>(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    m_canWrite = DM() && DM()->CanWrite(artrights::Wilaya, WC().CurrentUserId);
    LoadFromList();
    Record->setState(RecordState::Browse);
}

void TfrmWilaya::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Qt sends both Escape and the window's close button through reject, so the question about unsaved
// changes covers them too.
void TfrmWilaya::reject() {
    if (Record->queryClose()) QDialog::reject();
}
