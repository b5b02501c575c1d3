/*
 * Shows, adds, changes and deletes supplier rows of table FFR, with the editing states held by
 * Record and the shared fields by Party. IdFour is the link between them: moveTo chooses it from a
 * freshly read list, ShowSupplier loads that row, and -1 stands for no row or for one being
 * entered. Saving runs the checks set up in setupSaving, then the write, then a reload of the
 * saved row. The record is first loaded in showEvent, which gives the caller time to set IdFour
 * after construction.
 */
#include "masterdata/UFour.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <vector>

#include "core/MenuRegistry.h"
#include "core/UDM.h"
#include "core/YearOpenings.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/PartyRules.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "ui/PartyBlock.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {

// A maxLength of 0 keeps QLineEdit's own limit, as for the code field, which nobody types in.
QLineEdit* fourEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

} // namespace

TfrmFour::TfrmFour(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFour"));
    setWindowTitle(QStringLiteral("Fiche Fournisseur"));
    auto* lay = new QVBoxLayout(this);
    auto* nav = new QHBoxLayout;
    btnPrior = FormButton(this, "btnPrior", QStringLiteral("<"));
    btnPrior->setToolTip(QStringLiteral("fournisseur précédent"));
    btnNext = FormButton(this, "btnNext", QStringLiteral(">"));
    btnNext->setToolTip(QStringLiteral("fournisseur suivant"));
    nav->addWidget(btnPrior);
    nav->addWidget(btnNext);
    nav->addStretch();
    lay->addLayout(nav);

    auto* grid = new QGridLayout;
    Party = new PartyBlock(this, grid);
    // The code is the supplier's number, given by the program when the record
    // is saved: nothing is typed there, and the empty field says so.
    edCode = fourEdit(this, "edCode", 0);
    edCode->setReadOnly(true);
    edCode->setPlaceholderText(QStringLiteral("Attribué à l'enregistrement"));
    edCode->setToolTip(
        QStringLiteral("Le code du fournisseur est son numéro, attribué par le programme à l'enregistrement"));
    edCodeClt = fourEdit(this, "edCodeClt", 10);
    // Members such as edNom and edTel are second pointers to Party's widgets, not copies, so the
    // code below can read them directly while Party loads and binds them.
    edNom = Party->addName(59);
    edContact = fourEdit(this, "edContact", 29);
    edActivite = Party->addActivity(59);
    edAdr = Party->addAddress();
    cmbWil = Party->addWilaya();
    Party->addPhoneAndFax();
    edTel = Party->edTel;
    edFax = Party->edFax;
    edEmail = fourEdit(this, "edEmail", 40);
    edSite = fourEdit(this, "edSite", 30);
    Party->addFiscalIds();
    edRC = Party->edRC;
    edMF = Party->edMF;
    edAI = Party->edAI;
    Party->addBalances(QStringLiteral("Double-cliquer pour afficher le solde du fournisseur"));
    edOldSolde = Party->edOldSolde;
    edCurSolde = Party->edCurSolde;
    btnWil = Party->addWilayaButton();

    PartyBlock& p = *Party;
    p.row(QStringLiteral("Code : "), edCode);
    p.row(QStringLiteral("Code Client: "), edCodeClt);
    p.row(QStringLiteral("Nom/R.Soc.: "), edNom);
    p.row(QStringLiteral("Contact : "), edContact);
    p.row(QStringLiteral("Activité : "), edActivite);
    p.row(QStringLiteral("Adresse : "), edAdr);
    p.row(QStringLiteral("Wilaya : "), cmbWil, btnWil);
    p.row(QStringLiteral("Tél : "), edTel);
    p.row(QStringLiteral("Fax : "), edFax);
    p.row(QStringLiteral("Email : "), edEmail);
    p.row(QStringLiteral("Site Web : "), edSite);
    p.row(QStringLiteral("R.C : "), edRC);
    p.row(QStringLiteral("M.F : "), edMF);
    p.row(QStringLiteral("A.I : "), edAI);
    p.row(QStringLiteral("Antérieur : "), edOldSolde, Party->lOldSoldeNote);
    p.row(QStringLiteral("Actuel : "), edCurSolde);
    lay->addLayout(grid);

    Record = new TRecordFrame(this);
    Record->btnNew->setToolTip(QStringLiteral("Ajouter un nouveau fournisseur"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    Record->btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    lay->addLayout(Record->buttonRow());
    StatusBar1 = FormStatusBar(this);
    lay->addWidget(StatusBar1);

    connect(btnPrior, &QPushButton::clicked, this, [this] { RunAction([this] { Prior(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { RunAction([this] { Next(); }); });
    connect(btnWil, &QPushButton::clicked, this, [this] {
        RunAction([this] {
            // The wilaya screen is optional: without a registered handler the click just reloads
            // the list.
            if (MenuHandler h = RegisteredMenuHandler(QStringLiteral("mnWilaya"))) h(this);
            Party->reloadWilayas(DM()->NARDEX);
        });
    });
    connect(Party, &PartyBlock::balanceAsked, this, [this] { RunAction([this] { ShowBalance(); }); });
    Record->installBrowseKeys([this](RecordMove to) { moveTo(to); });

    // Read through the lambda at each call, because m_canWrite is still false here and gets its
    // value in showEvent.
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return IdFour != -1; };
    Record->onNew = [this] {
        // Kept for onCancel: with supplier 12 shown, New stores 12 and sets IdFour to -1, and
        // cancelling puts 12 back and reads the row again.
        m_beforeNewId = IdFour;
        IdFour = -1;
        clearFields();
        edNom->setFocus();
    };
    Record->onEdit = [this] { edNom->setFocus(); };
    Record->onCancel = [this] {
        // A cancelled new entry goes back to the record shown before it.
        if (IdFour == -1) IdFour = int(m_beforeNewId);
        moveTo(RecordMove::Stay);
    };
    Record->onDelete = [this] {
        if (AskAndDeleteParty(PartySide::Supplier, IdFour)) moveTo(RecordMove::Stay);
    };
    Record->onStateChanged = [this](RecordState s) {
        const bool entry = s != RecordState::Browse;
        Party->setEntry(entry);
        for (QWidget* w : {edCodeClt, edContact, edEmail, edSite}) w->setEnabled(entry);
        // Prior and next are off during entry, since moving would reload the fields over what was
        // typed.
        btnPrior->setEnabled(!entry);
        btnNext->setEnabled(!entry);
    };
    setupSaving();
    // Comes after the callbacks are set, so the frame already has them when it enters its first
    // state.
    Record->setState(RecordState::Browse);
}

TfrmFour::~TfrmFour() = default;

QString TfrmFour::State() const { return Record->stateCode(); }

void TfrmFour::setupSaving() {
    Record->addStep([this] {
        // The cleaned text goes back into the fields, so the duplicate check and the write both
        // see the trimmed, upper-case name. A name of spaces alone counts as missing.
        edCodeClt->setText(edCodeClt->text().trimmed());
        edNom->setText(edNom->text().trimmed().toUpper());
        if (!edNom->text().isEmpty()) return true;
        InfoBox(QStringLiteral("Le nom du fournisseur est manquant !"));
        edNom->setFocus();
        return false;
    });
    Record->addStep([this] {
        // A duplicate name is a warning only: answering yes lets the save go on.
        if (!PartyNameExists(DM()->NARDEX, PartySide::Supplier, IdFour, edNom->text())) return true;
        if (MsgBox(QStringLiteral("Un fournisseur portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                   mtConfirmation, mbYesNo) == mrYes)
            return true;
        edNom->setFocus();
        return false;
    });
    // Written by another workstation since it was shown: nothing saved; the
    // row as stored when the user asks for it (a deleted one leaves the window).
    Record->writeStep = StaleCheckedWriteStep([this] { Record->cancel(); });
    Record->write = [this] {
        BusyCursor busy;
        const bool inserting = Record->state() == RecordState::Insert;
        // Only an existing row has been read before, so a new one has nothing to compare. The
        // check stands before the UPDATE so that a row changed meanwhile is not overwritten.
        if (!inserting) m_asRead.Check(DM()->NARDEX, StaleWordsFor(QStringLiteral("ce fournisseur")));
        const qint64 id = inserting ? NewPartyId(PartySide::Supplier) : IdFour;
        // Both statements use the same parameter names, so one set of bindings serves either. The
        // INSERT gives DATEC and DATEM the same day through :DATEM; the UPDATE leaves DATEC alone.
        fb::Query q(DM()->NARDEX,
                    inserting
                        ? QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ADR, ID_WIL, TEL, FAX, CONTACT, ACTIVITE, "
                                         "EMAIL, SITE, OLDSOLDE, CODE_CLT, RC, MF, AI, ID_USER, DATEC, DATEM) VALUES "
                                         "(:ID_FOUR, :NOM, :ADR, :ID_WIL, :TEL, :FAX, :CONTACT, :ACTIVITE, :EMAIL, "
                                         ":SITE, :OLDSOLDE, :CODE_CLT, :RC, :MF, :AI, :ID_USER, :DATEM, :DATEM)")
                        : QStringLiteral("UPDATE FFR SET NOM=:NOM, ADR=:ADR, ID_WIL=:ID_WIL, TEL=:TEL, FAX=:FAX, "
                                         "RC=:RC, MF=:MF, AI=:AI, EMAIL=:EMAIL, SITE=:SITE, CODE_CLT=:CODE_CLT, "
                                         "OLDSOLDE=:OLDSOLDE, CONTACT=:CONTACT, ACTIVITE=:ACTIVITE, ID_USER=:ID_USER, "
                                         "DATEM=:DATEM WHERE ID_FOUR=:ID_FOUR"));
        auto s = [&q](const char* p, const QString& v) { q.ParamByName(QString::fromLatin1(p)).AsString(v); };
        q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(id);
        // Has to supply the parameters not set here: NOM, ADR, ID_WIL, TEL, FAX, RC and OLDSOLDE.
        Party->bind(q);
        s("CONTACT", edContact->text());
        s("ACTIVITE", edActivite->text());
        s("EMAIL", edEmail->text());
        s("SITE", edSite->text());
        s("CODE_CLT", edCodeClt->text());
        s("MF", edMF->text());
        s("AI", edAI->text());
        s("ID_USER", WC().CurrentUserName.trimmed().left(20));
        // The server's date, so workstations with different clocks stamp rows alike.
        q.ParamByName(QStringLiteral("DATEM")).AsDate(DM()->ServerDateTime().date());
        q.ExecSQL();
        // Set after ExecSQL, and IdFour only in onSaved: if the statement throws, the window still
        // holds its former id.
        m_savedId = id;
    };
    Record->onSaved = [this] {
        IdFour = int(m_savedId);
        ShowSupplier();
    };
}

void TfrmFour::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt can send further show events, for instance after the window was minimised; running this
    // again would reread the row over an entry in progress.
    if (m_shown) return;
    m_shown = true;
    RunAction([this] {
        StatusBar1->showMessage(WC().CurrentUserName.trimmed() + QStringLiteral("  ") +
                                QString::number(WC().ExerciseYear));
        // Set before moveTo, so that the right is known when ShowSupplier puts the frame in its
        // browse state.
        m_canWrite = DM()->CanWrite(SideInfo(PartySide::Supplier).rightObject, WC().CurrentUserId);
        // Until the year before is closed into this one, its opening balances
        // are provisional.
        Party->setOpeningNote(
            (PendingOpenings(DM()->NARDEX) & OpeningSuppliers) ? ProvisionalOpeningNote(WC().ExerciseYear) : QString());
        Party->reloadWilayas(DM()->NARDEX);
        moveTo(RecordMove::Stay);
    });
}

void TfrmFour::moveTo(RecordMove to) {
    // The ids are read again on each move, so rows added or removed elsewhere are taken into
    // account. ID_FOUR after NOM gives suppliers of the same name a fixed order, without which
    // prior and next could skip or repeat one.
    IdFour = int(
        MoveAmong(ReadIds(DM()->NARDEX, QStringLiteral("SELECT ID_FOUR FROM FFR ORDER BY NOM, ID_FOUR")), IdFour, to));
    ShowSupplier();
}

void TfrmFour::Prior() { moveTo(RecordMove::Prior); }
void TfrmFour::Next() { moveTo(RecordMove::Next); }

void TfrmFour::clearFields() {
    Party->clear();
    for (QLineEdit* e : {edCode, edCodeClt, edContact, edEmail, edSite}) e->clear();
}

void TfrmFour::ShowSupplier() {
    // Cleared first, so an id of -1 or a vanished row leaves an empty form rather than the
    // previous supplier.
    clearFields();
    if (IdFour != -1) {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM FFR WHERE ID_FOUR=:ID_FOUR"));
        q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(IdFour);
        q.Open();
        if (q.Eof()) {
            IdFour = -1;
            m_asRead = RowAsRead();
        } else {
            // These are the columns the UPDATE writes, apart from ID_USER and DATEM. One added
            // there belongs here too, or a change to it by another workstation would go unnoticed
            // at saving.
            m_asRead = RowAsRead::Read(
                DM()->NARDEX, QStringLiteral("FFR"), QStringLiteral("ID_FOUR"), IdFour,
                {QStringLiteral("NOM"), QStringLiteral("ADR"), QStringLiteral("ID_WIL"), QStringLiteral("TEL"),
                 QStringLiteral("FAX"), QStringLiteral("RC"), QStringLiteral("MF"), QStringLiteral("AI"),
                 QStringLiteral("EMAIL"), QStringLiteral("SITE"), QStringLiteral("CODE_CLT"),
                 QStringLiteral("OLDSOLDE"), QStringLiteral("CONTACT"), QStringLiteral("ACTIVITE")});
            auto str = [&q](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsString().trimmed(); };
            edCode->setText(QString::number(IdFour));
            edCodeClt->setText(str("CODE_CLT"));
            Party->load(q);
            edContact->setText(str("CONTACT"));
            edEmail->setText(str("EMAIL"));
            edSite->setText(str("SITE"));
        }
    }
    // The balance of today, never the stored column's figure.
    ShowBalance();
    // Last, once IdFour is settled, because hasRecord answers from it.
    Record->setState(RecordState::Browse);
}

void TfrmFour::ShowBalance() {
    if (IdFour == -1) return;
    Party->showBalance(PartyBalanceToday(PartySide::Supplier, IdFour));
}

void TfrmFour::btnNewClick() { Record->newRecord(); }
void TfrmFour::btnEditClick() { Record->editRecord(); }
bool TfrmFour::btnPostClick() { return Record->save(); }
void TfrmFour::btnCancelClick() { Record->cancel(); }
void TfrmFour::btnDeleteClick() { Record->deleteRecord(); }

// Esc and the title bar's close button also arrive here, so queryClose can refuse them and keep an
// unfinished entry open.
void TfrmFour::reject() {
    if (Record->queryClose()) QDialog::reject();
}
