#include "ui/KeyboardPath.h"
#include "ui/UEditHelpers.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>

namespace {

bool kpStayOnEnter = false;

const char* const kpOriginalPolicy = "nardexTabPolicy";

bool kpIsEnter(const QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

bool kpInGrid(QWidget* w, QWidget* window) {
    for (QWidget* p = w; p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p)) return true;
    return false;
}

// The widget a field shows to the user: the combo or spin box around an inner edit.
QWidget* kpOuterField(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return p;
        if (p->isWindow()) break;
    }
    return w;
}

bool kpIsField(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
}

// The small button beside a list that opens the list's table.
bool kpIsLookupButton(QWidget* w) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    return b && !kpIsField(w) && (b->text() == QLatin1String("...") || b->text() == QString(QChar(0x2026)));
}

bool kpCanBeReadOnly(QWidget* w) { return IsTypingField(w) && !qobject_cast<QComboBox*>(w); }

// A read-only field keeps the click but leaves the tab chain; it gets its own
// policy back when it can be typed into again.
void kpApplyReadOnly(QWidget* w) {
    if (!w->property(kpOriginalPolicy).isValid()) w->setProperty(kpOriginalPolicy, int(w->focusPolicy()));
    const auto original = Qt::FocusPolicy(w->property(kpOriginalPolicy).toInt());
    if (IsReadOnlyField(w))
        w->setFocusPolicy(Qt::FocusPolicy(original & ~Qt::TabFocus));
    else
        w->setFocusPolicy(original);
}

// Widgets that hold other fields: the sort goes inside them.
bool kpIsContainer(QWidget* w) {
    if (qobject_cast<QTabWidget*>(w) || qobject_cast<QStackedWidget*>(w) || qobject_cast<QGroupBox*>(w)) return true;
    if (auto* s = qobject_cast<QScrollArea*>(w)) return s->widget() != nullptr;
    return w->focusPolicy() == Qt::NoFocus;
}

bool kpHasFocusable(QWidget* w) {
    if (!kpIsContainer(w)) return true;
    const auto children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(),
                       [](QWidget* c) { return !c->isWindow() && !c->isHidden() && kpHasFocusable(c); });
}

