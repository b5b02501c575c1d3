/*
 * Adds a discount and payment details to a document editor and carries them between the screen,
 * the totals and the document's header row. The fields live in a PaymentFields object made by
 * buildDiscountHeader, which must run before a document is loaded, cleared or proposed. A change
 * by the user recalculates the totals; while the code itself fills the fields, m_loading holds
 * those reactions back.
 */
#include "salesdocs/DiscountedDocEditor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/global.h"
#include "ui/PaymentFields.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

DiscountedDocEditor::DiscountedDocEditor(const DocKindConfig& config, QWidget* parent)
    : DocumentEditor(config, parent) {}

// Returns the grid so that the caller can go on placing fields in the same panel.
QGridLayout* DiscountedDocEditor::buildDiscountHeader() {
    QWidget* panel = pnlExtra;
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    Payment = new PaymentFields(panel, g);
    edRemise = Payment->addDiscount(0, 0);
    cmbMP =
        Payment->addMode(1, 0, {PaymentModeNames[0], PaymentModeNames[1], PaymentModeNames[2], PaymentModeNames[3]});
    edChq = Payment->addReference(1, 2);
    edBnq = Payment->addBank(1, 4);

    connect(Payment, &PaymentFields::modeChanged, this, [this] {
        if (!m_loading) RunAction([this] { cmbMPChange(); });
    });
    connect(Payment, &PaymentFields::discountChanged, this, [this] {
        if (!m_loading) RunAction([this] { ComputeTotals(); });
    });
    return g;
}

// Gives -1 as long as the payment fields have not been built.
int DiscountedDocEditor::currentMode() const { return Payment ? Payment->mode() : -1; }

void DiscountedDocEditor::cmbMPChange() {
    ComputeTotals();
    Payment->enableReferences(PaymentFields::UsesReferences(currentMode()));
}

void DiscountedDocEditor::clearUnusedReferences() { Payment->clearUnusedReferences(); }

void DiscountedDocEditor::showDiscountKind() {
    if (Payment) Payment->showDiscountKind(discountAsAmount());
}

// These six columns are the ones extraHeaderValues writes; a column added here needs its value
// there.
QStringList DiscountedDocEditor::extraHeaderColumns() const {
    return {QStringLiteral("MP"),     QStringLiteral("BNQ"),      QStringLiteral("CHQ"),
            QStringLiteral("REMISE"), QStringLiteral("MTREMISE"), QStringLiteral("MTTMB")};
}

void DiscountedDocEditor::loadExtraHeader(const QVariantMap& row) {
    // Filling the fields would otherwise recalculate totals from a half-loaded header. As the mode
    // change is ignored meanwhile, the reference fields are set by hand afterwards.
    m_loading = true;
    Payment->load(row);
    m_loading = false;
    Payment->enableReferences(PaymentFields::UsesReferences(currentMode()));
}

void DiscountedDocEditor::clearExtraHeader() {
    m_loading = true;
    Payment->clear();
    m_loading = false;
    Payment->enableReferences(false);
}

void DiscountedDocEditor::newDocumentProposals() {
    m_loading = true;
    cmbMP->setCurrentIndex(2); // "Terme"
    edRemise->setText(QStringLiteral("0.00"));
    m_loading = false;
    Payment->enableReferences(false);
}

Money DiscountedDocEditor::totalsDiscount() const { return Payment->discount(); }

bool DiscountedDocEditor::checkExtraHeader() {
    // Refuses nothing; it only clears the references that the payment mode does not use.
    clearUnusedReferences();
    return true;
}

void DiscountedDocEditor::extraHeaderValues(QVariantMap& v, bool /*creating*/) {
    v[QStringLiteral("REMISE")] = QVariant::fromValue(Payment->discount());
    v[QStringLiteral("MP")] = currentMode();
    v[QStringLiteral("BNQ")] = edBnq->text().trimmed();
    v[QStringLiteral("CHQ")] = edChq->text().trimmed();
    // The two amounts come from the last calculated Totals and not from the fields, so the totals
    // must be up to date when this runs.
    v[QStringLiteral("MTREMISE")] = QVariant::fromValue(Totals.discount);
    v[QStringLiteral("MTTMB")] = QVariant::fromValue(Totals.stampDuty);
}
