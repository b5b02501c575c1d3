#include "ui/TextLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>

namespace {

QString g_lastWord;
QPointer<const QLineEdit> g_lastField;

// Fields whose length Qt's default leaves unbounded, and masked fields (dates,
// codes with a mask), whose mask already shows their room.
bool bounded(const QLineEdit* ed) { return ed->maxLength() < 32767 && ed->inputMask().isEmpty() && !ed->isReadOnly(); }

void tell(QLineEdit* ed) {
    g_lastWord = TextLimitWord(ed->maxLength());
    g_lastField = ed;
    QToolTip::showText(ed->mapToGlobal(QPoint(0, ed->height())), g_lastWord, ed);
}

// The room a field has for what is typed or pasted: its limit less what it
// keeps (a selection is replaced).
int roomIn(const QLineEdit* ed) { return ed->maxLength() - int(ed->text().size()) + int(ed->selectedText().size()); }

class TextLimitWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* ed = qobject_cast<QLineEdit*>(o);
        if (!ed || !bounded(ed)) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Paste)) {
            const QString pasted = QApplication::clipboard()->text();
            if (int(pasted.size()) > roomIn(ed)) tell(ed);
            return false;
        }
        const QString t = k->text();
        const bool typed = !t.isEmpty() && t.at(0).isPrint() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed && roomIn(ed) < int(t.size())) tell(ed);
        return false;
    }
};

} // namespace

QString TextLimitWord(int maxLength) {
    return QStringLiteral("Ce champ contient au plus %1 caractères.").arg(maxLength);
}

void InstallTextLimitWord() {
    static TextLimitWatch* watch = nullptr;
    if (watch || !qApp) return;
    watch = new TextLimitWatch(qApp);
    qApp->installEventFilter(watch);
}

QString LastTextLimitWord() { return g_lastWord; }
const QLineEdit* LastTextLimitField() { return g_lastField.data(); }
