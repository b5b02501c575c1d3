// The article record's fields: the panel of its fields and how the prices,
// margins and tax-inclusive price follow each other as they are typed.
#include "masterdata/UArticle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "masterdata/UListTable.h"
#include "ui/KeyboardPath.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

namespace {

constexpr int kArticleDesigMax = 199; // one less than FART.DESIG

QLineEdit* articleNumberEdit(QWidget* parent, const char* name, const NumericFormat& format) {
    QLineEdit* e = NumericEdit(parent, name, format);
    e->setMaxLength(20);
    return e;
}
// Amounts of the record: as many decimals as their columns keep (two), so
// that what is stored is what was typed.
NumericFormat articleAmountFormat(const QString& caption) { return PriceFormat(caption, 2); }
// Margins are no column: the prices they give are cut to the cent.
NumericFormat articleMarginFormat(const QString& caption) {
    NumericFormat f = PriceFormat(caption, 4);
    f.negative = true;
    return f;
}

} // namespace

// The record's fields: identity, family and brand, packaging, stock, VAT,
// the purchase and selling prices with their margins, the flags and the
// other barcodes.
QWidget* TfrmArticle::buildFieldsPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlArticle"));
    auto* g = new QGridLayout(panel);
    int row = 0;
    auto add = [&](const QString& caption, QWidget* w, int col = 0, int span = 1) {
        auto* l = new QLabel(caption, panel);
        l->setBuddy(w);
        g->addWidget(l, row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    lIdArt = new QLabel(panel);
    lIdArt->setObjectName(QStringLiteral("lIdArt"));
    edCodeB = UpperEdit(panel, "edCodeB", 20);
    add(QStringLiteral("N° : "), lIdArt);
    add(QStringLiteral("Code : "), edCodeB, 2);
    ++row;
    edDesig = new QLineEdit(panel);
    edDesig->setObjectName(QStringLiteral("edDesig"));
    edDesig->setMaxLength(kArticleDesigMax);
    add(QStringLiteral("Désignation : "), edDesig, 0, 3);
    ++row;
    cbFamille = new QComboBox(panel);
    cbFamille->setObjectName(QStringLiteral("cbFamille"));
    cbMarque = new QComboBox(panel);
    cbMarque->setObjectName(QStringLiteral("cbMarque"));
    // The family and brand lists, each with the button that opens its table.
    auto lookup = [this, panel](QComboBox* cb, const char* btnName, const QString& table) {
        auto* box = new QWidget(panel);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cb, 1);
        auto* b = FormButton(box, btnName, QStringLiteral("..."));
        b->setMaximumWidth(28);
        h->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, table] {
            RunAction([this, table] {
                ShowReferenceTable(table, this);
                loadLookups();
            });
        });
        return box;
    };
    add(QStringLiteral("Famille : "), lookup(cbFamille, "btnFamille", QStringLiteral("FFAM")));
    add(QStringLiteral("Marque : "), lookup(cbMarque, "btnMarque", QStringLiteral("FMARK")), 2);
    ++row;
    edRef = new QLineEdit(panel);
    edRef->setObjectName(QStringLiteral("edRef"));
    edRef->setMaxLength(60);
    edRayon = UpperEdit(panel, "edRayon", 20);
    add(QStringLiteral("Référence : "), edRef);
    add(QStringLiteral("Rayon : "), edRayon, 2);
    ++row;
    edCond = articleNumberEdit(panel, "edCond", articleAmountFormat(QStringLiteral("Conditionnement")));
    edEmballage = UpperEdit(panel, "edEmballage", 20);
    add(QStringLiteral("Conditionnement : "), edCond);
    add(QStringLiteral("Pack : "), edEmballage, 2);
    ++row;
    cbEmballage = new QComboBox(panel);
    cbEmballage->setObjectName(QStringLiteral("cbEmballage"));
    edUM = UpperEdit(panel, "edUM", 20);
    add(QStringLiteral("Emballage : "), cbEmballage);
    add(QStringLiteral("Unité : "), edUM, 2);
    ++row;
    edPoids = articleNumberEdit(panel, "edPoids", QuantityFormat(4, QStringLiteral("Poids (kg)")));
    edStkAl = articleNumberEdit(panel, "edStkAl", articleAmountFormat(QStringLiteral("Alerte")));
    add(QStringLiteral("Poids (kg) : "), edPoids);
    add(QStringLiteral("Alerte : "), edStkAl, 2);
    ++row;
    // The stock is moved by documents and stock moves, never typed here.
    edQtSt = new QLineEdit(panel);
    edQtSt->setObjectName(QStringLiteral("edQtSt"));
    edQtSt->setAlignment(Qt::AlignRight);
    edQtSt->setReadOnly(true);
    edQtSt->setFocusPolicy(Qt::NoFocus);
    edTVA = articleNumberEdit(panel, "edTVA", RateFormat(QStringLiteral("TVA %")));
    add(QStringLiteral("Stock : "), edQtSt);
    add(QStringLiteral("TVA % : "), edTVA, 2);
    ++row;
    // The last purchase price keeps the decimals of the purchase lines (four).
    edPHA = articleNumberEdit(panel, "edPHA", PriceFormat(QStringLiteral("Prix d'achat"), 4));
    edTxHuile = articleNumberEdit(panel, "edTxHuile", articleAmountFormat(QStringLiteral("Taxe huile")));
    add(QStringLiteral("Prix d'achat : "), edPHA);
    add(QStringLiteral("Taxe huile : "), edTxHuile, 2);
    ++row;
    edPVente = articleNumberEdit(panel, "edPVente", articleAmountFormat(QStringLiteral("Prix de vente")));
    edMarge = articleNumberEdit(panel, "edMarge", articleMarginFormat(QStringLiteral("Marge %")));
    add(QStringLiteral("Prix de vente : "), edPVente);
    add(QStringLiteral("Marge % : "), edMarge, 2);
    ++row;
    for (int i = 0; i < 4; ++i) {
        edPV[i] = articleNumberEdit(panel, QStringLiteral("edPV%1").arg(i + 1).toLatin1().constData(),
                                    articleAmountFormat(QStringLiteral("Prix %1").arg(i + 1)));
        edMargePV[i] = articleNumberEdit(panel, QStringLiteral("edMargePV%1").arg(i + 1).toLatin1().constData(),
                                         articleMarginFormat(QStringLiteral("Marge %")));
        add(QStringLiteral("Prix %1 : ").arg(i + 1), edPV[i]);
        add(QStringLiteral("Marge % : "), edMargePV[i], 2);
        ++row;
    }
    lPrixTTC = new QLabel(QStringLiteral("0.00"), panel);
    lPrixTTC->setObjectName(QStringLiteral("lPrixTTC"));
    add(QStringLiteral("Prix TTC : "), lPrixTTC);
    ++row;
    auto* checks = new QHBoxLayout;
    chkPerissable = new QCheckBox(QStringLiteral("Périssable"), panel);
    chkPerissable->setObjectName(QStringLiteral("chkPerissable"));
    chkVisible = new QCheckBox(QStringLiteral("Visible"), panel);
    chkVisible->setObjectName(QStringLiteral("chkVisible"));
    chkFavoris = new QCheckBox(QStringLiteral("Favoris"), panel);
    chkFavoris->setObjectName(QStringLiteral("chkFavoris"));
    chkNotFidel = new QCheckBox(QStringLiteral("Non concerné par la fidélité"), panel);
    chkNotFidel->setObjectName(QStringLiteral("chkNotFidel"));
    for (QCheckBox* c : {chkPerissable, chkVisible, chkFavoris, chkNotFidel}) checks->addWidget(c);
    g->addLayout(checks, row++, 0, 1, 4);
    auto* lOther = new QLabel(QStringLiteral("Autres codes : "), panel);
    lOther->setObjectName(QStringLiteral("lOtherCaption"));
    lOtherCodes = new QLabel(panel);
    lOtherCodes->setObjectName(QStringLiteral("lOtherCodes"));
    lOtherCount = new QLabel(panel);
    lOtherCount->setObjectName(QStringLiteral("lOtherCount"));
    g->addWidget(lOther, row, 0);
    g->addWidget(lOtherCodes, row, 1, 1, 2);
    g->addWidget(lOtherCount, row++, 3);
    return panel;
}

