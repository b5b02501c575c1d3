/*
 * Asks for the party, period, amounts and type by which loan movements are filtered. The caller
 * sets the side and the starting values after construction; the first show copies them into the
 * controls, and Apply checks the controls and writes them back before accepting. A cancelled or
 * refused dialog leaves Values as the caller gave them. A negative party or type index means no
 * restriction, and so does an amount of 0.
 */
#include "finance/UFilterPret.h"

#include <QComboBox>
#include "ui/DateField.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "finance/PaymentViews.h"
#include "finance/PartyPicker.h"
#include "finance/UPret.h"
#include "platform/Format.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

namespace {
// Opening the type list clears its choice: closed without one, every type.
class TypeCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        setCurrentIndex(-1);
        QComboBox::showPopup();
    }
};
} // namespace

TfrmFilterPret::TfrmFilterPret(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFilterPret"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* tiersRow = new QHBoxLayout;
    btnGetClient = FormButton(this, "btnGetClient", QStringLiteral("..."));
    edCdTiers = new QLineEdit(this);
    edCdTiers->setObjectName(QStringLiteral("edCdTiers"));
    edCdTiers->setMaximumWidth(70);
    lTiers = new QLabel(this);
    lTiers->setObjectName(QStringLiteral("lTiers"));
    tiersRow->addWidget(btnGetClient);
    tiersRow->addWidget(edCdTiers);
    tiersRow->addWidget(lTiers, 1);
    form->addRow(QStringLiteral("Client : "), tiersRow);
    edDateD = PeriodEdit(this, "edDateD", QDate::currentDate());
    edDateF = PeriodEdit(this, "edDateF", QDate::currentDate());
    form->addRow(QStringLiteral("Du : "), edDateD);
    form->addRow(QStringLiteral("Au : "), edDateF);
    edMtMin = NumericEdit(this, "edMtMin", 2);
    edMtMax = NumericEdit(this, "edMtMax", 2);
    form->addRow(QStringLiteral("Mt Min : "), edMtMin);
    form->addRow(QStringLiteral("Mt Max : "), edMtMax);
    cmbType = new TypeCombo(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    form->addRow(QStringLiteral("Action : "), cmbType);
    lay->addLayout(form);
    lay->addLayout(OkCancelRow(this, btnApply, btnCancel, EnterKey::Ok, "btnApply", QStringLiteral("Appliquer")));
    connect(btnApply, &QPushButton::clicked, this, [this] { RunAction([this] { Apply(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A list left without a choice, or no code typed: every party.
    m_picker = new PartyPicker(PartyKind::Tiers, this, edCdTiers, lTiers, btnGetClient);
    m_picker->noneMeansEvery = true;
    // While the highest amount is 0, the lowest one typed is copied into it
    // until the focus leaves the lowest amount.
    connect(edMtMin, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_mirrorMax) edMtMax->setText(t);
    });
    connect(edMtMin, &QLineEdit::editingFinished, this, [this] { m_mirrorMax = false; });
}

TfrmFilterPret::~TfrmFilterPret() = default;

// The filling waits for the show because Emprunt and Values are set between construction and
// display. m_prepared keeps a second show from overwriting what was typed.
void TfrmFilterPret::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) Prepare();
}

void TfrmFilterPret::Prepare() {
    m_prepared = true;
    m_mirrorMax = NumericAmount(edMtMax).isZero();
    setWindowTitle(Emprunt ? QStringLiteral("Filtrer les Emprunts") : QStringLiteral("Filtrer les Prêts"));
    // The types must be in the list before the index is set below: an empty combo box would stay
    // at -1.
    FillLoanTypes(cmbType, Emprunt);
    edCdTiers->setText(QString::number(Values.idTiers));
    lTiers->setText(Values.tiersName);
    cmbType->setCurrentIndex(Values.typeIndex);
    edDateD->setDate(Values.dateD);
    edDateF->setDate(Values.dateF);
    edMtMin->setText(Values.mtMin.toString(2));
    edMtMax->setText(Values.mtMax.toString(2));
    // setText raises no textEdited, so filling the amounts above copies nothing; only typing does.
    // With mtMax at 0, typing 150 as the lowest amount puts 150 in the highest too; with mtMax at
    // 500, the 500 stays.
    m_mirrorMax = Values.mtMax.isZero();
}

void TfrmFilterPret::PickTiers() { m_picker->Pick(); }

bool TfrmFilterPret::Apply() {
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return false;
    // Equal dates pass: they make a period of one day.
    if (period->from > period->to) {
        InfoBox(QStringLiteral("La Date de fin période est inférieure à la date de début !"));
        edDateF->setFocus();
        return false;
    }
    const auto mtMin = CheckedNumber(edMtMin);
    if (!mtMin) return false;
    const auto mtMax = CheckedNumber(edMtMax);
    if (!mtMax) return false;
    Values.dateD = period->from;
    Values.dateF = period->to;
    const QString code = edCdTiers->text().trimmed();
    // A code that is not a number gives -1; the list adds its party condition only from 0 up.
    Values.idTiers = IsNumber(code) ? code.toLongLong() : -1;
    Values.tiersName = lTiers->text();
    // The index itself is the filter's value: the list compares it with TYPE_PRET, so the order in
    // which FillLoanTypes adds the names matters.
    Values.typeIndex = cmbType->currentIndex();
    Values.mtMin = *mtMin;
    Values.mtMax = *mtMax;
    accept();
    return true;
}
