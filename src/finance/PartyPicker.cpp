/*
 * Gives a window's code field, name label and find button one way of choosing a party. The list
 * and the typed code both end in take(), which shows the party and then calls `chosen`; clear()
 * does the same for no party. The event filter tracks whether a code is being typed, using
 * m_typing and m_taken, so that an unconfirmed code can be replaced by the previous one.
 */
#include "finance/PartyPicker.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/UDM.h"
#include "fb/Query.h"
#include "finance/UListTiers.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListFour.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

QString unknownCode(PartyKind kind, const QString& code) {
    switch (kind) {
    case PartyKind::Customer: return QStringLiteral("Le code client %1 n'existe pas !").arg(code);
    case PartyKind::Supplier: return QStringLiteral("Le code fournisseur %1 n'existe pas !").arg(code);
    case PartyKind::Tiers: break;
    }
    return QStringLiteral("Le code tiers %1 n'existe pas !").arg(code);
}

} // namespace

PartyPicker::PartyPicker(PartyKind kind, QWidget* window, QLineEdit* code, QLabel* name, QPushButton* find)
    : QObject(window), m_kind(kind), m_window(window), m_code(code), m_name(name) {
    QObject::connect(find, &QPushButton::clicked, this, [this] { RunAction([this] { Pick(); }); });
    if (m_code) {
        // The code is typed here too: digits only, taken by Entrée.
        m_code->setReadOnly(false);
        m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_code));
        m_code->installEventFilter(this);
    }
}

std::optional<QString> PartyPicker::PartyName(PartyKind kind, qint64 id) {
    // Indexed by the enum's value, so the order must stay that of PartyKind: customer, supplier,
    // tiers.
    static const char* const sql[] = {"SELECT NOM FROM FCL WHERE ID_CLIENT=:ID",
                                      "SELECT NOM FROM FFR WHERE ID_FOUR=:ID",
                                      "SELECT NOM FROM T_TIERS WHERE ID_TIERS=:ID"};
    fb::Query q(DM()->NARDEX, QString::fromLatin1(sql[int(kind)]));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
}

bool PartyPicker::Pick() {
    // Done before the list opens, so leaving it without a choice keeps the cleared state.
    // `current` is asked only afterwards and sees what `cleared` changed.
    if (noneMeansEvery) clear();
    const qint64 at = current ? current() : -1;
    qint64 id = -1;
    QString name;
    switch (m_kind) {
    case PartyKind::Customer: {
        TfrmListClient dlg(m_window);
        dlg.PickMode = true;
        dlg.IdClient = int(at);
        // An accepted dialog with a negative id still counts as no choice; take() is not reached.
        if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdClient < 0) return false;
        id = dlg.IdClient;
        name = dlg.ClientName;
        break;
    }
    case PartyKind::Supplier: {
        TfrmListFour dlg(m_window);
        dlg.PickMode = true;
        dlg.IdFour = int(at);
        if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdFour < 0) return false;
        id = dlg.IdFour;
        name = dlg.FourName;
        break;
    }
    case PartyKind::Tiers:
        if (!PickTiers(m_window, at, &id, &name)) return false;
        break;
    }
    take(id, name);
    return true;
}

bool PartyPicker::TakeTypedCode() {
    if (!m_code) return false;
    const QString typed = m_code->text().trimmed();
    if (typed.isEmpty()) {
        if (noneMeansEvery) clear();
        return false;
    }
    bool numeric = false;
    const qint64 id = typed.toLongLong(&numeric);
    // Text that is not a number skips the query and is refused like an unknown code.
    const std::optional<QString> name = numeric ? PartyName(m_kind, id) : std::nullopt;
    if (!name) {
        // The party shown stays; its code comes back, ready to be typed over.
        m_code->setText(m_taken);
        // Typing is over, so the next key records the restored code as the one to come back to.
        m_typing = false;
        InfoBox(unknownCode(m_kind, typed));
        m_code->setFocus();
        m_code->selectAll();
        return false;
    }
    take(id, *name);
    return true;
}

void PartyPicker::take(qint64 id, const QString& name) {
    // Ends typing first, otherwise leaving the field later would put the old code back over the
    // party just taken. `chosen` runs last, when the fields already show the new party.
    m_typing = false;
    if (m_code) m_code->setText(QString::number(id));
    m_name->setText(name);
    if (chosen) chosen(id, name);
}

void PartyPicker::clear() {
    m_typing = false;
    if (m_code) m_code->clear();
    m_name->clear();
    if (cleared) cleared();
}

bool PartyPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_code) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed even when nothing was typed. A code already shown is not looked up
        // again.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Entrée takes the code; it never reaches the window's default button.
            if (m_typing) RunAction([this] { TakeTypedCode(); });
            return true;
        }
        // The filter runs before the edit handles the key, so the text is still the code shown
        // before typing. Later keys must not overwrite it. Keys that change nothing, such as
        // arrows, also start typing, but the text restored is then the same.
        if (!m_typing) {
            m_taken = m_code->text();
            m_typing = true;
        }
    } else if (event->type() == QEvent::FocusOut && m_typing) {
        // A code typed and left without Entrée is not the party: the shown one's comes back.
        m_code->setText(m_taken);
        m_typing = false;
    }
    return QObject::eventFilter(watched, event);
}
