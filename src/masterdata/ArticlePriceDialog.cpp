/*
 * Keeps one entry at a time in browse, insert or edit state for dialogs that edit rows attached to
 * an article. The constructor lays out the buttons and the designation; the derived class adds its
 * fields, then the status bar, and the first show runs Prepare(), which ends in the derived
 * opened(). The derived saveEntry() can hand its values to storeEntry(), which builds the SQL from
 * their names. Closing passes through done(), which looks at State before letting the dialog go.
 */
#include "masterdata/ArticlePriceDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

ArticlePriceDialog::ArticlePriceDialog(const QString& rightsObject, QWidget* parent)
    : QDialog(parent), m_right(rightsObject) {
    m_layout = new QVBoxLayout(this);
    auto* tb = new QHBoxLayout;
    btnSelectArt = FormButton(this, "btnSelectArt", QStringLiteral("Sélectionner un article"));
    btnNew = FormButton(this, "btnNew", QStringLiteral("Nouveau prix"));
    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Modifier le prix"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("Supprimer le prix"));
    btnSave = FormButton(this, "btnSave", QStringLiteral("Valider les informations"));
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("Annuler les modifications"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    // A push button in a QDialog is auto-default, so Enter typed in a field could otherwise click
    // one of these commands.
    for (QPushButton* b : {btnSelectArt, btnNew, btnEdit, btnDelete, btnSave, btnCancel}) {
        b->setAutoDefault(false);
        tb->addWidget(b);
    }
    tb->addStretch(1);
    tb->addWidget(btnClose);
    m_layout->addLayout(tb);
    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    m_layout->addWidget(lDesig);
    connect(btnClose, &QPushButton::clicked, this, &ArticlePriceDialog::reject);
}

void ArticlePriceDialog::addStatusBar() {
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    m_layout->addWidget(statusBar);
}

void ArticlePriceDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Needs addStatusBar() to have run, since statusBar is null until then.
void ArticlePriceDialog::Prepare() {
    if (m_prepared) return;
    // Set before the steps below: if one of them throws, a later show does not run them again.
    m_prepared = true;
    m_canWrite = DM()->CanWrite(m_right, WC().CurrentUserId);
    RestoreFormPosition(this);
    // The tables and their generators come with the schema's upgrade.
    for (const QString& t : {WC().CurrentUserName, QString::number(WC().ExerciseYear), FormatDate(SessionToday())})
        statusBar->addWidget(new QLabel(t, statusBar));
    // Last, so that the derived class finds canWrite() and the status bar ready.
    opened();
}

// `values` must not be empty, or the column lists would leave a dangling comma or an empty SET.
// With table T, key K and one value P, creating gives INSERT INTO T (K, ID_ART, P) VALUES (:K,
// :ID_ART, :P), and editing gives UPDATE T SET P=:P WHERE K=:K.
bool ArticlePriceDialog::storeEntry(const QString& table, const QString& key, const QString& generator, bool creating,
                                    qint64 idArt, qint64& id, const std::vector<fb::Binding>& values) {
    QStringList columns, params, sets;
    for (const fb::Binding& b : values) {
        columns << b.name;
        params << QLatin1Char(':') + b.name;
        sets << b.name + QStringLiteral("=:") + b.name;
    }
    return DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX);
        if (creating) {
            // Drawn inside the writing step and written to the caller's `id`, which thus learns
            // the new row's key.
            id = DM()->GenId(generator);
            q.SetSQL(QStringLiteral("INSERT INTO %1 (%2, ID_ART, %3) VALUES (:%2, :ID_ART, %4)")
                         .arg(table, key, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        } else {
            // ID_ART is not among the columns set here: `idArt` is ignored when editing.
            q.SetSQL(QStringLiteral("UPDATE %1 SET %2 WHERE %3=:%3").arg(table, sets.join(QStringLiteral(", ")), key));
        }
        q.ParamByName(key).AsInteger(id);
        for (const fb::Binding& b : values) q.ParamByName(b.name).AsVariant(b.value.value());
        q.ExecSQL();
    });
}

void ArticlePriceDialog::deleteEntry(const QString& table, const QString& key, qint64 id) {
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM %1 WHERE %2=:%2").arg(table, key));
        q.ParamByName(key).AsInteger(id);
        q.ExecSQL();
    });
}

// Escape, the window's close box and btnClose come through here, so each meets the question in
// done().
void ArticlePriceDialog::reject() { done(QDialog::Rejected); }

void ArticlePriceDialog::done(int r) {
    if (State != QLatin1String("B")) {
        const int answer = MsgBox(QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\r"
                                                 "Voulez-vous les enregistrer maintenant ?"),
                                  mtConfirmation, mbYesNoCancel);
        if (answer == mrYes) {
            RunAction([this] { saveEntry(); });
            // Yes saves but does not close: the user closes again once State is back to "B".
            return;
        }
        // Cancel keeps the dialog open with the typed values; No alone goes on to close and drops
        // them.
        if (answer != mrNo) return;
    }
    SaveFormPosition(this);
    QDialog::done(r);
}
