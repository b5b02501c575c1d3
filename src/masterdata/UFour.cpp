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
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/PartyRules.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

Money AmountOf(const QLineEdit* e) {
    return Money::parse(e->text().trimmed().replace(QLatin1Char(' '), QString())).value_or(Money());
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

    edCode = Edit(this, "edCode", 0);
    edCode->setReadOnly(true);
    edCodeClt = Edit(this, "edCodeClt", 10);
    edNom = Edit(this, "edNom", 59);
    edContact = Edit(this, "edContact", 29);
    edActivite = Edit(this, "edActivite", 59);
    edAdr = Edit(this, "edAdr", 59);
    cmbWil = new QComboBox(this);
    cmbWil->setObjectName(QStringLiteral("cmbWil"));
    edTel = Edit(this, "edTel", 30);
    edFax = Edit(this, "edFax", 30);
    edEmail = Edit(this, "edEmail", 40);
    edSite = Edit(this, "edSite", 30);
    edRC = Edit(this, "edRC", 20);
    edMF = Edit(this, "edMF", 20);
    edAI = Edit(this, "edAI", 20);
    edOldSolde = Edit(this, "edOldSolde", 20);
    edCurSolde = Edit(this, "edCurSolde", 0);
    edCurSolde->setReadOnly(true);
    edCurSolde->setToolTip(QStringLiteral("Double-cliquer pour afficher le solde du fournisseur"));
    edCurSolde->installEventFilter(this);
    btnWil = FormButton(this, "btnWil", QStringLiteral("..."));

    auto* grid = new QGridLayout;
    int r = 0;
    auto row = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(w, r, 1);
        if (extra) grid->addWidget(extra, r, 2);
        ++r;
    };
    row(QStringLiteral("Code : "), edCode);
    row(QStringLiteral("Code Client: "), edCodeClt);
    row(QStringLiteral("Nom/R.Soc.: "), edNom);
    row(QStringLiteral("Contact : "), edContact);
    row(QStringLiteral("Activité : "), edActivite);
    row(QStringLiteral("Adresse : "), edAdr);
    row(QStringLiteral("Wilaya : "), cmbWil, btnWil);
    row(QStringLiteral("Tél : "), edTel);
    row(QStringLiteral("Fax : "), edFax);
    row(QStringLiteral("Email : "), edEmail);
    row(QStringLiteral("Site Web : "), edSite);
    row(QStringLiteral("R.C : "), edRC);
    row(QStringLiteral("M.F : "), edMF);
    row(QStringLiteral("A.I : "), edAI);
    row(QStringLiteral("Antérieur : "), edOldSolde);
    row(QStringLiteral("Actuel : "), edCurSolde);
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
            if (MenuHandler h = RegisteredMenuHandler(QStringLiteral("mnWilaya"))) h(this);
            reloadWilayas();
        });
    });
    Record->installBrowseKeys([this](RecordMove to) { moveTo(to); });

    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return IdFour != -1; };
    Record->onNew = [this] {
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
        for (QWidget* w : std::initializer_list<QWidget*>{edCodeClt, edNom, edContact, edActivite, edAdr, cmbWil, edTel,
                                                          edFax, edEmail, edSite, edRC, edMF, edAI, edOldSolde, btnWil})
            w->setEnabled(entry);
        btnPrior->setEnabled(!entry);
        btnNext->setEnabled(!entry);
    };
    setupSaving();
    Record->setState(RecordState::Browse);
}

TfrmFour::~TfrmFour() = default;

QString TfrmFour::State() const { return Record->stateCode(); }

