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
    lay->addLayout(OkCancelRow(this, btnOk, btnCancel));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(320);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent) {
    TfrmInputQuery dlg(caption, prompt, value, parent);
    if (ShowModal(&dlg) != QDialog::Accepted) return false;
    value = dlg.edValue->text();
    return true;
}
