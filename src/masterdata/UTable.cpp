/*
 * Shows one row of a reference table and writes its label back, as an update of the shown row or
 * an insert of a new one. The table and column names come from public strings, but Prepare matches
 * them with a known definition first, and the SQL is built from that definition alone. The
 * constructor only hands closures to the record frame, which calls them as its state changes.
 * Prepare has to run before load or a write, since both go through m_def. The write leaves the
 * row's key in m_savedId, where the saved callback picks it up to reload the window and tell the
 * list.
 */
#include "masterdata/UTable.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "masterdata/TableDefs.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

TfrmTable::TfrmTable(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTable"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edLibelle = UpperEdit(this, "edLibelle", 60);
    form->addRow(QStringLiteral("Libellé : "), edLibelle);
    lay->addLayout(form);

    Record = new TRecordFrame(this);
    Record->btnDelete->setVisible(false); // rows are deleted from the list
    lay->addLayout(Record->buttonRow());
    QLabel* pnlState = nullptr;
    lay->addWidget(RecordStatusBar(this, pnlState));

    Record->addKey("mnNew", QStringLiteral("Nouveau"), QKeySequence(Qt::Key_Insert), [this] { Record->newRecord(); });
    Record->addKey("mnEdit", QStringLiteral("Modifier"), QKeySequence(Qt::Key_F2), [this] { Record->editRecord(); });
    Record->addKey("mnSave", QStringLiteral("Enregistrer"), QKeySequence(Qt::CTRL | Qt::Key_S),
                   [this] { Record->save(); });
    Record->addKey("mnCancel", QStringLiteral("Annuler"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                   [this] { Record->cancel(); });

    // These closures read the members each time they are called, so the values that Prepare and
    // load set later are the ones that count.
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return m_exists; };
    Record->onNew = [this] {
        edLibelle->clear();
        edLibelle->setFocus();
    };
    Record->onEdit = [this] { edLibelle->setFocus(); };
    // Cancelling reads the row again, which drops the typed text and brings back the stored label.
    Record->onCancel = [this] { load(); };
    Record->onStateChanged = [this, pnlState](RecordState s) {
        const bool editing = s != RecordState::Browse;
        edLibelle->setReadOnly(!editing);
        SetPanelEditable(edLibelle, editing);
        pnlState->setText(RecordStateCaption(s));
    };
    Record->closeQuestion = QStringLiteral("Voulez-vous enregistrer les modifications apportées à cet élément ?");
    Record->yesSavesThenCloses = true;
    Record->addCheck([this] { return !edLibelle->text().trimmed().isEmpty(); },
                     QStringLiteral("Le libellé est obligatoire !"), edLibelle);
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this] {
        const QString label = edLibelle->text().trimmed().left(kTableLabelMax);
        fb::Connection& c = DM()->NARDEX;
        if (Record->state() == RecordState::Edit) {
            // Table and column names cannot be bound as parameters, so they are joined into the
            // text from m_def; the label and the key are bound.
            fb::Query q(c,
                        QStringLiteral("UPDATE ") + m_def->table + QStringLiteral(" SET ") + m_def->label +
                            QStringLiteral("=:MYLIB WHERE ") + m_def->key + QStringLiteral("=:ID_TABLE"));
            q.ParamByName(QStringLiteral("MYLIB")).AsString(label);
            q.ParamByName(QStringLiteral("ID_TABLE")).AsInteger(RecordId);
            q.ExecSQL();
            m_savedId = RecordId;
        } else {
            // The table's trigger draws the stored key: read back the one it gave.
            const qint64 drawn = DM()->GenId(QStringLiteral("GEN_ID_TABLE"));
            fb::Query q(c,
                        QStringLiteral("INSERT INTO ") + m_def->table + QStringLiteral(" (") + m_def->key +
                            QStringLiteral(", ") + m_def->label + QStringLiteral(") VALUES (:ID_TABLE, :MYLIB) ") +
                            QStringLiteral("RETURNING ") + m_def->key);
            q.ParamByName(QStringLiteral("ID_TABLE")).AsInteger(drawn);
            q.ParamByName(QStringLiteral("MYLIB")).AsString(label);
            q.ExecSQL();
            m_savedId = q.FieldByIndex(0).AsInteger();
            // The first depot is the default depot, the one the counter sells
            // from, unless a default depot is already set.
            m_defaultDepot = false;
            // The new depot is already counted here: the first one gives COUNT(*) = 1 and becomes
            // the default if ID_DEPOT_DEF matches no depot. A second one gives 2, and nothing is
            // updated.
            if (m_def->key.compare(QLatin1String("ID_DEPOT"), Qt::CaseInsensitive) == 0) {
                fb::Query d(c,
                            QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = :ID WHERE "
                                           "(SELECT COUNT(*) FROM FDEPOT) = 1 AND NOT EXISTS (SELECT 1 FROM "
                                           "FDEPOT D WHERE D.ID_DEPOT = T_PARAMS.ID_DEPOT_DEF)"));
                d.ParamByName(QStringLiteral("ID")).AsInteger(m_savedId);
                m_defaultDepot = d.ExecSQL() > 0;
            }
        }
    };
    Record->onSaved = [this] {
        if (m_defaultDepot) WC().DefaultDepotId = int(m_savedId);
        // An edit never touches this flag in the write. Left set, it would make the next depot
        // renamed in this window the default depot of the working context.
        m_defaultDepot = false;
        RecordId = m_savedId;
        load();
        if (Written) Written(m_savedId);
    };
}