// The direct children of `parent` in screen order: rows from the top, each row
// from the left. A widget belongs to the row of the first widget of that row
// when it starts above that widget's middle.
std::vector<QWidget*> kpScreenOrder(QWidget* parent) {
    std::vector<QWidget*> kids;
    QWidget* scrolled = nullptr;
    if (auto* s = qobject_cast<QScrollArea*>(parent)) scrolled = s->widget();
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c->isWindow() || c->isHidden() || !kpHasFocusable(c)) continue;
        if (scrolled && c != scrolled && !c->isAncestorOf(scrolled)) continue; // the scroll bars
        kids.push_back(c);
    }
    std::stable_sort(kids.begin(), kids.end(),
                     [](QWidget* a, QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    std::vector<QWidget*> out;
    size_t i = 0;
    while (i < kids.size()) {
        const int middle = kids[i]->geometry().center().y();
        size_t j = i + 1;
        while (j < kids.size() && kids[j]->geometry().top() <= middle) ++j;
        std::stable_sort(kids.begin() + long(i), kids.begin() + long(j),
                         [](QWidget* a, QWidget* b) { return a->geometry().left() < b->geometry().left(); });
        out.insert(out.end(), kids.begin() + long(i), kids.begin() + long(j));
        i = j;
    }
    return out;
}

void kpCollect(QWidget* parent, std::vector<QWidget*>& out) {
    for (QWidget* c : kpScreenOrder(parent)) {
        if (kpIsContainer(c)) {
            if (c->focusPolicy() != Qt::NoFocus && !c->focusProxy()) out.push_back(c); // a checkable group box
            kpCollect(c, out);
        } else {
            out.push_back(c);
        }
    }
}

class KeyboardPath : public QObject {
public:
    explicit KeyboardPath(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QStringLiteral("KeyboardPath"));
        window->installEventFilter(this);
        watchFields();
    }

    void watchFields() {
        for (QWidget* w : m_window->findChildren<QWidget*>()) {
            if (w->window() != m_window || w->property("nardexKeyboardPath").toBool()) continue;
            if (!kpIsField(w) && !kpCanBeReadOnly(w)) continue;
            w->setProperty("nardexKeyboardPath", true);
            w->installEventFilter(this);
            if (kpCanBeReadOnly(w)) kpApplyReadOnly(w);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) {
            auto* w = static_cast<QWidget*>(watched);
            if (event->type() == QEvent::ReadOnlyChange) {
                kpApplyReadOnly(w);
            } else if (kpIsEnter(event)) {
                // Seen before the field: the field's own handler runs next.
                m_enterOn = kpOuterField(w);
                kpStayOnEnter = false;
            }
            return false;
        }
        if (event->type() == QEvent::Show) {
            watchFields();
            SortTabOrderByScreen(m_window);
            return false;
        }
        // Fields shown, hidden or moved later (an entry state, a panel): the
        // chain is put in order again once the layout has placed them.
        if (event->type() == QEvent::LayoutRequest && m_window->isVisible() && !m_sortPending) {
            m_sortPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_sortPending = false;
                    watchFields();
                    SortTabOrderByScreen(m_window);
                },
                Qt::QueuedConnection);
        }
        if (kpIsEnter(event)) return enterReachedWindow(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    // The Enter the focused widget left alone, on its way to the window.
    bool enterReachedWindow(QKeyEvent* key) {
        // The window's own focus widget: the window need not be the active one.
        QWidget* focus = m_window->focusWidget();
        const QPointer<QWidget> from = m_enterOn;
        m_enterOn = nullptr;
        if (!focus || focus->window() != m_window || kpInGrid(focus, m_window)) return false;
        if (kpStayOnEnter) {
            kpStayOnEnter = false;
            return true;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(focus); b && !kpIsField(focus)) {
            if (b->isEnabled()) b->click();
            return true;
        }
        QWidget* field = kpOuterField(focus);
        if (!kpIsField(field)) return false;
        // The field's handler moved the focus itself: that is where the user goes.
        if (from && from != field) return true;
        // On to the next field: a "..." button beside a list is on the Tab
        // way but not on Enter's, which would open its table.
        QWidget* at = focus;
        for (size_t step = 0, most = TabChain(m_window).size(); step <= most; ++step) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(at, &tab);
            QWidget* now = m_window->focusWidget();
            if (!now || now == at || !kpIsLookupButton(now)) break;
            at = now;
        }
        key->accept();
        return true;
    }

    QWidget* m_window;
    QPointer<QWidget> m_enterOn;
    bool m_sortPending = false;
};

} // namespace

void InstallKeyboardPath(QWidget* window) {
    if (!window || window->findChild<KeyboardPath*>(QStringLiteral("KeyboardPath"), Qt::FindDirectChildrenOnly)) return;
    new KeyboardPath(window);
    if (window->isVisible()) SortTabOrderByScreen(window);
}

void StayOnThisEnter() { kpStayOnEnter = true; }

void SortTabOrderByScreen(QWidget* window) {
    std::vector<QWidget*> order;
    kpCollect(window, order);
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

std::vector<QWidget*> TabChain(QWidget* window) {
    std::vector<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
        if (std::find(chain.begin(), chain.end(), w) != chain.end()) break;
        chain.push_back(w);
    }
    return chain;
}

namespace {

// Swallows Alt+key in a search box: the key is a shortcut the window does not
// have, never a letter to look for.
class AltLettersOut : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && IsAltShortcutKey(static_cast<QKeyEvent*>(event))) return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool IsAltShortcutKey(const QKeyEvent* k) {
    const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return (mods & (Qt::AltModifier | Qt::MetaModifier)) && !(mods & Qt::ControlModifier) && !k->text().isEmpty();
}

void KeepAltLettersOut(QLineEdit* edit) {
    if (!edit || edit->property("nardexAltLettersOut").toBool()) return;
    edit->setProperty("nardexAltLettersOut", true);
    edit->installEventFilter(new AltLettersOut(edit));
}
