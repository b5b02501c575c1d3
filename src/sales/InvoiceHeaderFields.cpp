/*
 * Builds, fills and reads the header controls the invoice editors share, as free functions that
 * keep no state and work on the widgets handed to them. Driver ids travel as the list's item data:
 * FillDriverList stores them, SelectDriver finds them again, and PutPaymentHeaderValues reads the
 * chosen one back. FillDriverList has to run before SelectDriver, which falls back on its blank
 * first entry. The Put functions copy the same payment widgets into two targets, the payment row's
 * input and the header's value map.
 */
#include "sales/InvoiceHeaderFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/UDM.h"
#include "fb/Query.h"
#include "masterdata/UListTable.h"
#include "documents/DocTotals.h"
#include "sales/DocumentEditor.h"
#include "ui/PaymentFields.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

DriverControls AddDriverControls(QWidget* panel, QGridLayout* g, int row, int column) {
    DriverControls c;
    g->addWidget(new QLabel(QStringLiteral("Chauf.: "), panel), row, column);
    c.cmbChauf = new QComboBox(panel);
    c.cmbChauf->setObjectName(QStringLiteral("cmbChauf"));
    g->addWidget(c.cmbChauf, row, column + 1);
    c.btnChauf = new QPushButton(QStringLiteral("..."), panel);
    c.btnChauf->setObjectName(QStringLiteral("btnChauf"));
    c.btnChauf->setToolTip(QStringLiteral("Sélectionner un chauffeur"));
    g->addWidget(c.btnChauf, row, column + 2);
    return c;
}

void FillDriverList(QComboBox* cmbChauf) {
    cmbChauf->clear();
    cmbChauf->addItem(QString(), -1);
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_CHAUF, NOM FROM FCHAUF ORDER BY NOM"));
    for (q.Open(); !q.Eof(); q.Next())
        cmbChauf->addItem(q.FieldByName(QStringLiteral("NOM")).AsString().trimmed(),
                          q.FieldByName(QStringLiteral("ID_CHAUF")).AsInteger());
}

// findData gives -1 for an id not in the list, such as a deleted driver; index 0 is then the blank
// entry.
void SelectDriver(QComboBox* cmbChauf, const QVariant& id) {
    const int i = cmbChauf->findData(id);
    cmbChauf->setCurrentIndex(i >= 0 ? i : 0);
}

void EditDrivers(QWidget* parent, QComboBox* cmbChauf, const std::function<void()>& refill) {
    ShowReferenceTable(QStringLiteral("FCHAUF"), parent);
    // Read before `refill`, which may clear the list and its selection with it.
    const QVariant current = cmbChauf->currentData();
    refill();
    SelectDriver(cmbChauf, current);
}

void ConnectPaymentFields(DocumentEditor* editor, PaymentFields& payment, QCheckBox* chkAvoir, const bool& loading,
                          const std::function<void()>& applyMode) {
    // The handlers keep the flag's address, so they see its value at each signal rather than at
    // connection time; the caller's flag must outlive these connections.
    const bool* busy = &loading;
    QObject::connect(&payment, &PaymentFields::modeChanged, editor, [editor, busy, applyMode] {
        if (*busy) return;
        applyMode();
        RunAction([editor] { editor->ComputeTotals(); });
    });
    QObject::connect(&payment, &PaymentFields::discountChanged, editor, [editor, busy] {
        if (!*busy) RunAction([editor] { editor->ComputeTotals(); });
    });
    // The box does not change the document's sign: it only frees the amount paid.
    QLineEdit* paid = payment.edMt_Verse;
    // `clicked` fires on user action only, so a setChecked from code leaves the field's enabled
    // state as it was.
    QObject::connect(chkAvoir, &QCheckBox::clicked, editor,
                     [chkAvoir, paid] { paid->setEnabled(!chkAvoir->isChecked()); });
}

void PutPaymentFields(PaymentInput& p, const PaymentFields& payment) {
    p.mode = payment.mode();
    p.bank = payment.edBnq->text();
    p.reference = payment.edChq->text();
    p.paidOnAccount = payment.paidOnAccount();
}

void PutPaymentHeaderValues(QVariantMap& v, const PaymentFields& payment, const QComboBox* cmbChauf, int defaultMode) {
    v[QStringLiteral("REMISE")] = QVariant::fromValue(payment.discount());
    // A list with no current entry gives -1, the same value as the blank entry.
    v[QStringLiteral("ID_CHAUF")] = cmbChauf->currentIndex() >= 0 ? cmbChauf->currentData().toLongLong() : -1;
    v[QStringLiteral("MP")] = payment.mode() >= 0 ? payment.mode() : defaultMode;
    v[QStringLiteral("BNQ")] = payment.edBnq->text();
    v[QStringLiteral("CHQ")] = payment.edChq->text();
    v[QStringLiteral("MT_VERSE")] = QVariant::fromValue(payment.paidOnAccount());
}

void PutHeaderAmounts(QVariantMap& v, const DocTotalsValue& totals, bool creating) {
    v[QStringLiteral("MTREMISE")] = QVariant::fromValue(totals.discount);
    v[QStringLiteral("MTTMB")] = QVariant::fromValue(totals.stampDuty);
    // Must come after the two amounts above, since it overwrites them: a discount of 50 is put as
    // 0 on creation and as 50 on a later save.
    if (creating) {
        for (const char* c : {"MTHT", "MTTVA", "MTREMISE", "MTTMB", "MT_TH"})
            v[QLatin1String(c)] = QVariant::fromValue(Money(0));
    }
}
