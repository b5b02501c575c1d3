/*
 * Shows and edits the company details kept in FDOS and copies them into the working context shared
 * by the rest of the program. One table ties columns, edit fields and context values together, and
 * loading, display and saving all go through it. The window is either in state "B", showing the
 * stored row, or in "E", being edited; validating or cancelling reads the row again and returns to
 * "B". A save commits first and only then updates the dossier list and the context, so these
 * follow what is stored. Closing reloads the context once more.
 */
#include "core/UDossier.h"
#include "core/RightsObjects.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/UDM.h"
#include "core/UDossierList.h"
#include "ui/KeyboardPath.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/Win1252.h"

namespace {

// Holds member pointers, so one loop can serve the dialog (this->*edit) and the context
// (wc.*value). Entries of kFields need a real `value`, because LoadCompanyIdentity follows it
// without a test. The column name is also the parameter name in Save(), so a new entry must be
// added to the UPDATE text there too.
struct ColumnField {
    const char* column;
    QLineEdit* TfrmDossier::*edit;
    QString WorkingContext::*value; // null: not a company identity value
};

// The FDOS columns that map one to one on an edit field and a working-context value.
const ColumnField kFields[] = {
    {"ACTIVITE", &TfrmDossier::edActivite, &WorkingContext::CompanyActivity},
    {"CAPITAL", &TfrmDossier::edCapital, &WorkingContext::CompanyCapital},
    {"ADR", &TfrmDossier::edAdr, &WorkingContext::CompanyAddress},
    {"VILLE", &TfrmDossier::edVille, &WorkingContext::CompanyCity},
    {"TEL", &TfrmDossier::edTel, &WorkingContext::CompanyPhone},
    {"FAX", &TfrmDossier::edFax, &WorkingContext::CompanyFax},
    {"EMAIL", &TfrmDossier::edEmail, &WorkingContext::CompanyEmail},
    {"WEB", &TfrmDossier::edWeb, &WorkingContext::CompanyWeb},
    {"RC", &TfrmDossier::edRC, &WorkingContext::CompanyRC},
    {"MF", &TfrmDossier::edMF, &WorkingContext::CompanyMF},
    {"AI", &TfrmDossier::edAI, &WorkingContext::CompanyAI},
    {"RIB", &TfrmDossier::edRIB, &WorkingContext::CompanyRIB},
    {"NIS", &TfrmDossier::edNIS, &WorkingContext::CompanyNIS},
    {"LIB1", &TfrmDossier::edLib1, &WorkingContext::CompanyLine1},
    {"LIB2", &TfrmDossier::edLib2, &WorkingContext::CompanyLine2},
    {"LIB3", &TfrmDossier::edLib3, &WorkingContext::CompanyLine3},
};

// A column the table does not have reads as empty, just like a null, so the caller does not need
// to tell the two apart.
QString fieldText(fb::Query& q, const char* column) {
    const QString name = QLatin1String(column);
    if (!q.HasField(name)) return QString();
    fb::Field& f = q.FieldByName(name);
    return f.IsNull() ? QString() : f.AsString();
}

} // namespace

const QString kStatutSourceText = QStringLiteral(
    "Raison sociale enregistrée de l'installation : fichier NARDEX.INI du programme, section "
    "[INSTALLATION], clé COMPANY_STATUT. Tant qu'elle est vide, les documents impriment le nom "
    "du dossier.");

// The registered name wins as soon as it holds more than blanks, and is returned as stored; the
// dossier's name is the fallback and is trimmed.
QString PrintedCompanyName() {
    const WorkingContext& wc = WC();
    return wc.CompanyStatut.trimmed().isEmpty() ? wc.CompanyName.trimmed() : wc.CompanyStatut;
}

