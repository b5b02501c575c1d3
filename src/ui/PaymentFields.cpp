/*
 * Creates the payment widgets of a document header on request and carries their values to and from
 * the editor. An editor may add only some of them, so a pointer stays null until its add method
 * runs, and the methods that read, fill or clear the fields test for that. The flag m_quiet is
 * raised while load(), clear() or checkTyped() writes the fields, which keeps modeChanged and
 * discountChanged from being sent for those writes. Before a save, checkTyped() validates the
 * typed numbers and then rewrites them in their final form.
 */
#include "ui/PaymentFields.h"
#include "ui/FieldWidth.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "platform/Format.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace {

const QColor kClosedColor(0xC0, 0xC0, 0xC0);

QLineEdit* pieceEdit(QWidget* panel, const char* name) {
    auto* e = new QLineEdit(panel);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(20);
    return e;
}

// A missing or null column counts as zero. A variant that holds a Money is taken as it is, and
// another type goes through its text.
Money moneyOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Money(0);
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}

} // namespace

// Only the background role of the widget's palette changes. Opening takes the colour from the
// application's palette, because the widget's own may still hold the grey of an earlier closing.
void PaintEnabled(QWidget* w, bool on) {
    w->setEnabled(on);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base) : kClosedColor);
    w->setPalette(p);
}

PaymentFields::PaymentFields(QWidget* panel, QGridLayout* grid) : QObject(panel), m_panel(panel), m_grid(grid) {}

QLabel* PaymentFields::caption(const QString& text, int row, int column) {
    auto* l = new QLabel(text, m_panel);
    m_grid->addWidget(l, row, column);
    return l;
}

// The position of an entry in `modes` is the mode's number: load() selects by MP and
// UsesReferences() tests the same index, so the order of the list matters.
QComboBox* PaymentFields::addMode(int row, int column, const QStringList& modes) {
    caption(QStringLiteral("M.P : "), row, column);
    cmbMP = new QComboBox(m_panel);
    cmbMP->setObjectName(QStringLiteral("cmbMP"));
    cmbMP->addItems(modes);
    m_grid->addWidget(cmbMP, row, column + 1);
    // Connected after addItems(), which makes the first entry current, so filling the list sends
    // no modeChanged.
    connect(cmbMP, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet) Q_EMIT modeChanged();
    });
    return cmbMP;
}

QLineEdit* PaymentFields::addBank(int row, int column, int columnSpan) {
    caption(QStringLiteral("Banque : "), row, column);
    edBnq = pieceEdit(m_panel, "edBnq");
    m_grid->addWidget(edBnq, row, column + 1, 1, columnSpan);
    return edBnq;
}

QLineEdit* PaymentFields::addReference(int row, int column, int columnSpan) {
    caption(QStringLiteral("N° Pce : "), row, column);
    edChq = pieceEdit(m_panel, "edChq");
    m_grid->addWidget(edChq, row, column + 1, 1, columnSpan);
    return edChq;
}

QString PaymentFields::DiscountCaption(bool asAmount) {
    return asAmount ? QStringLiteral("Remise : ") : QStringLiteral("Remise  % : ");
}

// Does nothing for an editor that has no discount field.
void PaymentFields::showDiscountKind(bool asAmount) {
    if (lblRemise) lblRemise->setText(DiscountCaption(asAmount));
}

QLineEdit* PaymentFields::addDiscount(int row, int column) {
    lblRemise = caption(DiscountCaption(false), row, column);
    lblRemise->setObjectName(QStringLiteral("lblRemise"));
    edRemise = NumericEdit(m_panel, "edRemise", 2);
    WidenForText(edRemise, QStringLiteral("100.00"));
    m_grid->addWidget(edRemise, row, column + 1);
    connect(edRemise, &QLineEdit::textChanged, this, [this] {
        if (!m_quiet) Q_EMIT discountChanged();
    });
    return edRemise;
}

QLineEdit* PaymentFields::addPaidOnAccount(int row, int column) {
    lblMt_Verse = caption(QStringLiteral("Versement : "), row, column);
    lblMt_Verse->setObjectName(QStringLiteral("lblMt_Verse"));
    edMt_Verse = NumericEdit(m_panel, "edMt_Verse", 2);
    WidenForText(edMt_Verse, AmountSample());
    m_grid->addWidget(edMt_Verse, row, column + 1);
    return edMt_Verse;
}

QString PaymentFields::DiscountAboveLinesMessage(Money discountLimit) {
    return QStringLiteral("La remise ne peut dépasser le total des lignes (%1) !")
        .arg(FormatCurrency(discountLimit).trimmed());
}