void TfrmFour::setupSaving() {
    Record->addStep([this] {
        edCodeClt->setText(edCodeClt->text().trimmed());
        edNom->setText(edNom->text().trimmed().toUpper());
        if (!edNom->text().isEmpty()) return true;
        InfoBox(QStringLiteral("Le nom du fournisseur est manquant !"));
        edNom->setFocus();
        return false;
    });
    Record->addStep([this] {
        if (!PartyNameExists(DM()->NARDEX, PartySide::Supplier, IdFour, edNom->text())) return true;
        if (MsgBox(QStringLiteral("Un fournisseur portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                   mtConfirmation, mbYesNo) == mrYes)
            return true;
        edNom->setFocus();
        return false;
    });
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this] {
        BusyCursor busy;
        const bool inserting = Record->state() == RecordState::Insert;
        const qint64 id = inserting ? NewPartyId(PartySide::Supplier) : IdFour;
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
        s("NOM", edNom->text());
        s("ADR", edAdr->text().trimmed());
        const QVariant wil = cmbWil->currentData();
        q.ParamByName(QStringLiteral("ID_WIL"))
            .AsInteger(cmbWil->currentIndex() < 0 || !wil.isValid() ? -1 : wil.toInt());
        s("TEL", edTel->text());
        s("FAX", edFax->text());
        s("CONTACT", edContact->text());
        s("ACTIVITE", edActivite->text());
        s("EMAIL", edEmail->text());
        s("SITE", edSite->text());
        q.ParamByName(QStringLiteral("OLDSOLDE")).AsDecimal(AmountOf(edOldSolde));
        s("CODE_CLT", edCodeClt->text());
        s("RC", edRC->text());
        s("MF", edMF->text());
        s("AI", edAI->text());
        s("ID_USER", WC().DbUser);
        q.ParamByName(QStringLiteral("DATEM")).AsDate(DM()->ServerDateTime().date());
        q.ExecSQL();
        m_savedId = id;
    };
    Record->onSaved = [this] {
        IdFour = int(m_savedId);
        ShowSupplier();
    };
}

void TfrmFour::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RunAction([this] {
        StatusBar1->showMessage(WC().DbUser + QStringLiteral("  ") + QString::number(WC().ExerciseYear));
        m_canWrite = DM()->CanWrite(SideInfo(PartySide::Supplier).rightObject, WC().CurrentUserId);
        reloadWilayas();
        moveTo(RecordMove::Stay);
    });
}

void TfrmFour::reloadWilayas() {
    const QVariant keep = cmbWil->currentData();
    cmbWil->clear();
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_WIL, LIBELLE FROM FWIL ORDER BY LIBELLE"));
    for (q.Open(); !q.Eof(); q.Next())
        cmbWil->addItem(q.FieldByIndex(1).AsString().trimmed(), int(q.FieldByIndex(0).AsInteger()));
    cmbWil->setCurrentIndex(keep.isValid() ? cmbWil->findData(keep) : -1);
}

void TfrmFour::moveTo(RecordMove to) {
    IdFour = int(
        MoveAmong(ReadIds(DM()->NARDEX, QStringLiteral("SELECT ID_FOUR FROM FFR ORDER BY NOM, ID_FOUR")), IdFour, to));
    ShowSupplier();
}

void TfrmFour::Prior() { moveTo(RecordMove::Prior); }
void TfrmFour::Next() { moveTo(RecordMove::Next); }

void TfrmFour::clearFields() {
    for (QLineEdit* e :
         {edCode, edCodeClt, edNom, edContact, edActivite, edAdr, edTel, edFax, edEmail, edSite, edRC, edMF, edAI})
        e->clear();
    cmbWil->setCurrentIndex(-1);
    edOldSolde->setText(FormatCurrency(Money()));
    edCurSolde->setText(FormatCurrency(Money()));
}

void TfrmFour::ShowSupplier() {
    clearFields();
    if (IdFour != -1) {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM FFR WHERE ID_FOUR=:ID_FOUR"));
        q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(IdFour);
        q.Open();
        if (q.Eof()) {
            IdFour = -1;
        } else {
            auto str = [&q](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsString().trimmed(); };
            edCode->setText(QString::number(IdFour));
            edCodeClt->setText(str("CODE_CLT"));
            edNom->setText(str("NOM"));
            edContact->setText(str("CONTACT"));
            edActivite->setText(str("ACTIVITE"));
            edAdr->setText(str("ADR"));
            auto& wil = q.FieldByName(QStringLiteral("ID_WIL"));
            cmbWil->setCurrentIndex(wil.IsNull() ? -1 : cmbWil->findData(int(wil.AsInteger())));
            edTel->setText(str("TEL"));
            edFax->setText(str("FAX"));
            edEmail->setText(str("EMAIL"));
            edSite->setText(str("SITE"));
            edRC->setText(str("RC"));
            edMF->setText(str("MF"));
            edAI->setText(str("AI"));
            edOldSolde->setText(FormatCurrency(q.FieldByName(QStringLiteral("OLDSOLDE")).AsDecimal()));
            edCurSolde->setText(FormatCurrency(q.FieldByName(QStringLiteral("CURSOLDE")).AsDecimal()));
        }
    }
    Record->setState(RecordState::Browse);
}

void TfrmFour::ShowBalance() {
    if (IdFour == -1) return;
    edCurSolde->setText(FormatCurrency(PartyBalanceToday(PartySide::Supplier, IdFour)));
}

bool TfrmFour::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCurSolde && event->type() == QEvent::MouseButtonDblClick) {
        RunAction([this] { ShowBalance(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmFour::btnNewClick() { Record->newRecord(); }
void TfrmFour::btnEditClick() { Record->editRecord(); }
bool TfrmFour::btnPostClick() { return Record->save(); }
void TfrmFour::btnCancelClick() { Record->cancel(); }
void TfrmFour::btnDeleteClick() { Record->deleteRecord(); }

void TfrmFour::reject() {
    if (Record->queryClose()) QDialog::reject();
}