void LoadCompanyIdentity(fb::Connection& c) {
    WorkingContext& wc = WC();
    // Cleared before the query, so that an empty FDOS leaves blanks and not the values of a
    // dossier opened before. The company name is left alone, and CompanyStatut is not touched here
    // at all.
    for (const ColumnField& f : kFields) (wc.*f.value).clear();
    fb::Query q(c, QStringLiteral("SELECT * FROM FDOS"));
    q.Open();
    if (q.Eof()) return;
    // A dossier whose row has no name yet keeps the name it is known by.
    const QString name = fieldText(q, "NOM").trimmed();
    if (!name.isEmpty()) wc.CompanyName = name;
    // Blanks are removed on the way into the context only; ReadRow shows the column as it is
    // stored.
    for (const ColumnField& f : kFields) wc.*f.value = fieldText(q, f.column).trimmed();
    // A name the dossier list cuts is kept whole with the dossier, so that the
    // dossier picker shows it (a dossier named before it was kept there).
    if (name.size() > 20 && !wc.DossierSettingsDir.isEmpty()) WriteDossierFullName(wc.DossierCode, name);
}

// Builds the widgets, connects them and fills the window, all before it is shown.
TfrmDossier::TfrmDossier(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDossier"));
    setWindowTitle(QStringLiteral("Dossier"));

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto makeButton = [&](const char* name, const QString& caption, const QString& hint) {
        QPushButton* b = FormButton(this, name, caption);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    btnClose = makeButton("btnClose", QStringLiteral("Fermer"), QStringLiteral("Fermer cet écran"));
    btnModifier = makeButton("btnModifier", QStringLiteral("Modifier"), QStringLiteral("Modifier les informations"));
    btnValider = makeButton("btnValider", QStringLiteral("Valider"), QStringLiteral("Valider les informations"));
    btnAnnuler = makeButton("btnAnnuler", QStringLiteral("Annuler"), QStringLiteral("Annuler les modifications"));
    bar->addStretch(1);
    layout->addLayout(bar);

    pnlFields = new QWidget(this);
    pnlFields->setObjectName(QStringLiteral("pnlFields"));
    auto* form = new QFormLayout(pnlFields);
    // Makes a labelled row. The optional last argument hands the label back for the ticket lines,
    // which FormShow enables or disables together with their fields.
    auto addEdit = [&](const char* name, const QString& caption, int maxLength, QLabel** label = nullptr) {
        auto* e = new QLineEdit(pnlFields);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        auto* l = new QLabel(caption, pnlFields);
        l->setBuddy(e);
        form->addRow(l, e);
        if (label) *label = l;
        return e;
    };
    // Lengths are the columns' own (the name: 35 characters typed).
    edNom = addEdit("edNom", QStringLiteral("Nom : "), 35);
    edStatut = addEdit("edStatut", QStringLiteral("Statut : "), 200);
    // The registered name comes from the installation settings: shown, never
    // edited here, and the window says so (and what prints while it is empty).
    edStatut->setReadOnly(true);
    edStatut->setToolTip(QStringLiteral("Raison sociale de l'installation (non modifiable ici)"));
    lStatutSource = new QLabel(kStatutSourceText, pnlFields);
    lStatutSource->setObjectName(QStringLiteral("lStatutSource"));
    lStatutSource->setWordWrap(true);
    {
        QFont small = lStatutSource->font();
        small.setItalic(true);
        lStatutSource->setFont(small);
    }
    form->addRow(QString(), lStatutSource);
    edActivite = addEdit("edActivite", QStringLiteral("Activité : "), 200);
    edCapital = addEdit("edCapital", QStringLiteral("Capital : "), 60);
    edAdr = addEdit("edAdr", QStringLiteral("Adresse : "), 60);
    edVille = addEdit("edVille", QStringLiteral("Ville : "), 20);
    cmbWil = new QComboBox(pnlFields);
    cmbWil->setObjectName(QStringLiteral("cmbWil"));
    form->addRow(new QLabel(QStringLiteral("Wilaya : "), pnlFields), cmbWil);
    edTel = addEdit("edTel", QStringLiteral("Tél. : "), 40);
    edFax = addEdit("edFax", QStringLiteral("Fax : "), 20);
    edEmail = addEdit("edEmail", QStringLiteral("Email : "), 40);
    edWeb = addEdit("edWeb", QStringLiteral("Web : "), 40);
    edRC = addEdit("edRC", QStringLiteral("R.C : "), 30);
    edMF = addEdit("edMF", QStringLiteral("M.F : "), 30);
    edAI = addEdit("edAI", QStringLiteral("A.I : "), 30);
    edRIB = addEdit("edRIB", QStringLiteral("R.I.B : "), 60);
    edNIS = addEdit("edNIS", QStringLiteral("N.I.S : "), 40);
    lTicket = new QLabel(QStringLiteral("Ticket de caisse : "), pnlFields);
    lTicket->setObjectName(QStringLiteral("lTicket"));
    form->addRow(lTicket);
    edLib1 = addEdit("edLib1", QStringLiteral("Libellé 1 : "), 100, &lLib1);
    edLib2 = addEdit("edLib2", QStringLiteral("Libellé 2 : "), 100, &lLib2);
    edLib3 = addEdit("edLib3", QStringLiteral("Libellé 3 : "), 100, &lLib3);
    layout->addWidget(pnlFields, 1);
    // Tall enough for every row, the wrapped help under "Statut" at its full
    // height at this width.
    resize(560, qMax(640, layout->totalHeightForWidth(560)));
    InstallKeyboardPath(this);

    // reject() ends in done(), so this button asks the same question about unsaved fields as
    // Escape does.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The handlers can throw to give up, as btnValiderClick does with SilentAbort, so they are
    // started through RunAction and not connected directly.
    connect(btnModifier, &QPushButton::clicked, this, [this] { RunAction([this] { btnModifierClick(); }); });
    connect(btnValider, &QPushButton::clicked, this, [this] { RunAction([this] { btnValiderClick(); }); });
    connect(btnAnnuler, &QPushButton::clicked, this, [this] { RunAction([this] { btnAnnulerClick(); }); });

    // Comes last because it goes through every field, which must exist by then. It runs once per
    // window, not each time the window is shown.
    RunAction([this] { FormShow(); });
}

TfrmDossier::~TfrmDossier() = default;

// Clearing, read-only state and colours are applied through this list, so a field left out would
// keep its old text and look. edStatut is in it, and the loops that must spare it test for it.
QList<QLineEdit*> TfrmDossier::edits() const {
    return {edNom, edStatut, edActivite, edCapital, edAdr, edVille, edTel,  edFax,  edEmail,
            edWeb, edRC,     edMF,       edAI,      edRIB, edNIS,   edLib1, edLib2, edLib3};
}

void TfrmDossier::FormShow() {
    const WorkingContext& wc = WC();
    // Read once on opening; the Modifier and Valider handlers both test it.
    m_canWrite = DM()->CanWrite(kObjDossier, wc.CurrentUserId);
    // The ticket lines can be used only with this option. Their stored texts are read and saved in
    // either case.
    for (QWidget* w : std::initializer_list<QWidget*>{lTicket, lLib1, lLib2, lLib3, edLib1, edLib2, edLib3})
        w->setEnabled(wc.OptTarvo);
    // The order matters: ReadRow selects a wilaya from the filled list, and SetState needs the
    // m_rowExists that ReadRow sets.
    LoadWilayas();
    ReadRow();
    SetState(QStringLiteral("B"));
}

void TfrmDossier::LoadWilayas() {
    cmbWil->clear();
    // Index 0 means "none chosen": ReadRow falls back on it, and Save writes its -1.
    cmbWil->addItem(QString(), -1);
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM FWIL ORDER BY LIBELLE"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        bool ok = false;
        // CODE is read as text and turned into a number, so "07" becomes 7 and can match ID_WIL.
        // An entry that is not a number could not be matched and is left out.
        const int code = q.FieldByName(QStringLiteral("CODE")).AsString().trimmed().toInt(&ok);
        if (!ok) continue;
        cmbWil->addItem(q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed(), code);
    }
}

