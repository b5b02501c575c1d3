/*
 * Edits packaging notes for one side at a time, customers or suppliers, with the same window for
 * both. customers() selects the header table, line table, party column and generator, and these
 * names are put into the SQL texts. TStockDocFrame drives the document through the overrides here,
 * while ShowNote loads a header and then its lines through readLines. m_ids holds the note ids
 * from newest to oldest; opening, browsing and deleting choose from it, so it is reloaded after a
 * save or a delete. Returned quantities are typed in a separate dialog that works on the note's
 * lines, which are read again afterwards.
 */
#include "masterdata/UEmballage.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UDetEmb.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListEmballage.h"
#include "masterdata/UListFour.h"
#include "masterdata/UListTable.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/URptBonEmbCL.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UInputQuery.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {

const QString kTaken = QStringLiteral("Ce N° de Bon est déjà attribué !");

// The settings and messages that adapt the shared document frame to packaging notes. The number
// width of 5 goes with FindNote, which pads what is typed to five characters; change the two
// together.
StockDocTraits noteSpec() {
    StockDocTraits s;
    s.numberWidth = 5;
    s.numberMaxLength = 5;
    s.numberMissing = QStringLiteral("le N° du Bon est manquant !");
    s.numberTaken = kTaken;
    s.dateInvalid = QStringLiteral("La Date du Bon est invalide !");
    s.dateOutsideYear = QStringLiteral(
        "La Date du Bon ne correspond pas à l'exercice en cours !\r"
        "Veuillez vérifier la date de votre système.");
    s.dateBoxType = mtError;
    return s;
}

} // namespace

QString PackagingNoteRight(const QString& side) {
    // Any side other than "C" gets the supplier right, including an empty one.
    return side == QLatin1String("C") ? QStringLiteral("mnEmbClient") : QStringLiteral("mnEmbFour");
}

