/*
 * Builds line edits that turn typed text into capitals; the password variant is the same edit with
 * masking added.
 */
#include "core/UEditHelpers.h"
#include <QLineEdit>
#include <algorithm>

void UpperAsTyped(QLineEdit* ed) {
    // textEdited fires for typing but not for setText, so the rewrite below does not come back
    // here.
    QObject::connect(ed, &QLineEdit::textEdited, ed, [ed](const QString& t) {
        const QString u = t.toUpper();
        if (u == t) return;
        // setText moves the cursor to the end, so its place is saved first.
        const int pos = std::min<int>(ed->cursorPosition(), int(u.size()));
        ed->setText(u);
        ed->setCursorPosition(pos);
    });
}

QLineEdit* UpperEdit(QWidget* parent, const char* name, int maxLength) {
    auto* ed = new QLineEdit(parent);
    ed->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) ed->setMaxLength(maxLength);
    UpperAsTyped(ed);
    return ed;
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name, int maxLength) {
    QLineEdit* ed = UpperEdit(parent, name, maxLength);
    ed->setEchoMode(QLineEdit::Password);
    ed->setStyleSheet(QStringLiteral("lineedit-password-character: 176;"));   // "°"
    return ed;
}
