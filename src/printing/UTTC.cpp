/*
 * Splits a tax-inclusive total into pre-tax amount, VAT and stamp duty for printing. The figures
 * are read from a document's header row, can be shown in the TfrmTTC dialog for correction, and
 * end in PrintedTaxInclusive, which fixes them to the cent. The exact figures sit in the dialog's
 * second column at four decimals, beside the editable ones at two. The total is recomputed from
 * the editable fields' text whenever one of them changes.
 */
#include "printing/UTTC.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/UDM.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "ui/Modal.h"

// The VAT is what the rounded total leaves, not its own rounding. With 10.004 before tax, 1.904 of
// VAT and no stamp, the sum 11.908 gives 11.91; the pre-tax part prints 10.00 and the VAT 1.91,
// where rounding it alone would give 1.90 and leave the column a cent short.
TtcPrinted PrintedTaxInclusive(Money ht, Money vat, Money stamp) {
    TtcPrinted p;
    p.total = (ht + vat + stamp).roundDecimals(2);
    p.ht = ht.roundDecimals(2);
    p.stamp = stamp.roundDecimals(2);
    p.vat = p.total - p.ht - p.stamp;
    return p;
}

TtcFigures DocumentTtcFigures(const QString& headerTable, qint64 idFact) {
    // A table without a discount or stamp column gets the constant 0 in its place, so the
    // statement never names a column the table lacks.
    const DocTotalParts parts = DocTotalPartsOf(headerTable);
    const QString discount = parts.discount ? QStringLiteral("MTREMISE") : QStringLiteral("0");
    const QString stamp = parts.stampDuty ? QStringLiteral("MTTMB") : QStringLiteral("0");
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT COALESCE(MTHT, 0) - COALESCE(%1, 0) AS HT, COALESCE(MTTVA, 0) AS "
                               "TVA, COALESCE(%2, 0) AS TMB FROM %3 WHERE ID_FACT=:ID_FACT")
                    .arg(discount, stamp, headerTable));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    TtcFigures f;
    if (q.Eof()) return f;
    f.ht = q.FieldByName(QStringLiteral("HT")).AsDecimal();
    f.vat = q.FieldByName(QStringLiteral("TVA")).AsDecimal();
    f.stamp = q.FieldByName(QStringLiteral("TMB")).AsDecimal();
    return f;
}

TtcFigures PrintedTtcFigures(const TtcFigures& f) {
    const TtcPrinted p = PrintedTaxInclusive(f.ht, f.vat, f.stamp);
    return {p.ht, p.vat, p.stamp};
}

TtcFigures ConfirmTtcFigures(const TtcFigures& figures, bool stampEditable) {
    TtcFigures f = figures;
    TfrmTTC dlg;
    TfrmTTC::setValue(dlg.edTotHt, f.ht);
    TfrmTTC::setValue(dlg.edTotHT_Arr, f.ht, 4);
    TfrmTTC::setValue(dlg.edTotTva, f.vat);
    TfrmTTC::setValue(dlg.edTotTva_Arr, f.vat, 4);
    TfrmTTC::setValue(dlg.edTotTmb, f.stamp);
    dlg.edTotTmb->setEnabled(stampEditable);
    // Filling the fields above has already run the change handler, which sums their two-decimal
    // texts; this last write puts the total of the unrounded figures over that sum.
    TfrmTTC::setValue(dlg.edTotTTC, f.total());
    if (ShowModal(&dlg) == QDialog::Accepted) {
        f.ht = TfrmTTC::value(dlg.edTotHt);
        f.vat = TfrmTTC::value(dlg.edTotTva);
        f.stamp = TfrmTTC::value(dlg.edTotTmb);
    }
    // the four-decimal figures of the copy button print to the cent, and add up
    return PrintedTtcFigures(f);
}

Money TfrmTTC::value(QLineEdit* e) {
    // Accepts a decimal comma and spaces between thousands: "1 234,50" is read as 1234.50.
    return Money::fromString(e->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' ')));
}

void TfrmTTC::setValue(QLineEdit* e, Money v, int decimals) { e->setText(v.toString(decimals)); }

TfrmTTC::TfrmTTC(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTTC"));
    setWindowTitle(QStringLiteral("TTC"));
    auto edit = [this](const char* name, bool bold = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight);
        if (bold) {
            QFont f = e->font();
            f.setBold(true);
            e->setFont(f);
        }
        return e;
    };
    edTotHt = edit("edTotHt", true);
    edTotTva = edit("edTotTva");
    edTotTmb = edit("edTotTmb");
    edTotTTC = edit("edTotTTC", true);
    QFont big = edTotTTC->font();
    big.setPointSizeF(big.pointSizeF() + 2);
    edTotTTC->setFont(big);
    edTotTTC->setReadOnly(true);
    edTotHT_Arr = edit("edTotHT_Arr");
    edTotTva_Arr = edit("edTotTva_Arr");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Calculs de Nardex"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Calculs du système"), this), 0, 2);
    const char* rows[] = {"Total  H.T : ", "Total  TVA : ", "Timbre : ", "Total  A Payer : "};
    for (int i = 0; i < 4; ++i) grid->addWidget(new QLabel(QString::fromUtf8(rows[i]), this), i + 1, 0);
    grid->addWidget(edTotHt, 1, 1);
    grid->addWidget(edTotTva, 2, 1);
    grid->addWidget(edTotTmb, 3, 1);
    grid->addWidget(edTotTTC, 4, 1);
    grid->addWidget(edTotHT_Arr, 1, 2);
    grid->addWidget(edTotTva_Arr, 2, 2);
    BitBtn1 = new QPushButton(QStringLiteral("<<"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Reprendre les calculs du système"));
    grid->addWidget(BitBtn1, 1, 3, 2, 1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Annuler"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(BitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    // The total is left out: it is read-only and written by the handler itself.
    for (QLineEdit* e : {edTotHt, edTotTva, edTotTmb})
        connect(e, &QLineEdit::textChanged, this, [this] { edTotTmbChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTTC::edTotTmbChange() { setValue(edTotTTC, value(edTotHt) + value(edTotTva) + value(edTotTmb)); }

// Setting the texts fires textChanged, so the total follows without a call here. The stamp duty
// has no exact counterpart and keeps what was typed.
void TfrmTTC::BitBtn1Click() {
    edTotHt->setText(edTotHT_Arr->text());
    edTotTva->setText(edTotTva_Arr->text());
}
