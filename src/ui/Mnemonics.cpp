#include "ui/Mnemonics.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QSet>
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
// The caption without its mnemonic ("&&" kept).
QString plainCaption(const QString& caption) {
    QStringList none;
    const QString given = WithMnemonic(caption, none);
    // given has one "&" before a letter, unless the caption has none to take
    QString out;
    for (int i = 0; i < given.size(); ++i) {
        const bool amp = given[i] == QLatin1Char('&');
        const bool pair = amp && i + 1 < given.size() && given[i + 1] == QLatin1Char('&');
        if (amp && !pair) continue;
        out += given[i];
        if (pair) out += given[++i];
    }
    return out;
}

// The caption with its mnemonic on `letter` (the first such letter at a
// word's start, else the first anywhere).
QString captionOn(const QString& caption, QChar letter) {
    const QString plain = plainCaption(caption);
    int at = -1;
    for (int i = 0; i < plain.size() && at < 0; ++i)
        if (plain[i].toUpper() == letter && (i == 0 || !plain[i - 1].isLetterOrNumber())) at = i;
    for (int i = 0; i < plain.size() && at < 0; ++i)
        if (plain[i].toUpper() == letter) at = i;
    return at < 0 ? plain : plain.left(at) + QLatin1Char('&') + plain.mid(at);
}

// A caption left without a letter (every letter of it taken) takes one from
// a caption given its letter here, which moves to another free one: "Modifier"
// gets its "M" when "Menu" can take its "E".
template <class Item>
bool giveALetter(Item* item, QMap<QString, Item*>& givenTo, const QStringList& fixed, QSet<Item*>& tried) {
    tried << item;
    const QString plain = plainCaption(item->text());
    QStringList letters; // in the caption's order
    for (const QChar c : plain)
        if (takeable(c.toUpper()) && !letters.contains(QString(c.toUpper()))) letters << QString(c.toUpper());
    for (const QString& l : letters)
        if (!fixed.contains(l) && !givenTo.contains(l)) {
            givenTo.insert(l, item);
            item->setText(captionOn(item->text(), l[0]));
            return true;
        }
    for (const QString& l : letters) {
        Item* holder = givenTo.value(l);
        // a list's way in keeps the letter it was given first
        if (!holder || tried.contains(holder) || holder->property(kMnemonicFirst).toBool()) continue;
        givenTo.insert(l, item); // claimed while its holder looks for another
        if (giveALetter(holder, givenTo, fixed, tried)) {
            item->setText(captionOn(item->text(), l[0]));
            return true;
        }
        givenTo.insert(l, holder);
    }
    return false;
}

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
    const QStringList fixed = used; // the captions' own letters and those held by other controls
    std::stable_partition(rest.begin(), rest.end(), [](Item* i) { return i->property(kMnemonicFirst).toBool(); });
    QMap<QString, Item*> givenTo;
    QList<Item*> without;
    for (Item* i : rest) {
        const QString given = WithMnemonic(i->text(), used);
        if (given != i->text()) i->setText(given);
        const QString letter = MnemonicLetter(given);
        if (letter.isEmpty())
            without << i;
        else
            givenTo.insert(letter, i);
    }
    for (Item* i : without) {
        QSet<Item*> tried;
        giveALetter(i, givenTo, fixed, tried);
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
    // The buttons shown first, then those of a panel folded for now (it
    // opens in the same window), last the hidden ones: a hidden one (a
    // command kept for its menu item, one the user's rights hide) answers no
    // Alt+letter and must not hold the letter of one shown.
    QList<QPushButton*> buttons, waiting, hidden;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->window() != window || b->text().isEmpty()) continue;
        (b->isVisibleTo(window) ? buttons : b->isHidden() ? hidden : waiting) << b;
    }
    buttons << waiting << hidden;
    // The letters the window's other controls answer (boxes to tick, choices,
    // a field's caption) stay theirs: a button takes another.
    QStringList held;
    // A control in a panel folded for now (a search panel that opens as the
    // user types) holds its letter too: the panel opens in the same window.
    auto hold = [&](QWidget* w, const QString& caption) {
        if (w->window() != window || w->isHidden()) return;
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
