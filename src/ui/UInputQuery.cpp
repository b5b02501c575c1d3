/*
 * Builds a small modal dialog around one text field, and InputQuery runs it: it sets up the
 * optional length limit, waits for the answer and copies the text back only when the dialog was
 * accepted.
 */
#include "ui/UInputQuery.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Modal.h"
#include "ui/UFormHelpers.h"

TfrmInputQuery::TfrmInputQuery(const QString& caption, const QString& prompt, const QString& proposed, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmInputQuery"));
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    lPrompt = new QLabel(prompt, this);
    lPrompt->setObjectName(QStringLiteral("lPrompt"));
    edValue = new QLineEdit(proposed, this);
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->selectAll();
    lPrompt->setBuddy(edValue);
    lay->addWidget(lPrompt);
    lay->addWidget(edValue);
    lLimit = new QLabel(this);
    lLimit->setObjectName(QStringLiteral("lLimit"));
    lLimit->hide();
    lay->addWidget(lLimit);
    // Creates both buttons, so it has to come before the connections that use them.
    lay->addLayout(OkCancelRow(this, btnOk, btnCancel));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(320);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent, int maxLength) {
    TfrmInputQuery dlg(caption, prompt, value, parent);
    if (maxLength > 0) {
        dlg.edValue->setMaxLength(maxLength);
        // With a limit of 20, a proposed text of 30 characters shows its first 20. Setting the
        // text drops the selection, so it is selected again for typing to replace it.
        dlg.edValue->setText(value.left(maxLength));
        dlg.edValue->selectAll();
        dlg.lLimit->setText(QStringLiteral("%1 caractères au plus.").arg(maxLength));
        dlg.lLimit->show();
    }
    if (ShowModal(&dlg) != QDialog::Accepted) return false;
    value = dlg.edValue->text();
    return true;
}