TFrmEmballage::TFrmEmballage(QWidget* parent) : TStockDocFrame(noteSpec(), parent) {
    setObjectName(QStringLiteral("FrmEmballage"));
    setWindowTitle(QStringLiteral("Bons d'Emballage - Client"));
    resize(720, 520);
    QVBoxLayout* lay = frameLayout();
    auto* side = new QLabel(this);
    side->setObjectName(QStringLiteral("lSide"));
    lay->addWidget(side);

    QFormLayout* form = addHeaderPanel();
    edCode = new QLineEdit(pnlHeader);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setReadOnly(true);
    btnParty = FormButton(pnlHeader, "btnParty", QStringLiteral("..."));
    lNom = new QLabel(pnlHeader);
    lNom->setObjectName(QStringLiteral("lNom"));
    auto* partyRow = new QHBoxLayout;
    partyRow->addWidget(edCode);
    partyRow->addWidget(btnParty);
    partyRow->addWidget(lNom, 1);
    auto* partyLabel = new QLabel(QStringLiteral("Client : "), pnlHeader);
    partyLabel->setObjectName(QStringLiteral("lParty"));
    form->addRow(partyLabel, partyRow);
    // A lookup with its table's list window behind "...".
    auto lookup = [this, form](QComboBox*& cb, QPushButton*& b, const char* cbName, const char* bName,
                               const QString& label) {
        // cb and b are references to the dialog's own members, so this call is what sets cbChauf,
        // btnChauf, cbCamion and btnCamion. It must run before anything below connects to them.
        cb = new QComboBox(pnlHeader);
        cb->setObjectName(QLatin1String(cbName));
        b = FormButton(pnlHeader, bName, QStringLiteral("..."));
        auto* row = new QHBoxLayout;
        row->addWidget(cb, 1);
        row->addWidget(b);
        form->addRow(label, row);
    };
    lookup(cbChauf, btnChauf, "cbChauf", "btnChauf", QStringLiteral("Chauffeur : "));
    lookup(cbCamion, btnCamion, "cbCamion", "btnCamion", QStringLiteral("Véhicule : "));

    QHBoxLayout* buttons =
        addRecordButtons(QStringLiteral("Enregistrement précédent"), QStringLiteral("Enregistrement suivant"));
    Record->btnNew->setToolTip(QStringLiteral("Nouveau Bon d'emballage"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnDelete->setToolTip(QStringLiteral("Supprimer le Bon"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->closeQuestion = QStringLiteral("Les informations modifiées n'ont pas été enregistrées.\rEnregister ?");
    Record->yesSavesThenCloses = true;
    btnFind = FormButton(this, "btnFind", QStringLiteral("Chercher"));
    btnFind->setToolTip(QStringLiteral("Chercher un Bon"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("&Imprimer"));
    btnEmballages = FormButton(this, "btnEmballages", QStringLiteral("Emballages"));
    btnEmballages->setToolTip(QStringLiteral("Mise à jour des Emballages"));
    // The three positions count from the row that addRecordButtons built. Each insertion pushes
    // the later widgets one place right, so 7, 8 and 9 keep the buttons side by side in this
    // order; a change to that row means checking these numbers.
    buttons->insertWidget(7, btnFind);
    buttons->insertWidget(8, btnPrint);
    buttons->insertWidget(9, btnEmballages);

    auto* lineBar = new QHBoxLayout;
    btnRendu = FormButton(this, "btnRendu", QStringLiteral("Emballage rendu"));
    btnRendu->setToolTip(QStringLiteral("Saisir l'emballage rendu"));
    btnDelLine = FormButton(this, "btnDelLine", QStringLiteral("Supprimer"));
    btnDelLine->setToolTip(QStringLiteral("Supprimer l'enregistrement courant"));
    lNoEmb = new QLabel(QStringLiteral("Aucun emballage"), this);
    lNoEmb->setObjectName(QStringLiteral("lNoEmb"));
    lNoEmb->setVisible(false);
    lineBar->addWidget(btnRendu);
    lineBar->addWidget(btnDelLine);
    lineBar->addWidget(lNoEmb);
    lineBar->addStretch(1);
    lay->addLayout(lineBar);
    addLineGrid(
        {QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Qté Rendue"), QStringLiteral("Prix")});

    // Print menu: the note, and the party's listing once the listings exist.
    mnPrint = new QMenu(this);
    // UpdateButtons finds the menu entries by position: the note must stay first and the listing
    // second, or the wrong entry is enabled.
    QAction* prNote = mnPrint->addAction(QStringLiteral("Bon de Consigne"));
    prNote->setObjectName(QStringLiteral("mnPrintNote"));
    QAction* prList = mnPrint->addAction(QStringLiteral("Listing des Bons"));
    prList->setObjectName(QStringLiteral("mnPrintList"));
    connect(prNote, &QAction::triggered, this, [this] { RunAction([this] { PrintNote(); }); });
    connect(prList, &QAction::triggered, this, [this] { RunAction([this] { PrintListing(); }); });
    btnPrint->setMenu(mnPrint);

    // Pop-up: each entry acts like its button and follows it.
    addPopupEntry("mnNew", QStringLiteral("Nouveau Bon"), Record->btnNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    addPopupEntry("mnEdit", QStringLiteral("Modifier la quantité"), Record->btnEdit, QKeySequence());
    addPopupEntry("mnSave", QStringLiteral("&Sauvegarder"), Record->btnSave, QKeySequence(Qt::CTRL | Qt::Key_S));
    addPopupEntry("mnCancel", QStringLiteral("&Annuler les modifications"), Record->btnCancel, QKeySequence());
    addPopupEntry("mnFind", QStringLiteral("Chercher un Bon"), btnFind, QKeySequence());
    addPopupEntry("mnDelete", QStringLiteral("Supprimer le Bon"), Record->btnDelete, QKeySequence());

    onClick(btnFind, [this] { FindNote(); });
    onClick(btnRendu, [this] { EnterReturned(); });
    onClick(btnDelLine, [this] { DeleteLine(); });
    onClick(btnParty, [this] { PickParty(); });
    onClick(btnEmballages, [this] {
        TfrmListEmballage dlg(this);
        ShowModal(&dlg);
    });
    // Connects a "..." button to the list window of its table. The inner lambda copies the char
    // pointers, which stay valid after the constructor because the callers pass string literals.
    // The lookups are refilled however the window was closed, since rows may have been changed in
    // it.
    auto table = [this](QPushButton* b, const char* name, const char* key, const char* label, const QString& title,
                        const char* right) {
        onClick(b, [=, this] {
            TfrmListTable dlg(this);
            dlg.TableName = QLatin1String(name);
            dlg.KeyField = QLatin1String(key);
            dlg.LabelField = QLatin1String(label);
            dlg.Title = title;
            dlg.RightName = QLatin1String(right);
            ShowModal(&dlg);
            fillLookups();
        });
    };
    table(btnChauf, "FCHAUF", "ID_CHAUF", "NOM", QStringLiteral("Chauffeurs"), "mnChauffeur");
    table(btnCamion, "FCAMION", "ID_CAMION", "LIBELLE", QStringLiteral("Véhicules"), "mnCamions");
    connect(grdLines, &QTableWidget::cellDoubleClicked, this, [this] {
        // A double click reaches the grid even when btnRendu is disabled, so the button's state is
        // tested to apply the same conditions on write access and packaging types.
        if (btnRendu->isEnabled()) RunAction([this] { EnterReturned(); });
    });

    // The save check after the number and the date.
    Record->addStep([this] {
        // Without this test an empty code would reach headerValues, where toLongLong turns it into
        // party 0.
        if (!edCode->text().trimmed().isEmpty()) return true;
        ErrorBox(customers() ? QStringLiteral("Le code client est manquant !")
                             : QStringLiteral("Le code fournisseur est manquant !"));
        btnParty->setFocus();
        return false;
    });
    // This comes last because it touches the buttons, the grid and the print menu, which must all
    // exist by then.
    UpdateButtons();
}

TFrmEmballage::~TFrmEmballage() = default;

// headerTable, lineTable, partyColumn and generatorName must all follow the same side; a mix would
// join or delete rows of one side by the ids of the other. They are inserted as text because SQL
// parameters can stand for values, not for table or column names.
QString TFrmEmballage::headerTable() const {
    return customers() ? QStringLiteral("FENT_EMB_CL") : QStringLiteral("FENT_EMB_FR");
}
QString TFrmEmballage::lineTable() const {
    return customers() ? QStringLiteral("FDET_EMB_CL") : QStringLiteral("FDET_EMB_FR");
}
QString TFrmEmballage::partyColumn() const {
    return customers() ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
}

// Newest first, with the id deciding between notes of the same date. Position 0 is therefore the
// latest note, and a positive step in browse goes back in time.
void TFrmEmballage::loadIds() {
    m_ids = ReadIds(DM()->NARDEX,
                    QStringLiteral("SELECT ID_FACT FROM %1 ORDER BY DFACT DESC, ID_FACT DESC").arg(headerTable()));
}

void TFrmEmballage::fillLookups() {
    auto fill = [](QComboBox* cb, const QString& sql) {
        // The selected key is read before clear() discards it, so the choice survives a refill
        // even when its position changes. If driver 7 moves from row 2 to row 3 after an
        // insertion, findData still selects 7; if 7 was deleted, it returns -1 and the box shows
        // no choice.
        const QVariant keep = cb->currentData();
        cb->clear();
        fb::Query q(DM()->NARDEX, sql);
        q.Open();
        for (; !q.Eof(); q.Next())
            cb->addItem(q.FieldByIndex(1).AsString().trimmed(), QVariant(q.FieldByIndex(0).AsInteger()));
        cb->setCurrentIndex(keep.isValid() ? cb->findData(keep) : -1);
    };
    fill(cbChauf, QStringLiteral("SELECT ID_CHAUF, NOM FROM FCHAUF ORDER BY NOM"));
    fill(cbCamion, QStringLiteral("SELECT ID_CAMION, LIBELLE FROM FCAMION ORDER BY LIBELLE"));
}

QString TFrmEmballage::generatorName() const {
    return customers() ? QStringLiteral("GEN_ID_EMB_CL") : QStringLiteral("GEN_ID_EMB_FR");
}

// Starts a new note by asking for its party at once. The code is cleared first, so PickParty finds
// no number and opens its list with -1 instead of the previous party. If the list is cancelled the
// code stays empty, and the save step in the constructor reports it.
void TFrmEmballage::clearForNew() {
    edCode->clear();
    lNom->clear();
    SetPanelEditable(pnlHeader, true);
    pnlHeader->setEnabled(true);
    PickParty();
    cbChauf->setCurrentIndex(-1);
    cbCamion->setCurrentIndex(-1);
}

// The code is never typed, whatever the state: it comes from PickParty or from the note itself,
// which keeps it in step with the name in lNom.
void TFrmEmballage::headerStateChanged(RecordState) { edCode->setReadOnly(true); }

// Adds the party, driver and vehicle to the values to be written. An empty lookup is stored as -1
// rather than null; when ShowNote reads it back, findData finds no entry with that key and leaves
// the box empty again.
void TFrmEmballage::headerValues(QVariantMap& v) {
    auto keyOf = [](QComboBox* cb) -> qint64 {
        if (cb->currentIndex() < 0) return -1;
        const QVariant k = cb->currentData();
        return k.isValid() ? k.toLongLong() : -1;
    };
    v.insert(partyColumn(), edCode->text().trimmed().toLongLong());
    v.insert(QStringLiteral("ID_CHAUF"), keyOf(cbChauf));
    v.insert(QStringLiteral("ID_CAMION"), keyOf(cbCamion));
    // The session's date, not the workstation's clock.
    if (!customers()) v.insert(QStringLiteral("ANNEE"), SessionToday().year());
}

void TFrmEmballage::documentSaved(qint64 id) {
    // The list is reloaded before the note is shown, so that browse can find a newly added id in
    // it.
    loadIds();
    ShowNote(id);
}

// Moves by direction places in m_ids after dropping any pending edit. With ids 30, 20, 10 and note
// 20 shown, +1 shows 10 and -1 shows 30; a step past either end does nothing. If the shown id is
// not in the list, its position counts as one past the end, so -1 shows the last entry.
void TFrmEmballage::browse(int direction) {
    if (Record->state() != RecordState::Browse) Record->cancel();
    const auto at = std::find(m_ids.begin(), m_ids.end(), IdFact) - m_ids.begin();
    const qint64 to = at + direction;
    if (to >= 0 && to < qint64(m_ids.size())) ShowNote(m_ids[size_t(to)]);
}

void TFrmEmballage::deleteDocument() {
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce Bon ?"), mtWarning, mbYesNo) != mrYes) return;
    const qint64 id = IdFact;
    // Remembered before the reload, so that the note which took the deleted one's place is shown,
    // or the new last one when the end was deleted. With an empty list ShowNote gets -1.
    const auto at = std::find(m_ids.begin(), m_ids.end(), id) - m_ids.begin();
    const bool ok = DM()->WriteStep([&] {
        // Lines are deleted before their header, inside one write step, so no line is left
        // pointing to a header that has gone.
        for (const QString& t : {lineTable(), headerTable()}) {
            fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(t));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
            q.ExecSQL();
        }
    });
    if (!ok) return;
    loadIds();
    ShowNote(m_ids.empty() ? -1 : m_ids[std::min<size_t>(size_t(at), m_ids.size() - 1)]);
}

// Gets the window ready for the side set by the caller. The order matters: ShowNote comes last
// because it selects driver and vehicle among the entries made by fillLookups, and the button
// update it leads to reads m_typeCount.
void TFrmEmballage::prepareDocument() {
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FEMB"));
        q.Open();
        m_typeCount = int(q.FieldByIndex(0).AsInteger());
    }
    lNoEmb->setVisible(m_typeCount == 0);
    setWindowTitle(customers() ? QStringLiteral("Bons d'Emballage - Client")
                               : QStringLiteral("Bons d'Emballage - Fournisseur"));
    findChild<QLabel*>(QStringLiteral("lParty"))
        ->setText(customers() ? QStringLiteral("Client : ") : QStringLiteral("Fournis.: "));
    findChild<QLabel*>(QStringLiteral("lSide"))
        ->setText(customers() ? QStringLiteral("C l i e n t") : QStringLiteral("Fournisseur"));
    fillLookups();
    loadIds();
    qint64 id = -1;
    if (!m_ids.empty()) {
        // Here -1 means that the caller asked for no particular note. With ids 30, 20, 10: -1
        // opens 10, 20 opens 20, and an id that is not in the list, such as 99, opens 30, the
        // newest. With no notes at all, ShowNote gets -1.
        if (IdFact == -1)
            id = m_ids.back(); // the oldest date
        else
            id = std::find(m_ids.begin(), m_ids.end(), IdFact) != m_ids.end() ? IdFact : m_ids.front();
    }
    ShowNote(id);
}

void TFrmEmballage::ShowNote(qint64 id) {
    // The left join keeps a note readable when its party's row no longer exists. %1, the party
    // column, is used both for the selected value and for the join.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT E.NOFACT, E.DFACT, E.%1 AS ID_TIERS, E.ID_CHAUF, E.ID_CAMION, "
                               "P.NOM FROM %2 E LEFT JOIN %3 P ON P.%1=E.%1 WHERE E.ID_FACT=:ID_FACT")
                    .arg(partyColumn(), headerTable(), customers() ? QStringLiteral("FCL") : QStringLiteral("FFR")));
    if (!openHeader(q, id)) {
        edCode->clear();
        lNom->clear();
        cbChauf->setCurrentIndex(-1);
        cbCamion->setCurrentIndex(-1);
    } else {
        edCode->setText(QString::number(q.FieldByName(QStringLiteral("ID_TIERS")).AsInteger()));
        lNom->setText(q.FieldByName(QStringLiteral("NOM")).AsString().trimmed());
        // Both this key and the entries' data are built from AsInteger, so the variants have the
        // same type and can match. A key missing from the lookup gives -1, an empty box.
        cbChauf->setCurrentIndex(cbChauf->findData(QVariant(q.FieldByName(QStringLiteral("ID_CHAUF")).AsInteger())));
        cbCamion->setCurrentIndex(cbCamion->findData(QVariant(q.FieldByName(QStringLiteral("ID_CAMION")).AsInteger())));
        // The header query is finished with before readLines opens its own. readLines selects by
        // IdFact, so openHeader must already have set it to this note.
        q.Close();
        readLines();
    }
    Record->setState(RecordState::Browse);
}

// Rebuilds the grid from the table, in the order numbers of the packaging types. The left join
// keeps a line whose type has been deleted, though without label or price.
void TFrmEmballage::readLines() {
    grdLines->setRowCount(0);
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT L.ID_EMB, L.QTE, E.LIBELLE, E.PRIX FROM %1 L "
                               "LEFT JOIN FEMB E ON E.ID_EMB=L.ID_EMB WHERE L.ID_FACT=:ID_FACT "
                               "ORDER BY E.NO_ORD")
                    .arg(lineTable()));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const int r = grdLines->rowCount();
        grdLines->insertRow(r);
        auto* code = new QTableWidgetItem(QString::number(q.FieldByIndex(0).AsInteger()));
        // The key is stored beside the displayed text because deleteLineRow takes it from here.
        code->setData(Qt::UserRole, q.FieldByIndex(0).AsInteger());
        grdLines->setItem(r, 0, code);
        grdLines->setItem(r, 1, new QTableWidgetItem(q.FieldByIndex(2).AsString().trimmed()));
        // Only the whole part of the quantity is shown: 12.00 appears as 12.
        grdLines->setItem(r, 2, new QTableWidgetItem(QString::number(q.FieldByIndex(1).AsDecimal().integerPart())));
        grdLines->setItem(r, 3, new QTableWidgetItem(q.FieldByIndex(3).AsDecimal().toString(2)));
    }
    if (grdLines->rowCount() > 0) grdLines->selectRow(0);
    // btnDelLine depends on the number of rows, so the buttons are refreshed after each read.
    UpdateButtons();
}

int TFrmEmballage::LineCount() const { return grdLines->rowCount(); }

// Derives every button from the record's state, the shown note, the write right and the counts.
// The line buttons need a stored note in Browse, since lines are written apart from the header,
// while the party and lookup buttons work only during an edit. The print button itself stays
// enabled; its menu entries carry the conditions.
void TFrmEmballage::UpdateButtons() {
    const bool browse = Record->state() == RecordState::Browse;
    const bool shown = browse && IdFact > 0;
    Record->updateButtons();
    btnFind->setEnabled(browse);
    btnRendu->setEnabled(shown && canWrite() && m_typeCount > 0);
    btnDelLine->setEnabled(shown && canWrite() && LineCount() > 0);
    btnParty->setEnabled(!browse);
    btnChauf->setEnabled(!browse);
    btnCamion->setEnabled(!browse);
    btnPrint->setEnabled(true);
    const QList<QAction*> pr = mnPrint->actions();
    // The listing waits for its layout, which comes with the report catalogue.
    pr[0]->setEnabled(IdFact > 0);
    pr[1]->setEnabled(IdFact > 0 && RegisteredLayouts().contains(QStringLiteral("TfrmRptListBonCL")));
}

void TFrmEmballage::PickParty() {
    bool numeric = false;
    // A code such as "42" is handed to the list as its starting party; an empty or non-numeric one
    // becomes -1. Cancelling the list returns before the code or the name is touched.
    const int current = edCode->text().trimmed().toInt(&numeric);
    int id = -1;
    QString name;
    if (customers()) {
        TfrmListClient dlg(this);
        dlg.PickMode = true;
        dlg.IdClient = numeric ? current : -1;
        if (ShowModal(&dlg) != QDialog::Accepted) return;
        id = dlg.IdClient;
        name = dlg.ClientName;
    } else {
        TfrmListFour dlg(this);
        dlg.PickMode = true;
        dlg.IdFour = numeric ? current : -1;
        if (ShowModal(&dlg) != QDialog::Accepted) return;
        id = dlg.IdFour;
        name = dlg.FourName;
    }
    if (id < 0) return;
    edCode->setText(QString::number(id));
    lNom->setText(name);
    cbChauf->setFocus();
}

void TFrmEmballage::EnterReturned() {
    // The dialog writes against IdFact, so it opens only for a stored note with no header edit in
    // progress.
    if (Record->state() != RecordState::Browse || IdFact < 1) return;
    requireWrite();
    TfrmDetEmb dlg(this);
    // Side and IdFact must be set before ShowModal, because the dialog prepares itself when it is
    // shown.
    dlg.Side = Side;
    dlg.IdFact = IdFact;
    dlg.lTiers->setText(lNom->text());
    ShowModal(&dlg);
    // Done whatever the dialog returned, so the grid shows what the table holds.
    readLines();
}

// Deletes by note and packaging type, so lines of one note that share a type go together. The row
// must exist in the grid, because its first item is used without a test.
void TFrmEmballage::deleteLineRow(int row) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT AND ID_EMB=:ID_EMB").arg(lineTable()));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("ID_EMB")).AsInteger(grdLines->item(row, 0)->data(Qt::UserRole).toLongLong());
    q.ExecSQL();
}