void TfrmDossier::ReadRow() {
    // Everything is emptied first, so without a row the window shows blanks and not what was typed
    // before.
    for (QLineEdit* e : edits()) e->clear();
    cmbWil->setCurrentIndex(0);
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT FIRST 1 * FROM FDOS"));
    q.Open();
    // Decides whether Modifier is offered: Save only updates, so without a row there is nothing to
    // edit.
    m_rowExists = !q.Eof();
    if (!m_rowExists) return;
    edNom->setText(fieldText(q, "NOM"));
    edStatut->setText(fieldText(q, "STATUT"));
    for (const ColumnField& f : kFields) (this->*f.edit)->setText(fieldText(q, f.column));
    if (!q.FieldByName(QStringLiteral("ID_WIL")).IsNull()) {
        // findData gives -1 for a code the list does not have, and the empty entry is then shown.
        // A stored -1 finds that entry directly.
        const int idx = cmbWil->findData(int(q.FieldByName(QStringLiteral("ID_WIL")).AsInteger()));
        cmbWil->setCurrentIndex(idx < 0 ? 0 : idx);
    }
}

// Single place where the state changes, so that buttons, fields and colours stay in step with
// m_state. "E" means editing; any other text gives the read-only view.
void TfrmDossier::SetState(const QString& state) {
    m_state = state;
    const bool edit = state == QLatin1String("E");
    // edStatut stays read-only in both states.
    for (QLineEdit* e : edits()) e->setReadOnly(!edit || e == edStatut);
    cmbWil->setEnabled(edit);
    btnModifier->setEnabled(!edit && m_rowExists);
    btnValider->setEnabled(edit);
    btnAnnuler->setEnabled(edit);
    btnClose->setEnabled(true);
    SetPanelEditable(pnlFields, edit);
    // Fields that cannot be typed into look so: grey, with a grey text.
    for (QLineEdit* e : edits()) {
        QPalette pal = e->palette();
        if (e->isReadOnly()) {
            // All three groups are set, because a disabled field, such as a ticket line without
            // its option, is painted with the Disabled colours.
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                pal.setColor(group, QPalette::Base, QColor(0xE6, 0xE6, 0xE6));
                pal.setColor(group, QPalette::Text, QColor(0x40, 0x40, 0x40));
            }
        } else {
            pal.setColor(QPalette::Active, QPalette::Text, palette().color(QPalette::Active, QPalette::Text));
            pal.setColor(QPalette::Inactive, QPalette::Text, palette().color(QPalette::Inactive, QPalette::Text));
        }
        e->setPalette(pal);
    }
}

