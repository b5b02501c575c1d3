/*
 * Asks for a document number or a supplier's invoice number and keeps the two exclusive by
 * disabling one field while the other holds text. Changing a field's enabled state raises an event
 * that eventFilter catches to update its label and background, so code that enables a field need
 * not touch either. Nothing is validated or copied on OK: the caller reads the line edits.
 */
#include "documents/UFindFact.h"
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "ui/UFormHelpers.h"

TfrmFindFact::TfrmFindFact(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFindFact"));
    setWindowTitle(QStringLiteral("Chercher ..."));
    auto* lay = new QGridLayout(this);
    lTypeFact = new QLabel(this);
    lTypeFact->setObjectName(QStringLiteral("lTypeFact"));
    QFont tf = lTypeFact->font();
    tf.setBold(true);
    lTypeFact->setFont(tf);
    lay->addWidget(lTypeFact, 0, 0, 1, 2);

    lNoFact = new QLabel(QStringLiteral("Taper le N°"), this);
    lNoFact->setObjectName(QStringLiteral("lNoFact"));
    edNoFact = new QLineEdit(this);
    edNoFact->setObjectName(QStringLiteral("edNoFact"));
    edNoFact->setMaxLength(7);
    lNoFact->setBuddy(edNoFact);
    lay->addWidget(lNoFact, 1, 0);
    lay->addWidget(edNoFact, 1, 1);

    lNoFactFour = new QLabel(QStringLiteral("No Facture fournisseur"), this);
    lNoFactFour->setObjectName(QStringLiteral("lNoFactFour"));
    edNoFactFour = new QLineEdit(this);
    edNoFactFour->setObjectName(QStringLiteral("edNoFactFour"));
    lNoFactFour->setBuddy(edNoFactFour);
    lay->addWidget(lNoFactFour, 2, 0);
    lay->addWidget(edNoFactFour, 2, 1);
    // The event filter is not installed yet, so the label has to be disabled by hand here, and the
    // loop below paints the first background.
    edNoFactFour->setEnabled(false);
    lNoFactFour->setEnabled(false);

    lay->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::Focused), 3, 0, 1, 2);

    // Typing in one field disables the other while it holds any text.
    connect(edNoFact, &QLineEdit::textChanged, this,
            [this](const QString& t) { edNoFactFour->setEnabled(t.trimmed().isEmpty()); });
    // textChanged also fires for setText, so a number filled in by code locks the other field too.
    // Spaces alone count as empty.
    connect(edNoFactFour, &QLineEdit::textChanged, this,
            [this](const QString& t) { edNoFact->setEnabled(t.trimmed().isEmpty()); });
    for (QLineEdit* ed : {edNoFact, edNoFactFour}) {
        ed->installEventFilter(this);
        paintState(ed);
    }
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

// The same colour goes into all three palette groups, so the background depends only on the
// enabled state and not on whether the window is active.
void TfrmFindFact::paintState(QLineEdit* ed) {
    QPalette pal = ed->palette();
    const QColor c = ed->isEnabled() ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0);
    pal.setColor(QPalette::Active, QPalette::Base, c);
    pal.setColor(QPalette::Inactive, QPalette::Base, c);
    pal.setColor(QPalette::Disabled, QPalette::Base, c);
    ed->setPalette(pal);
}

bool TfrmFindFact::eventFilter(QObject* o, QEvent* e) {
    // Qt sends EnabledChange after the state has changed, so isEnabled already gives the new
    // value. Setting the palette in paintState raises a different event, so this does not loop.
    if (e->type() == QEvent::EnabledChange) {
        // Each label follows its field.
        if (o == edNoFact) lNoFact->setEnabled(edNoFact->isEnabled());
        if (o == edNoFactFour) lNoFactFour->setEnabled(edNoFactFour->isEnabled());
        if (auto* ed = qobject_cast<QLineEdit*>(o)) paintState(ed);
    }
    return QDialog::eventFilter(o, e);
}