// A greyed or absent field is skipped. The discount is judged first, and the texts are rewritten
// only once both fields have passed, so a refusal leaves them as typed.
bool PaymentFields::checkTyped(bool discountAsAmount, Money totalToPay, std::optional<Money> discountLimit) {
    if (edRemise && edRemise->isEnabled()) {
        const auto d = CheckedNumber(edRemise);
        if (!d) return false;
        QString refusal;
        // Both ends are accepted for a percentage: 0 and 100 pass, 100.01 is refused. An amount
        // has no upper bound when discountLimit is empty.
        if (*d < Money(0) || (!discountAsAmount && *d > Money(100)))
            refusal = QStringLiteral("La remise doit être comprise entre 0 et 100 % !");
        else if (discountAsAmount && discountLimit && *d > *discountLimit)
            refusal = DiscountAboveLinesMessage(*discountLimit);
        if (!refusal.isEmpty()) {
            ErrorBox(refusal);
            edRemise->setFocus();
            edRemise->selectAll();
            return false;
        }
    }
    if (edMt_Verse && edMt_Verse->isEnabled()) {
        const auto paid = CheckedNumber(edMt_Verse);
        if (!paid) return false;
        // Paying 1200 on a total of 1000 asks the question. The second test keeps it away when
        // nothing is paid on a negative total: 0 is above -50, but it is not above 0. An answer
        // other than Yes stops the save.
        if (*paid > totalToPay && *paid > Money(0) &&
            MsgBox(QStringLiteral("Le versement (%1) dépasse le total à payer (%2) !\rEnregistrer tout de même ?")
                       .arg(FormatCurrency(*paid).trimmed(), FormatCurrency(totalToPay).trimmed()),
                   mtConfirmation, mbYesNo) != mrYes) {
            edMt_Verse->setFocus();
            edMt_Verse->selectAll();
            return false;
        }
    }
    // Accepted: shown from now on as the document shows it when it is opened again.
    m_quiet = true;
    // A typed "5" becomes "5.00". Without m_quiet this change of text would send discountChanged
    // in the middle of the save.
    for (QLineEdit* e : {edRemise, edMt_Verse})
        if (e && e->isEnabled()) e->setText(NumericAmount(e).toString(2));
    m_quiet = false;
    return true;
}

// These three readers stand in for fields the editor did not add: no mode gives -1, and no
// discount or payment gives zero.
int PaymentFields::mode() const { return cmbMP ? cmbMP->currentIndex() : -1; }
Money PaymentFields::discount() const { return edRemise ? NumericAmount(edRemise) : Money(0); }
Money PaymentFields::paidOnAccount() const { return edMt_Verse ? NumericAmount(edMt_Verse) : Money(0); }

bool PaymentFields::UsesReferences(int mode) { return mode == 1 || mode == 3 || mode == 4; }

void PaymentFields::enableReferences(bool on) {
    for (QLineEdit* e : {edBnq, edChq})
        if (e) PaintEnabled(e, on);
}

// With no mode chosen, or no mode field, mode() is -1, which uses no references, so both fields
// are emptied.
void PaymentFields::clearUnusedReferences() {
    if (UsesReferences(mode())) return;
    for (QLineEdit* e : {edBnq, edChq})
        if (e) e->clear();
}

// As modeChanged is not sent here, the bank and piece number keep their greying until the caller
// sets it with enableReferences().
void PaymentFields::load(const QVariantMap& row) {
    m_quiet = true;
    if (cmbMP) {
        // A missing or null MP converts to 0 and so selects the first mode.
        const int mp = row.value(QStringLiteral("MP")).toInt();
        // With five modes in the list, MP 4 selects the last one, while 5 or -1 selects none.
        cmbMP->setCurrentIndex(mp >= 0 && mp < cmbMP->count() ? mp : -1);
    }
    if (edBnq) edBnq->setText(row.value(QStringLiteral("BNQ")).toString().trimmed());
    if (edChq) edChq->setText(row.value(QStringLiteral("CHQ")).toString().trimmed());
    if (edRemise) edRemise->setText(moneyOf(row.value(QStringLiteral("REMISE"))).toString(2));
    if (edMt_Verse) edMt_Verse->setText(moneyOf(row.value(QStringLiteral("MT_VERSE"))).toString(2));
    m_quiet = false;
}

void PaymentFields::clear() {
    m_quiet = true;
    if (cmbMP) cmbMP->setCurrentIndex(-1);
    for (QLineEdit* e : {edBnq, edChq})
        if (e) e->clear();
    if (edRemise) edRemise->setText(QStringLiteral("0.00"));
    if (edMt_Verse) edMt_Verse->setText(QStringLiteral("0.00"));
    m_quiet = false;
}