void TFrmEmballage::FindNote() {
    if (Record->state() != RecordState::Browse) return;
    QString typed;
    if (!InputQuery(QStringLiteral("Rechercher un Bon"), QStringLiteral("Tapez le No du Bon : "), typed, this)) return;
    typed = typed.trimmed();
    if (typed.isEmpty()) return;
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT FIRST 1 ID_FACT FROM %1 WHERE NOFACT=:NOFACT OR NOFACT=:PADDED").arg(headerTable()));
    q.ParamByName(QStringLiteral("NOFACT")).AsString(typed);
    q.ParamByName(QStringLiteral("PADDED")).AsString(PadLeft(typed, QStringLiteral("0"), 5));
    q.Open();
    if (q.Eof()) {
        ErrorBox(typed + QStringLiteral(" : Ce No de Bon est introuvable ! "));
        return;
    }
    ShowNote(q.FieldByIndex(0).AsInteger());
}

void TFrmEmballage::PrintNote() {
    if (IdFact < 1) return;
    TfrmRptBonEmbCL rpt;
    rpt.Side = Side;
    rpt.IdFact = IdFact;
    RunLayout(rpt, this);
}

void TFrmEmballage::PrintListing() {
    bool numeric = false;
    // Only the success flag matters here: without a numeric party code there is nobody to list,
    // and nothing is printed.
    edCode->text().trimmed().toLongLong(&numeric);
    if (!numeric) return;
    std::unique_ptr<TRptLayout> rpt = CreateLayout(QStringLiteral("TfrmRptListBonCL"));
    // No layout may be available under that name, in which case nothing is printed; UpdateButtons
    // disables the entry on a similar test.
    if (!rpt) return;
    rpt->SetField(QStringLiteral("Side"), Side);
    // The period runs from 1 January of the exercise year to the session's date. Values are set by
    // field name because only the base layout type is known here.
    rpt->SetField(QStringLiteral("DateD"), FormatDate(QDate(WC().ExerciseYear, 1, 1)));
    rpt->SetField(QStringLiteral("DateF"), FormatDate(SessionToday()));
    rpt->SetField(QStringLiteral("IdParty"), edCode->text().trimmed());
    rpt->SetField(QStringLiteral("PartyName"), lNom->text());
    RunLayout(*rpt, this);
}

void TFrmEmballage::reject() {
    // closeQuestion and yesSavesThenCloses, set in the constructor, govern this query; the window
    // closes only when it answers true.
    if (Record->queryClose()) QDialog::reject();
}
