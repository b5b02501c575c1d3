#pragma once
// Header pieces shared by the invoice editors of both sides (sales and
// purchase): the driver list with its picker, and the payment fields (mode,
// bank, reference, discount, amount paid) with their live rules.
#include <QVariant>
#include <QVariantMap>
#include <functional>

#include "documents/PaymentRow.h"

class DocumentEditor;
class PaymentFields;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;
struct DocTotalsValue;

struct DriverControls {
    QComboBox* cmbChauf = nullptr;
    QPushButton* btnChauf = nullptr;
};

// The driver controls on row `row` of the header grid from `column`: the
// caption "Chauf.: ", the list, and its picker button.
DriverControls AddDriverControls(QWidget* panel, QGridLayout* g, int row, int column);

// The driver list: a blank entry (data -1), then the drivers of FCHAUF by name.
void FillDriverList(QComboBox* cmbChauf);

// The entry of driver `id`; the blank entry when no driver matches.
void SelectDriver(QComboBox* cmbChauf, const QVariant& id);

// The driver table edited, then the list read again by `refill`, keeping the
// driver chosen before.
void EditDrivers(QWidget* parent, QComboBox* cmbChauf, const std::function<void()>& refill);

// The live rules of the payment fields: a change of mode runs `applyMode` and
// computes the totals again, a change of discount computes them again (neither
// while `loading`); the credit-note box frees the amount paid when unchecked.
void ConnectPaymentFields(DocumentEditor* editor, PaymentFields& payment, QCheckBox* chkAvoir, const bool& loading,
                          const std::function<void()>& applyMode);

// The payment fields of the header put into the payment row's input.
void PutPaymentFields(PaymentInput& p, const PaymentFields& payment);

// The header values of the payment fields and the driver; `defaultMode` when
// no mode is chosen.
void PutPaymentHeaderValues(QVariantMap& v, const PaymentFields& payment, const QComboBox* cmbChauf, int defaultMode);

// The header's computed amounts; a new header is saved with zero amounts (its
// lines bring them).
void PutHeaderAmounts(QVariantMap& v, const DocTotalsValue& totals, bool creating);