void TfrmArticle::connectFields() {
    // Enter in the code field: a code another article carries keeps the focus
    // there; any other code goes on to the designation, as every field does.
    connect(edCodeB, &QLineEdit::returnPressed, this, [this] {
        RunAction([this] {
            edCodeB->setText(edCodeB->text().trimmed());
            if (!edCodeB->text().isEmpty() && !CodeInUse(edCodeB->text()).isEmpty()) {
                StayOnThisEnter();
                edCodeB->setFocus();
            }
        });
    });
    // Margins set their price; a price typed sets its margin; the
    // tax-inclusive price follows the selling price, the VAT and the oil tax,
    // key by key.
    connect(edMarge, &QLineEdit::textEdited, this, [this] { onMarginEdited(-1); });
    for (int i = 0; i < 4; ++i) connect(edMargePV[i], &QLineEdit::textEdited, this, [this, i] { onMarginEdited(i); });
    connect(edPVente, &QLineEdit::textEdited, this, [this] { onPriceEdited(-1); });
    for (int i = 0; i < 4; ++i) connect(edPV[i], &QLineEdit::textEdited, this, [this, i] { onPriceEdited(i); });
    connect(edPHA, &QLineEdit::textEdited, this, [this] {
        for (int level = -1; level < 4; ++level) onPriceEdited(level);
    });
    for (QLineEdit* e : {edTVA, edTxHuile}) connect(e, &QLineEdit::textEdited, this, [this] { showPriceTTC(); });
}
