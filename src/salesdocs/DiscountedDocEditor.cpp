#include "salesdocs/DiscountedDocEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/global.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace {
const QColor kDisabledColor(0xC0, 0xC0, 0xC0);

void paintEnabled(QWidget* w, bool on) {
    w->setEnabled(on);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base) : kDisabledColor);
    w->setPalette(p);
}

bool usesReferences(int mode) { return mode == 1 || mode == 3; }
} // namespace

DiscountedDocEditor::DiscountedDocEditor(const DocKindConfig& config, QWidget* parent)
    : DocumentEditor(config, parent) {}

QGridLayout* DiscountedDocEditor::buildDiscountHeader() {
    QWidget* panel = pnlExtra;
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    auto label = [panel](const QString& t) { return new QLabel(t, panel); };
    g->addWidget(label(QStringLiteral("Remise  % : ")), 0, 0);
    edRemise = NumericEdit(panel, "edRemise", 2);
    g->addWidget(edRemise, 0, 1);
    g->addWidget(label(QStringLiteral("M.P : ")), 1, 0);
    cmbMP = new QComboBox(panel);
    cmbMP->setObjectName(QStringLiteral("cmbMP"));
    for (int i = 0; i < 4; ++i) cmbMP->addItem(PaymentModeNames[i]);
    g->addWidget(cmbMP, 1, 1);
    g->addWidget(label(QStringLiteral("N° Pce : ")), 1, 2);
    edChq = new QLineEdit(panel);
    edChq->setObjectName(QStringLiteral("edChq"));
    edChq->setMaxLength(20);
    g->addWidget(edChq, 1, 3);
    g->addWidget(label(QStringLiteral("Banque : ")), 1, 4);
    edBnq = new QLineEdit(panel);
    edBnq->setObjectName(QStringLiteral("edBnq"));
    edBnq->setMaxLength(20);
    g->addWidget(edBnq, 1, 5);

    connect(cmbMP, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) RunAction([this] { cmbMPChange(); });
    });
    connect(edRemise, &QLineEdit::textChanged, this, [this] {
        if (!m_loading) RunAction([this] { ComputeTotals(); });
    });
    for (QLineEdit* e : {edChq, edBnq, edRemise})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    return g;
}

int DiscountedDocEditor::currentMode() const { return cmbMP ? cmbMP->currentIndex() : -1; }

void DiscountedDocEditor::cmbMPChange() {
    ComputeTotals();
    const bool on = usesReferences(currentMode());
    paintEnabled(edBnq, on);
    paintEnabled(edChq, on);
}

void DiscountedDocEditor::clearUnusedReferences() {
    if (usesReferences(currentMode())) return;
    edBnq->clear();
    edChq->clear();
}

QStringList DiscountedDocEditor::extraHeaderColumns() const {
    return {QStringLiteral("MP"),     QStringLiteral("BNQ"),      QStringLiteral("CHQ"),
            QStringLiteral("REMISE"), QStringLiteral("MTREMISE"), QStringLiteral("MTTMB")};
}

void DiscountedDocEditor::loadExtraHeader(const QVariantMap& row) {
    m_loading = true;
    const int mp = row.value(QStringLiteral("MP")).toInt();
    cmbMP->setCurrentIndex(mp >= 0 && mp < cmbMP->count() ? mp : -1);
    edBnq->setText(row.value(QStringLiteral("BNQ")).toString().trimmed());
    edChq->setText(row.value(QStringLiteral("CHQ")).toString().trimmed());
    edRemise->setText(row.value(QStringLiteral("REMISE")).value<Money>().toString(2));
    m_loading = false;
    const bool on = usesReferences(currentMode());
    paintEnabled(edBnq, on);
    paintEnabled(edChq, on);
}

void DiscountedDocEditor::clearExtraHeader() {
    m_loading = true;
    cmbMP->setCurrentIndex(-1);
    edBnq->clear();
    edChq->clear();
    edRemise->setText(QStringLiteral("0.00"));
    m_loading = false;
    paintEnabled(edBnq, false);
    paintEnabled(edChq, false);
}

void DiscountedDocEditor::newDocumentProposals() {
    m_loading = true;
    cmbMP->setCurrentIndex(2); // "Terme"
    edRemise->setText(QStringLiteral("0.00"));
    m_loading = false;
    paintEnabled(edBnq, false);
    paintEnabled(edChq, false);
}

Money DiscountedDocEditor::totalsDiscount() const { return NumericAmount(edRemise); }

bool DiscountedDocEditor::checkExtraHeader() {
    clearUnusedReferences();
    return true;
}

void DiscountedDocEditor::extraHeaderValues(QVariantMap& v, bool /*creating*/) {
    v[QStringLiteral("REMISE")] = QVariant::fromValue(NumericAmount(edRemise));
    v[QStringLiteral("MP")] = currentMode();
    v[QStringLiteral("BNQ")] = edBnq->text().trimmed();
    v[QStringLiteral("CHQ")] = edChq->text().trimmed();
    v[QStringLiteral("MTREMISE")] = QVariant::fromValue(Totals.discount);
    v[QStringLiteral("MTTMB")] = QVariant::fromValue(Totals.stampDuty);
}