void TfrmDossier::btnModifierClick() {
    if (!m_canWrite) DenyWrite();
    if (!m_rowExists) return;
    SetState(QStringLiteral("E"));
    edNom->setFocus();
}

void TfrmDossier::btnAnnulerClick() {
    // The stored row is read again instead of a kept copy, so changes saved meanwhile by another
    // workstation appear too.
    ReadRow();
    SetState(QStringLiteral("B"));
}

void TfrmDossier::btnValiderClick() {
    if (!m_canWrite) DenyWrite();
    // Only an edit in progress can be saved; in the other state the fields just repeat the stored
    // row.
    if (m_state != QLatin1String("E")) return;
    // The columns hold WIN1252 text: refuse what they cannot keep before writing.
    for (QLineEdit* e : edits()) {
        // Skipped because its text is not what Save writes in STATUT.
        if (e == edStatut) continue;
        if (!win1252::canEncode(e->text())) {
            // The check stops at the first field that fails and puts the cursor there. Nothing has
            // been written and Refill does not exist yet, so the window stays in "E" with all the
            // typed text.
            e->setFocus();
            InfoBox(QStringLiteral("Ce texte contient un caractère qui ne peut pas être enregistré :\r") + e->text());
            throw SilentAbort{};
        }
    }

    BusyCursor busy;
    // Whatever happens in the step, the window shows the stored row again.
    struct Refill {
        // The work is in the destructor, so it is done on success, on a failed commit and on an
        // exception alike. After a failed save the typed text is thus replaced by the stored
        // values. Declared after the busy cursor, it is destroyed first, and the cursor lasts
        // until the fields are filled again.
        TfrmDossier* f;
        ~Refill() {
            // An exception leaving a destructor would end the program, so a failed reading is
            // swallowed. The state still goes back to "B".
            try {
                f->ReadRow();
            } catch (...) {}
            f->SetState(QStringLiteral("B"));
        }
    } refill{this};
    Save();
}

