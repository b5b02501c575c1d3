// "Localiser un n° de série" with the openers the purchase and sales windows
// register with their menus: the serial's purchase opens in the purchase
// editor and its sale in the sales invoice editor, each on its own document.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "documents/DocOpeners.h"
#include "masterdata/UGetNoSerie.h"
#include "masterdata/UListNoSerie.h"
#include "purchasing/RegisterPurchases.h"
#include "sales/Register.h"
#include "sales/UFact.h"
#include "test_ha_fixture.h"

using namespace hatest;

namespace {

class SerialOpeners : public HaTest {
protected:
    void TearDown() override {
        // The registry outlives the test: leave it as it was found.
        RegisterDocOpener(QStringLiteral("FENT_H"), nullptr);
        RegisterDocOpener(QStringLiteral("FENT"), nullptr);
        HaTest::TearDown();
    }
    // Enters a serial on a document line the way the editors' serial window does.
    void enterSerial(int type, qint64 idFact, const QString& noFact, qint64 party, const QString& serial) {
        TfrmListNoSerie w;
        w.IsSale = type;
        w.IdFact = idFact;
        w.IdArt = article;
        w.Desig = QStringLiteral("ARTICLE UN");
        w.Qte = 2;
        w.IdParty = party;
        w.NoFact = noFact;
        w.DFact = today();
        w.RightName = type == 0 ? QStringLiteral("mnHa") : QStringLiteral("mnFact");
        w.Prepare();
        MsgBoxScript box;
        w.edNoSerie->setText(serial);
        QTest::keyClick(w.edNoSerie, Qt::Key_Return);
        EXPECT_EQ(box.texts(), QStringList());
    }
};

// One step of the modal script: records what the opened editor shows.
struct Shown {
    QString editor;
    qint64 id = -1;
    QString number;
    QString party;
};

template <class Editor>
ModalScript::Step record(Shown& out) {
    return [&out](QDialog* d) {
        out.editor = d->metaObject()->className();
        if (auto* e = qobject_cast<Editor*>(d)) {
            out.id = e->headerValue(QStringLiteral("ID_FACT")).toLongLong();
            out.number = e->edNoFact->text().trimmed();
            out.party = e->edCdClient->text().trimmed();
        }
        return int(QDialog::Rejected);
    };
}

TEST_F(SerialOpeners, TheSerialsPurchaseAndSaleOpenInTheirEditors) {
    RegisterPurchasesMenu();
    RegisterSalesMenu();
    ASSERT_TRUE(HasDocOpener(QStringLiteral("FENT_H")));
    ASSERT_TRUE(HasDocOpener(QStringLiteral("FENT")));

    // Bought on purchase 00012 from the second supplier, sold on invoice 000034
    // to the third customer; other documents around them, so that neither
    // editor shows its kind's greatest number by chance.
    addPurchase(12, QStringLiteral("00012"), today(), 2);
    addPurchaseLine(12, 1, article, "2", "100");
    addPurchase(13, QStringLiteral("00013"), today(), 1);
    addInvoice(34, QStringLiteral("000034"), today(), 3);
    addLine(QStringLiteral("FDET"), 34, 1, "1", "150");
    addInvoice(35, QStringLiteral("000035"), today(), 1);
    enterSerial(0, 12, QStringLiteral("00012"), 2, QStringLiteral("SN-4711"));
    enterSerial(1, 34, QStringLiteral("000034"), 3, QStringLiteral("SN-4711"));

    TfrmGetNoSerie g;
    g.show();
    MsgBoxScript box;
    typeInto(&g, QStringLiteral("edNoSerie"), QStringLiteral("SN-4711"));
    clickButton(&g, QStringLiteral("btnSearch"));
    EXPECT_EQ(g.lNoFactA->text(), QStringLiteral("00012"));
    EXPECT_EQ(g.lFour->text(), QStringLiteral("FOURNISSEUR DEUX"));
    EXPECT_EQ(g.lNoFactV->text(), QStringLiteral("000034"));
    EXPECT_EQ(g.lClient->text(), QStringLiteral("CLIENT TROIS"));
    ASSERT_TRUE(g.btnShowPurchase->isEnabled());
    ASSERT_TRUE(g.btnShowSale->isEnabled());
    EXPECT_EQ(g.btnShowPurchase->text(), QStringLiteral("Afficher l'achat"));
    EXPECT_EQ(g.btnShowSale->text(), QStringLiteral("Afficher la vente"));

    Shown purchase, sale;
    {
        ModalScript modal({record<TFrmHA>(purchase)});
        clickButton(&g, QStringLiteral("btnShowPurchase"));
        EXPECT_EQ(modal.shown.size(), 1u);
    }
    EXPECT_EQ(purchase.editor, QStringLiteral("TFrmHA"));
    EXPECT_EQ(purchase.id, 12);
    EXPECT_EQ(purchase.number, QStringLiteral("00012"));
    EXPECT_EQ(purchase.party, QStringLiteral("2"));
    {
        ModalScript modal({record<TFrmFact>(sale)});
        clickButton(&g, QStringLiteral("btnShowSale"));
        EXPECT_EQ(modal.shown.size(), 1u);
    }
    EXPECT_EQ(sale.editor, QStringLiteral("TFrmFact"));
    EXPECT_EQ(sale.id, 34);
    EXPECT_EQ(sale.number, QStringLiteral("000034"));
    EXPECT_EQ(sale.party, QStringLiteral("3"));
    EXPECT_EQ(box.texts(), QStringList());
}

} // namespace
