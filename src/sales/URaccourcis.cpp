/*
 * Runs a dialog that browses, creates, changes and deletes the rows of T_RACCOURCIS, each tying an
 * article to a modifier and a letter. The first show reads the key ids into a list in memory;
 * navigation walks that list and loads one row at a time into the boxes. A state string decides
 * which buttons and boxes are enabled, and the id of the shown key tells saving and deleting which
 * row to touch. After a write the ids are read again before the state is set, because the Edit and
 * Delete buttons depend on whether the list is empty.
 */
#include "sales/URaccourcis.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListArticle.h"
#include "platform/Format.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

namespace {
const QString kShortcutsRight = QStringLiteral("mnRaccourcis");
}

// Both arguments are combo box indexes, not characters: ctrl 0 is Ctrl, and letters count from A =
// 0. Ctrl+T arrives as (0, 19) and gives true, while Shift+T arrives as (1, 19) and gives false.
// An unchosen letter, -1, is not in the table, so it also gives false and has to be refused
// separately.
bool TfrmRaccourcis::IsReserved(int ctrl, int letter) {
    static const int reserved[] = {5, 13, 16, 19, 21}; // F N Q T V
    return ctrl == 0 && std::find(std::begin(reserved), std::end(reserved), letter) != std::end(reserved);
}