// Writes the row first, then what depends on it: context, dossier list, and the context again from
// the stored values.
void TfrmDossier::Save() {
    WorkingContext& wc = WC();
    QString name = edNom->text().trimmed();
    // A dossier is never saved without a name: two characters of its code, from the second on,
    // stand in. A code "D01" would give "Dossier - 01".
    if (name.isEmpty()) name = QStringLiteral("Dossier - ") + wc.DossierCode.mid(1, 2);

    // The statement has no WHERE: FDOS is taken to hold the one row that ReadRow shows.
    const bool saved = DM()->WriteStep([&] {
        fb::Query q(
            DM()->NARDEX,
            QStringLiteral("UPDATE FDOS SET NOM=:NOM, STATUT=:STATUT, ACTIVITE=:ACTIVITE, CAPITAL=:CAPITAL, "
                           "ADR=:ADR, VILLE=:VILLE, ID_WIL=:ID_WIL, TEL=:TEL, FAX=:FAX, EMAIL=:EMAIL, WEB=:WEB, "
                           "RC=:RC, MF=:MF, AI=:AI, RIB=:RIB, NIS=:NIS, LIB1=:LIB1, LIB2=:LIB2, LIB3=:LIB3"));
        q.ParamByName(QStringLiteral("NOM")).AsString(name);
        // The registered name is the installation's, whatever the field shows.
        q.ParamByName(QStringLiteral("STATUT")).AsString(wc.CompanyStatut);
        for (const ColumnField& f : kFields) {
            QString text = (this->*f.edit)->text();
            // Only the ticket lines are trimmed before storing; the other texts are written as
            // typed, and LoadCompanyIdentity trims them when loading.
            if (QByteArray(f.column).startsWith("LIB")) text = text.trimmed();
            q.ParamByName(QLatin1String(f.column)).AsString(text);
        }
        const QVariant wil = cmbWil->currentData();
        // A list without a current entry gives an invalid value, which is stored as -1, like the
        // empty entry.
        q.ParamByName(QStringLiteral("ID_WIL")).AsInteger(wil.isValid() ? wil.toInt() : -1);
        q.ExecSQL();
    });
    // The commit failed and Commit() has told the user, so the context and the dossier list keep
    // the old name.
    if (!saved) return;
    wc.CompanyName = name;

    // The row is already committed here, so a list that cannot be written is reported and nothing
    // is undone.
    if (!RewriteDossierList(wc.DossierCode, name))
        ErrorBox(QStringLiteral("Impossible d'écrire la liste des dossiers : ") + DossierListFileName());
    // Read back from the table, so that the context holds the trimmed, stored values and not the
    // text of the fields.
    LoadCompanyIdentity(DM()->NARDEX);
    ProcessMessages(UserInput::Held);
}

void TfrmDossier::keyPressEvent(QKeyEvent* e) {
    // QDialog would otherwise click its default button on Enter.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return; // a button without the focus: nothing
    QDialog::keyPressEvent(e); // Esc closes
}

// Both accept() and reject() end here, so the question and the reload cover each of these ways of
// closing.
void TfrmDossier::done(int r) {
    // Closing while editing (Fermer, Escape, the title bar): the typed fields are
    // not thrown away without a question.
    if (!m_closed && m_state == QLatin1String("E")) {
        const int answer = MsgBox(QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\r"
                                                 "Voulez-vous les enregistrer maintenant ?"),
                                  mtWarning, mbYesNoCancel);
        if (answer == mrYes) {
            // The window stays open whatever the outcome: if a text is refused, it is still in "E"
            // with the typed values and the user can correct them.
            RunAction([this] { btnValiderClick(); });
            return; // saved; the window stays open on the stored row
        }
        // "No" goes on to close. The typed values are simply dropped, since the context is filled
        // from the table and not from the fields.
        if (answer != mrNo) return; // Cancel: go on editing
    }
    if (!m_closed) {
        // Set before the reload, so that a further call neither asks nor loads again.
        m_closed = true;
        // The company identity follows the stored row.
        try {
            // Without a data module or an open connection the context keeps its values, and the
            // window can still close.
            if (DM() && DM()->NARDEX.IsOpen()) LoadCompanyIdentity(DM()->NARDEX);
        } catch (const std::exception& e) {
            // A reload that fails is shown but does not keep the window open.
            ErrorBox(QString::fromUtf8(e.what()));
        }
    }
    QDialog::done(r);
}
