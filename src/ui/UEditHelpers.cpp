#include "ui/UEditHelpers.h"
#include <QLineEdit>
#include <algorithm>

void UpperAsTyped(QLineEdit* ed, bool trim) {
    QObject::connect(ed, &QLineEdit::textEdited, ed, [ed, trim](const QString& t) {
        QString u = t.toUpper();
        if (trim) u = u.trimmed();
        if (u == t) return;
        const int pos = std::min<int>(ed->cursorPosition(), int(u.size()));
        ed->setText(u);
        ed->setCursorPosition(pos);
    });
}

QLineEdit* UpperEdit(QWidget* parent, const char* name, int maxLength, bool trim) {
    auto* ed = new QLineEdit(parent);
    ed->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) ed->setMaxLength(maxLength);
    UpperAsTyped(ed, trim);
    return ed;
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name, int maxLength, bool trim) {
    QLineEdit* ed = UpperEdit(parent, name, maxLength, trim);
    ed->setEchoMode(QLineEdit::Password);
    ed->setStyleSheet(QStringLiteral("lineedit-password-character: 176;")); // "°"
    return ed;
}
