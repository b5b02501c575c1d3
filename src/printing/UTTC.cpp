#include "printing/UTTC.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TtcSplit SplitTaxInclusive(Money t, Money defaultTva) {
    const Money d =
        defaultTva.isZero() ? Money::fromString(QStringLiteral("1.19")) : Money(1) + defaultTva / Money(100);
    TtcSplit s;
    s.ht = TruncDecimals(2, t / d);
    s.vat = t - s.ht;
    s.exactHt = Money::divRound(t, d, 4);
    s.exactVat = t - s.exactHt;
    return s;
}

TtcPrinted PrintedTaxInclusive(Money ht, Money vat, Money stamp) {
    TtcPrinted p;
    p.total = (ht + vat + stamp).roundDecimals(2);
    p.ht = ht.roundDecimals(2);
    p.stamp = stamp.roundDecimals(2);
    p.vat = p.total - p.ht - p.stamp;
    return p;
}

Money TfrmTTC::value(QLineEdit* e) {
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
    for (QLineEdit* e : {edTotHt, edTotTva, edTotTmb})
        connect(e, &QLineEdit::textChanged, this, [this] { edTotTmbChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTTC::edTotTmbChange() { setValue(edTotTTC, value(edTotHt) + value(edTotTva) + value(edTotTmb)); }

void TfrmTTC::BitBtn1Click() {
    edTotHt->setText(edTotHT_Arr->text());
    edTotTva->setText(edTotTva_Arr->text());
}
