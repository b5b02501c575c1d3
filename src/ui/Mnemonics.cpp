#include "ui/Mnemonics.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

QString MnemonicLetter(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i; // "&&" is a plain "&"
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return QString();
}

namespace {

bool takeable(QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c.isDigit(); }

} // namespace

QString WithMnemonic(const QString& caption, QStringList& used) {
    const QString own = MnemonicLetter(caption);
    if (!own.isEmpty() && !used.contains(own)) {
        used << own;
        return caption;
    }
    // The caption without its taken mnemonic ("&&", a plain "&", kept).
    QString plain;
    for (int i = 0; i < caption.size(); ++i) {
        const bool amp = caption[i] == QLatin1Char('&');
        const bool pair = amp && i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&');
        if (amp && !pair) continue;
        plain += caption[i];
        if (pair) plain += caption[++i];
    }
    // Word starts first, then any letter or digit.
    QList<int> order;
    for (int i = 0; i < plain.size(); ++i)
        if (i == 0 || !plain[i - 1].isLetterOrNumber()) order << i;
    for (int i = 0; i < plain.size(); ++i)
        if (!order.contains(i)) order << i;
    for (const int i : order) {
        const QChar c = plain[i].toUpper();
        if (!takeable(c) || used.contains(QString(c))) continue;
        used << QString(c);
        return plain.left(i) + QLatin1Char('&') + plain.mid(i);
    }
    // Every letter of the caption is taken already (a long menu of captions
    // alike: "Bon de Livraison avec ..."): no letter rather than one shared,
    // which would run another command (or only move to it) on Alt and that
    // letter. The item is reached by the arrows.
    return plain;
}

namespace {

const char* const kMnemonicFirst = "nardexMnemonicFirst";

// The captions' own letters are kept first, in their order, where no
// earlier caption holds them; the others then get the first free letter,
// those given first (GiveMnemonicFirst) before the rest.
template <class Item>
void assignLetters(const QList<Item*>& items, QStringList used = {}) {
    QList<Item*> rest;
    for (Item* i : items) {
        const QString own = MnemonicLetter(i->text());
        if (!own.isEmpty() && !used.contains(own))
            used << own;
        else
            rest << i;
    }
    std::stable_partition(rest.begin(), rest.end(), [](Item* i) { return i->property(kMnemonicFirst).toBool(); });
    for (Item* i : rest) {
        const QString given = WithMnemonic(i->text(), used);
        if (given != i->text()) i->setText(given);
    }
}

void assignMenu(QMenu* m) {
    QList<QAction*> items;
    for (QAction* a : m->actions())
        if (!a->isSeparator() && !a->text().isEmpty()) items << a;
    assignLetters(items);
}

} // namespace

void GiveMnemonicFirst(QWidget* button) {
    if (button) button->setProperty(kMnemonicFirst, true);
}

void AssignMnemonics(QWidget* window) {
    if (!window) return;
    // The buttons shown first: a hidden one (a command kept for its menu
    // item) answers no Alt+letter and must not hold the letter of one shown.
    QList<QPushButton*> buttons, hidden;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->window() == window && !b->text().isEmpty()) (b->isVisibleTo(window) ? buttons : hidden) << b;
    buttons << hidden;
    // The letters the window's other controls answer (boxes to tick, choices,
    // a field's caption) stay theirs: a button takes another.
    QStringList held;
    auto hold = [&](QWidget* w, const QString& caption) {
        if (w->window() != window || !w->isVisibleTo(window)) return;
        if (const QString own = MnemonicLetter(caption); !own.isEmpty()) held << own;
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (!qobject_cast<QPushButton*>(b)) hold(b, b->text());
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy()) hold(l, l->text());
    assignLetters(buttons, held);
    for (QMenu* m : window->findChildren<QMenu*>()) {
        assignMenu(m);
        // Items a window adds or renames later (a kind's own entries, a
        // caption that follows the row) get their letters as the menu opens.
        if (!m->property("nardexMnemonics").toBool()) {
            m->setProperty("nardexMnemonics", true);
            QObject::connect(m, &QMenu::aboutToShow, m, [m] { assignMenu(m); });
        }
    }
}