TfrmTable::~TfrmTable() = default;

QString TfrmTable::State() const { return Record->stateCode(); }

void TfrmTable::Prepare() {
    // m_def also serves as the "already prepared" mark. It is set after the checks, so a call that
    // throws leaves it null and a later call starts again.
    if (m_def) return;
    const TableDef* d = FindReferenceTable(TableName);
    if (!d || d->key.compare(KeyField.trimmed(), Qt::CaseInsensitive) != 0 ||
        d->label.compare(LabelField.trimmed(), Qt::CaseInsensitive) != 0)
        throw fb::Error(QStringLiteral("Table de référence inconnue : ") + TableName);
    m_def = d;
    setWindowTitle(QStringLiteral("Fiche ") + Title);
    edLibelle->setMaxLength(d->labelWidth);
    findChild<QLabel*>(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    m_canWrite = DM() && DM()->CanWrite(RightName, WC().CurrentUserId);
    load();
    Record->setState(RecordState::Browse);
}

// Reads the label of RecordId and sets m_exists, which the frame asks for through hasRecord; the
// buttons are therefore refreshed last.
void TfrmTable::load() {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ") + m_def->label + QStringLiteral(" FROM ") + m_def->table +
                    QStringLiteral(" WHERE ") + m_def->key + QStringLiteral("=:ID"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(RecordId);
    q.Open();
    m_exists = !q.Eof();
    edLibelle->setText(m_exists ? q.FieldByIndex(0).AsString().trimmed() : QString());
    if (!m_exists) {
        // On an empty list "Modifier" stays off; on a vanished row, the first one is shown.
        fb::Query any(DM()->NARDEX,
                      QStringLiteral("SELECT FIRST 1 ") + m_def->key + QStringLiteral(", ") + m_def->label +
                          QStringLiteral(" FROM ") + m_def->table + QStringLiteral(" ORDER BY ") + m_def->label);
        any.Open();
        // A RecordId of 0 means no row was asked for, so the window stays blank even if the table
        // has rows. With 12 asked for and gone, the first row by label replaces it and RecordId
        // changes to match.
        if (!any.Eof() && RecordId != 0) {
            RecordId = any.FieldByIndex(0).AsInteger();
            edLibelle->setText(any.FieldByIndex(1).AsString().trimmed());
            m_exists = true;
        }
    }
    Record->updateButtons();
}

void TfrmTable::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The window can be shown again after being hidden; what it holds is then kept.
    if (m_def) return;
    RunAction([this] { Prepare(); });
}

void TfrmTable::reject() {
    if (Record->queryClose()) QDialog::reject();
}
