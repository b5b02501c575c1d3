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

void SelectDriver(QComboBox* cmbChauf, const QVariant& id) {
    const int i = cmbChauf->findData(id);
    cmbChauf->setCurrentIndex(i >= 0 ? i : 0);
}

void EditDrivers(QWidget* parent, QComboBox* cmbChauf, const std::function<void()>& refill) {
    ShowReferenceTable(QStringLiteral("FCHAUF"), parent);
    const QVariant current = cmbChauf->currentData();
    refill();
    SelectDriver(cmbChauf, current);
}

void ConnectPaymentFields(DocumentEditor* editor, QComboBox* cmbMP, QLineEdit* edRemise, QCheckBox* chkAvoir,
                          QLineEdit* edMt_Verse, const bool& loading, const std::function<void()>& applyMode) {
    const bool* busy = &loading;
    QObject::connect(cmbMP, &QComboBox::currentIndexChanged, editor, [editor, busy, applyMode] {
        if (*busy) return;
        applyMode();
        RunAction([editor] { editor->ComputeTotals(); });
    });
    QObject::connect(edRemise, &QLineEdit::textChanged, editor, [editor, busy] {
        if (!*busy) RunAction([editor] { editor->ComputeTotals(); });
    });
    // The box does not change the document's sign: it only frees the amount paid.
    QObject::connect(chkAvoir, &QCheckBox::clicked, editor,
                     [chkAvoir, edMt_Verse] { edMt_Verse->setEnabled(!chkAvoir->isChecked()); });
}

void PutPaymentFields(PaymentInput& p, const QComboBox* cmbMP, const QLineEdit* edBnq, const QLineEdit* edChq,
                      const QLineEdit* edMt_Verse) {
    p.mode = cmbMP->currentIndex();
    p.bank = edBnq->text();
    p.reference = edChq->text();
    p.paidOnAccount = NumericAmount(edMt_Verse);
}

void PutPaymentHeaderValues(QVariantMap& v, const QComboBox* cmbMP, const QLineEdit* edBnq, const QLineEdit* edChq,
                            const QLineEdit* edRemise, const QLineEdit* edMt_Verse, const QComboBox* cmbChauf,
                            int defaultMode) {
    v[QStringLiteral("REMISE")] = QVariant::fromValue(NumericAmount(edRemise));
    v[QStringLiteral("ID_CHAUF")] = cmbChauf->currentIndex() >= 0 ? cmbChauf->currentData().toLongLong() : -1;
    v[QStringLiteral("MP")] = cmbMP->currentIndex() >= 0 ? cmbMP->currentIndex() : defaultMode;
    v[QStringLiteral("BNQ")] = edBnq->text();
    v[QStringLiteral("CHQ")] = edChq->text();
    v[QStringLiteral("MT_VERSE")] = QVariant::fromValue(NumericAmount(edMt_Verse));
}

void PutHeaderAmounts(QVariantMap& v, const DocTotalsValue& totals, bool creating) {
    v[QStringLiteral("MTREMISE")] = QVariant::fromValue(totals.discount);
    v[QStringLiteral("MTTMB")] = QVariant::fromValue(totals.stampDuty);
    if (creating) {
        for (const char* c : {"MTHT", "MTTVA", "MTREMISE", "MTTMB", "MT_TH"})
            v[QLatin1String(c)] = QVariant::fromValue(Money(0));
    }
}