TfrmRaccourcis::TfrmRaccourcis(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRaccourcis"));
    setWindowTitle(QStringLiteral("Raccourcis"));
    auto* lay = new QVBoxLayout(this);
    auto* nav = new QHBoxLayout;
    btnFirst = FormButton(this, "btnFirst", QStringLiteral("|<"));
    btnPrior = FormButton(this, "btnPrior", QStringLiteral("<"));
    btnNext = FormButton(this, "btnNext", QStringLiteral(">"));
    btnLast = FormButton(this, "btnLast", QStringLiteral(">|"));
    for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast}) nav->addWidget(b);
    nav->addStretch(1);
    lay->addLayout(nav);
    auto* form = new QFormLayout;
    auto* artRow = new QHBoxLayout;
    edIdArt = new QLineEdit(this);
    edIdArt->setObjectName(QStringLiteral("edIdArt"));
    edIdArt->setReadOnly(true);
    btnGetArt = FormButton(this, "btnGetArt", QStringLiteral("..."));
    btnGetArt->setToolTip(QStringLiteral("Afficher les articles"));
    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    artRow->addWidget(edIdArt);
    artRow->addWidget(btnGetArt);
    artRow->addWidget(lDesig, 1);
    form->addRow(QStringLiteral("Article : "), artRow);
    cmbCtrl = new QComboBox(this);
    cmbCtrl->setObjectName(QStringLiteral("cmbCtrl"));
    // The index of the entry is what Save stores in T_CTRL, 0 for Ctrl and 1 for Shift. Reordering
    // these entries would change the meaning of the rows already stored.
    cmbCtrl->addItems({QStringLiteral("Ctrl"), QStringLiteral("Shift")});
    form->addRow(QStringLiteral("Touche contrôle : "), cmbCtrl);
    cmbLetter = new QComboBox(this);
    cmbLetter->setObjectName(QStringLiteral("cmbLetter"));
    // Index 0 is "A" (65) and index 25 is "Z" (90). The index itself goes into T_LETTER, and
    // IsReserved counts the same way.
    for (int i = 0; i < 26; ++i) cmbLetter->addItem(QString(QChar(65 + i)));
    form->addRow(QStringLiteral("Touche de combinaison : "), cmbLetter);
    lay->addLayout(form);
    btnNew = FormButton(this, "btnNew", QStringLiteral("Nouveau"));
    btnNew->setToolTip(QStringLiteral("Nouveau raccourcis"));
    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Modifier"));
    btnEdit->setToolTip(QStringLiteral("Modifier le raccourcis"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("Supprimer"));
    btnDelete->setToolTip(QStringLiteral("Supprimer le raccourcis"));
    btnSave = FormButton(this, "btnSave", QStringLiteral("Valider"));
    btnSave->setToolTip(QStringLiteral("Valider les informations"));
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("Annuler"));
    btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    lay->addLayout(ButtonRow({btnNew, btnEdit, btnDelete, btnSave, btnCancel}, {btnClose}));
    auto* status = FormStatusBar(this);
    lay->addWidget(status);
    auto* pUser = new QLabel(WC().CurrentUserName, status);
    auto* pExer = new QLabel(QString::number(WC().ExerciseYear), status);
    auto* pDate = new QLabel(FormatDate(SessionToday()), status);
    for (QLabel* l : {pUser, pExer, pDate}) status->addWidget(l);

    connect(btnNew, &QPushButton::clicked, this, [this] { New(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(btnGetArt, &QPushButton::clicked, this, [this] { PickArticle(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFirst, &QPushButton::clicked, this, [this] { move(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { move(1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { move(2); });
    connect(btnLast, &QPushButton::clicked, this, [this] { move(3); });
    // No ids have been read yet, so this first call leaves Edit and Delete disabled until
    // showEvent has loaded the list.
    setState(QStringLiteral("B"));
}

void TfrmRaccourcis::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Show events come again each time a hidden dialog is shown; the flag keeps the loading to the
    // first one, so later shows don't clear the boxes or reset the state.
    if (m_shown) return;
    m_shown = true;
    RestoreFormPosition(this);
    RunAction([this] {
        m_canWrite = DM()->CanWrite(kShortcutsRight, WC().CurrentUserId);
        edIdArt->clear();
        lDesig->clear();
        cmbCtrl->setCurrentIndex(-1);
        cmbLetter->setCurrentIndex(-1);
        loadIds();
        // IdRacc is looked up in the list first: with its default of 0, or an id that has no row,
        // the boxes stay blank and no key counts as shown.
        if (std::find(m_ids.begin(), m_ids.end(), IdRacc) != m_ids.end()) showKey(IdRacc);
        setState(QStringLiteral("B"));
    });
}

// Rebuilds the list that move steps through. It is a snapshot in id order, so keys added or
// removed elsewhere appear only after the next call, which comes on the first show and after each
// successful save or delete.
void TfrmRaccourcis::loadIds() {
    m_ids.clear();
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_RACC FROM T_RACCOURCIS ORDER BY ID_RACC"));
    for (q.Open(); !q.Eof(); q.Next()) m_ids.push_back(int(q.FieldByIndex(0).AsInteger()));
}

// Loads one key into the boxes and makes it the current one. The left join keeps a key whose
// article has no row in FART, so it can still be shown and deleted.
void TfrmRaccourcis::showKey(int idRacc) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT A.ID_ART, T_CTRL, T_LETTER, DESIG FROM T_RACCOURCIS A LEFT JOIN "
                               "FART B ON A.ID_ART=B.ID_ART WHERE ID_RACC=:ID_RACC"));
    q.ParamByName(QStringLiteral("ID_RACC")).AsInteger(idRacc);
    q.Open();
    // A key that is no longer in the table leaves both the boxes and m_shownId as they were, so
    // the two still agree.
    if (q.Eof()) return;
    m_shownId = idRacc;
    edIdArt->setText(QString::number(q.FieldByName(QStringLiteral("ID_ART")).AsInteger()));
    lDesig->setText(q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed());
    const auto& ctrl = q.FieldByName(QStringLiteral("T_CTRL"));
    // A null modifier leaves the box without a choice; any stored value other than 0 shows as
    // Shift.
    cmbCtrl->setCurrentIndex(ctrl.IsNull() ? -1 : (ctrl.AsInteger() != 0 ? 1 : 0));
    const auto& letter = q.FieldByName(QStringLiteral("T_LETTER"));
    const qint64 l = letter.IsNull() ? -1 : letter.AsInteger();
    // Only 0 to 25 match an entry of the box. A null or a value such as 26 shows no letter, and
    // Save then asks for one.
    cmbLetter->setCurrentIndex(l >= 0 && l < 26 ? int(l) : -1);
}

// Works out the target position from the key shown now, and stops at both ends instead of wrapping
// round. With ids 4, 7, 9 and 7 shown, next gives position 2, key 9; a further next gives min(3,
// 2) = 2 and stays on 9. The test for an empty list must come first, since size() - 1 is unsigned
// and would become a huge index.
void TfrmRaccourcis::move(int where) {
    if (m_state != QLatin1String("B") || m_ids.empty()) return;
    auto it = std::find(m_ids.begin(), m_ids.end(), m_shownId);
    // A shown id that is not in the list counts as position 0.
    size_t pos = it == m_ids.end() ? 0 : size_t(it - m_ids.begin());
    switch (where) {
    case 0: pos = 0; break;
    case 1: pos = pos > 0 ? pos - 1 : 0; break;
    case 2: pos = std::min(pos + 1, m_ids.size() - 1); break;
    default: pos = m_ids.size() - 1; break;
    }
    const int id = m_ids[pos];
    RunAction([this, id] { showKey(id); });
}

// The one place that changes the state after construction, so that buttons and boxes follow it.
// Any state other than "B" counts as editing. It reads m_ids, so callers that change the list must
// reload it before calling.
void TfrmRaccourcis::setState(const QString& state) {
    m_state = state;
    const bool browse = state == QLatin1String("B");
    btnNew->setEnabled(browse);
    btnEdit->setEnabled(browse && !m_ids.empty());
    btnDelete->setEnabled(browse && !m_ids.empty());
    btnSave->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
    btnGetArt->setEnabled(!browse);
    cmbCtrl->setEnabled(!browse);
    cmbLetter->setEnabled(!browse);
    for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast}) b->setEnabled(browse);
}

// m_shownId keeps the previous key during an insertion; Save doesn't use it in state "I" and takes
// a new id instead.
bool TfrmRaccourcis::New() {
    return RunAction([this] {
        if (!m_canWrite) DenyWrite();
        lDesig->clear();
        edIdArt->clear();
        cmbCtrl->setCurrentIndex(-1);
        cmbLetter->setCurrentIndex(-1);
        setState(QStringLiteral("I"));
        // The state is already "I" here, so leaving the picker without a choice keeps the form
        // open for entry with an empty article, which Save refuses until one is picked.
        PickArticle();
    });
}

bool TfrmRaccourcis::PickArticle() {
    TfrmListArticle dlg(this);
    // Preset to -1 so that a dialog accepted without an article chosen can be told from a real
    // choice; the boxes are then left unchanged.
    dlg.IdArt = -1;
    dlg.PickMode = true;
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdArt < 0) return false;
    edIdArt->setText(QString::number(dlg.IdArt));
    lDesig->setText(dlg.Desig);
    return true;
}

// Touches neither the database nor the write right; that right is tested in Save.
bool TfrmRaccourcis::Edit() {
    if (m_state != QLatin1String("B") || m_ids.empty()) return false;
    setState(QStringLiteral("E"));
    cmbCtrl->setFocus();
    return true;
}

bool TfrmRaccourcis::Delete() {
    return RunAction([this] {
        if (!m_canWrite) DenyWrite();
        if (m_shownId <= 0) return;
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce raccourcis ?"), mtWarning, mbYesNo) != mrYes)
            throw SilentAbort{};
        const int id = m_shownId;
        if (!DM()->WriteStep([&] {
                fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_RACCOURCIS WHERE ID_RACC=:ID_RACC"));
                q.ParamByName(QStringLiteral("ID_RACC")).AsInteger(id);
                q.ExecSQL();
            }))
            throw SilentAbort{};
        loadIds();
        // Reset before showKey, which sets m_shownId only when it finds a row: after the last key
        // is deleted, nothing counts as shown and the boxes are blank. Otherwise the first key of
        // the list is shown, not the neighbour of the deleted one.
        m_shownId = 0;
        edIdArt->clear();
        lDesig->clear();
        cmbCtrl->setCurrentIndex(-1);
        cmbLetter->setCurrentIndex(-1);
        if (!m_ids.empty()) showKey(m_ids.front());
        setState(QStringLiteral("B"));
    });
}

void TfrmRaccourcis::Cancel() { setState(QStringLiteral("B")); }

// Runs its checks in order, each one leaving by an exception, so the write is reached only with a
// modifier, a letter and a numeric article id. State and list change only after the write has
// succeeded, so a refusal or failure leaves the form in editing with what was entered.
bool TfrmRaccourcis::Save() {
    return RunAction([this] {
        if (m_state == QLatin1String("B")) throw SilentAbort{};
        if (!m_canWrite) DenyWrite();
        // Always throws, so the code after each call can rely on its check having passed.
        auto refuse = [](QWidget* focus, const QString& msg) {
            InfoBox(msg);
            focus->setFocus();
            throw SilentAbort{};
        };
        const int ctrl = cmbCtrl->currentIndex();
        const int letter = cmbLetter->currentIndex();
        if (ctrl < 0) refuse(cmbCtrl, QStringLiteral("Il faut choisir une touche de contrôle pour le raccourcis !"));
        if (IsReserved(ctrl, letter)) refuse(cmbLetter, QStringLiteral("Cette combinaison est réservée pour Tarvo !"));
        if (letter < 0)
            refuse(cmbLetter,
                   QStringLiteral("Il faut choisir, au moins, une touche de combinaison pour le raccourcis !"));
        bool artOk = false;
        // An empty box fails the conversion, which is how a missing article is noticed.
        const qint64 idArt = edIdArt->text().trimmed().toLongLong(&artOk);
        if (!artOk) refuse(btnGetArt, QStringLiteral("Il faut choisir un article !"));
        const bool inserting = m_state == QLatin1String("I");
        // Another key with the same article or the same combination.
        auto duplicate = [&](const QString& sql, auto bind) {
            fb::Query q(DM()->NARDEX, sql);
            bind(q);
            q.Open();
            if (q.Eof()) return false;
            return inserting || int(q.FieldByName(QStringLiteral("ID_RACC")).AsInteger()) != m_shownId;
        };
        // The combination is looked up only when the article gave no match, so the question is
        // asked once even if both are taken. An insertion excludes id 0 instead of m_shownId,
        // because the key still shown from before must count as a duplicate too.
        const bool dup =
            duplicate(QStringLiteral("SELECT ID_RACC FROM T_RACCOURCIS WHERE ID_ART=:ID_ART AND ID_RACC<>:ID_RACC"),
                      [&](fb::Query& q) {
                          q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
                          q.ParamByName(QStringLiteral("ID_RACC")).AsInteger(inserting ? 0 : m_shownId);
                      }) ||
            duplicate(QStringLiteral("SELECT ID_RACC FROM T_RACCOURCIS WHERE T_CTRL=:T_CTRL AND T_LETTER=:T_LETTER "
                                     "AND ID_RACC<>:ID_RACC"),
                      [&](fb::Query& q) {
                          q.ParamByName(QStringLiteral("T_CTRL")).AsInteger(ctrl);
                          q.ParamByName(QStringLiteral("T_LETTER")).AsInteger(letter);
                          q.ParamByName(QStringLiteral("ID_RACC")).AsInteger(inserting ? 0 : m_shownId);
                      });
        if (dup &&
            MsgBox(QStringLiteral("L'Article ou la combinaison existe déjà !\rVoulez-vous continuer ?"), mtConfirmation,
                   mbYesNo) != mrYes) {
            cmbCtrl->setFocus();
            throw SilentAbort{};
        }
        // Captured by reference below: an insertion replaces it with the generated id, an update
        // keeps the shown one. It reaches m_shownId only after the write has succeeded.
        int id = m_shownId;
        const bool ok = DM()->WriteStep([&] {
            if (inserting) id = int(DM()->GenId(QStringLiteral("GEN_ID_RACCOURCIS")));
            fb::Query q(DM()->NARDEX,
                        inserting ? QStringLiteral("INSERT INTO T_RACCOURCIS (ID_RACC, ID_ART, T_CTRL, T_LETTER) "
                                                   "VALUES (:ID_RACC, :ID_ART, :T_CTRL, :T_LETTER)")
                                  : QStringLiteral("UPDATE T_RACCOURCIS SET ID_ART=:ID_ART, T_CTRL=:T_CTRL, "
                                                   "T_LETTER=:T_LETTER WHERE ID_RACC=:ID_RACC"));
            q.ParamByName(QStringLiteral("ID_RACC")).AsInteger(id);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
            q.ParamByName(QStringLiteral("T_CTRL")).AsInteger(ctrl);
            q.ParamByName(QStringLiteral("T_LETTER")).AsInteger(letter);
            q.ExecSQL();
        });
        if (!ok) throw SilentAbort{};
        m_shownId = id;
        // Reloading before setState matters for the very first key: the list is no longer empty,
        // so Edit and Delete become enabled.
        loadIds();
        setState(QStringLiteral("B"));
    });
}
