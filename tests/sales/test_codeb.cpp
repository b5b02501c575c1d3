// The barcode line entry: the lookup order and the sold-serial refusal, the
// merge of a repeated scan, the depot carried by the line, the checks shared
// with the quantity dialog, and the window staying open for the next scan.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include "DocHarness.h"
#include "masterdata/UArticle.h"
#include "masterdata/UUpdatePack.h"
#include "sales/UQte_Code_B.h"

using namespace docharness;

namespace {

// The tests drive a real barcode entry window against a database. The fixture seeds one client,
// one depot and three articles, window() opens the dialog on document 600, and scan() types a code
// and presses Return so that the dialog looks the article up. A test then fills quantity or price,
// confirms, and compares both the dialog's fields and the rows written, so a line and its stock
// effect are checked together. A scripted message box or modal dialog has to be in place before
// the action that raises it.
constexpr int kDoc = 600;

class CodeB : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        addClient(1, QStringLiteral("ALPHA"));
        addSupplier(1, QStringLiteral("FOURNI"));
        // With this single depot, lines carry its id without a choice being made, so expected rows
        // are built from this value.
        depot = addDepot(QStringLiteral("CENTRAL"));
        // The three numbers are the sale price 60, the purchase price 40 and the stock 100. PV1
        // and PV2 become entries 1 and 2 of the price list on a sale.
        addArticle(10, QStringLiteral("LAIT"), 60, 40, 100,
                   {{"CODE_B", QStringLiteral("6130000000011")}, {"TVA", 9.0}, {"PV1", 58.0}, {"PV2", 55.0}});
        // The stock of 5 is kept small so that a quantity of 6 is refused on a sale.
        addArticle(11, QStringLiteral("BEURRE"), 200, 150, 5, {{"CODE_B", QStringLiteral("6130000000028")}});
        addArticle(12, QStringLiteral("TELEPHONE"), 9000, 7000, 3, {{"CODE_B", QStringLiteral("6130000000035")}});
        // This goes into the table of extra codes, not the article's own CODE_B column, so BEURRE
        // can be found by two different codes.
        insert(QStringLiteral("CODE_B"), {{"ID_CODE_B", 1}, {"ID_ART", 11}, {"CODE_B", QStringLiteral("BEURRE-2")}});
    }

    // Adds the document's header row, hands the dialog its context, then shows it; the caller owns
    // the window. Each call inserts document 600 again, so a test calls it once. An avoir of 1 is
    // an ordinary document and -1 a credit note.
    std::unique_ptr<TfrmQte_Code_B> window(const QString& kind, const QString& header, const QString& table,
                                           int avoir = 1) {
        addDocument(header, kDoc);
        auto w = std::make_unique<TfrmQte_Code_B>();
        w->DocKind = kind;
        w->DetailTable = table;
        w->IdFact = kDoc;
        w->IdParty = 1;
        w->PartyName = QStringLiteral("ALPHA");
        w->Avoir = avoir;
        w->show();
        return w;
    }
    // The result is read from the dialog's state: IdArt is negative while no article is held. True
    // therefore proves this scan only if the previous article was released first, by OK or Cancel.
    bool scan(TfrmQte_Code_B* w, const QString& code) {
        typeInto(w, QStringLiteral("edCode"), code);
        QTest::keyClick(w->edCode, Qt::Key_Return);
        return w->IdArt >= 0;
    }
    int depot = -1;
};

TEST_F(CodeB, RepeatedScanAtTheSamePriceAndRateAddsToTheLineAndAnotherPriceMakesASecondLine) {
    MsgBoxScript box;
    auto w = window(QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET"));
    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
    EXPECT_EQ(w->lDesig->text(), QStringLiteral("10 - LAIT"));
    EXPECT_EQ(w->cmbPrix->currentText(), QStringLiteral("60.00"));
    EXPECT_EQ(w->edTva->text(), QStringLiteral("9.00"));
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("2"));
    EXPECT_EQ(w->lTotal->text(), QStringLiteral("130.80")); // 120 x 1.09
    // F10 confirms the first entry and the button confirms the later ones, so both ways in are
    // covered.
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_EQ(w->IdArt, -1); // ready for the next scan
    EXPECT_TRUE(w->isVisible());

    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("3"));
    w->btnOk->click();
    EXPECT_EQ(w->Mode, QStringLiteral("E"));

    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
    // Entry 0 is the 60 used so far. Picking 58 changes the price, which is enough to keep this
    // scan from being merged.
    w->cmbPrix->setCurrentIndex(1); // PV1 58
    w->btnOk->click();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('/')).toStdString();

    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, DESIG, ID_DEPOT, "
                                  "TX_HUILE FROM FDET ORDER BY NUM")),
              (QStringList{QStringLiteral("1|10|5|60|9|0|1|1|LAIT|%1|0").arg(depot),
                           QStringLiteral("2|10|1|58|9|0|1|1|LAIT|%1|0").arg(depot)}));
    // Three scans give two lines, because a merged scan must not raise the count.
    EXPECT_EQ(w->LineCount, 2);
    EXPECT_EQ(w->DocTotal, Money::fromString(QStringLiteral("390.22"))); // 130.80 + 196.20 + 63.22
    // The stock moved by the triggers, in the article and in the line's depot.
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=10")), Money(94));
    // The fixture's stock of 100 is on the article only, so the depot starts from nothing and
    // shows -6 after 5 + 1 sold.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DEPOT, QT_ST FROM QTE_IN_DEPOT")),
              QStringList{QString::number(depot) + QStringLiteral("|-6")});
}

TEST_F(CodeB, OrderProposalAlwaysMergesTwoScansOfOneArticle) {
    auto w = window(QStringLiteral("W"), QStringLiteral("FENT_PC"), QStringLiteral("FDET_PC"));
    // The price is locked before the first scan, and the loop checks that a scan doesn't unlock
    // it.
    EXPECT_FALSE(w->cmbPrix->isEnabled());
    for (const char* qty : {"4", "6"}) {
        ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000028")));
        EXPECT_FALSE(w->cmbPrix->isEnabled());
        typeInto(w.get(), QStringLiteral("edQte"), QLatin1String(qty));
        w->btnOk->click();
    }
    // 4 + 6 = 10 on a single line. DESIG stays null on this kind of document, whereas a sale line
    // stores the designation.
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, ID_ART, QTE, CTL, DESIG FROM FDET_PC")),
              QStringList{QStringLiteral("1|11|10|1|null")});
}

TEST_F(CodeB, LookupTriesTheCodeThenTheExtraCodesThenPurchasedSerials) {
    // IMEI-1 has a TYPE_ID 0 row only, which stands for a purchase, so it can still be sold.
    insert(QStringLiteral("T_NO_SERIE"),
           {{"ID_FACT", 1},
            {"TYPE_ID", 0},
            {"ID_ART", 12},
            {"NO_SERIE", QStringLiteral("IMEI-1")},
            {"NOFACT", QStringLiteral("000001")}});
    // IMEI-2 starts with the same kind of row as IMEI-1, so the refusal below can only come from
    // the row added next.
    insert(QStringLiteral("T_NO_SERIE"),
           {{"ID_FACT", 2},
            {"TYPE_ID", 0},
            {"ID_ART", 12},
            {"NO_SERIE", QStringLiteral("IMEI-2")},
            {"NOFACT", QStringLiteral("000001")}});
    // A TYPE_ID 1 row marks the serial as sold. Its NOFACT and DFACT are the number and date
    // quoted in the refusal.
    insert(QStringLiteral("T_NO_SERIE"),
           {{"ID_FACT", 3},
            {"TYPE_ID", 1},
            {"ID_ART", 12},
            {"NO_SERIE", QStringLiteral("IMEI-2")},
            {"NOFACT", QStringLiteral("000042")},
            {"DFACT", QDate(2026, 3, 5)}});
    MsgBoxScript box;
    auto w = window(QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET"));
    // The code is stored in capitals and typed in small letters, so this also shows that case
    // doesn't matter for an extra code.
    EXPECT_TRUE(scan(w.get(), QStringLiteral("beurre-2")));
    EXPECT_EQ(w->lDesig->text(), QStringLiteral("11 - BEURRE"));
    // Cancel releases the article but leaves the window usable, so the next scan starts from an
    // empty entry.
    w->btnCancel->click();
    EXPECT_TRUE(scan(w.get(), QStringLiteral("IMEI-1")));
    EXPECT_EQ(w->lDesig->text(), QStringLiteral("12 - TELEPHONE"));
    w->btnCancel->click();
    EXPECT_TRUE(box.texts().isEmpty());

    EXPECT_FALSE(scan(w.get(), QStringLiteral("IMEI-2")));
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Cet article a déjà été vendu ! \rFacture n° : 000042\rDate : 05/03/2026")});
    // The refused code stays selected, so the next scan overwrites it instead of being appended to
    // it.
    EXPECT_EQ(w->edCode->selectedText(), QStringLiteral("IMEI-2"));
    EXPECT_TRUE(w->lDesig->text().isEmpty());
    EXPECT_FALSE(w->btnOk->isEnabled());
}

TEST_F(CodeB, UnknownCodeOffersTheArticleRecordWithTheCodeAndNeedsTheRight) {
    auto w = window(QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET"));
    {
        // Each block scripts its own answers and drops them at its end, while the window is
        // shared, so every attempt also shows that the previous one left the entry usable.
        MsgBoxScript box({mrNo});
        EXPECT_FALSE(scan(w.get(), QStringLiteral("999")));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("L'article est introuvable ! Voulez-vous le créer ?")});
        EXPECT_EQ(w->edCode->selectedText(), QStringLiteral("999"));
    }
    {
        MsgBoxScript box({mrYes});
        QString preset;
        // The step runs while the article record is open and must read PresetCode then, because
        // the dialog is gone once the scan returns. Rejecting it leaves no article, so the scan
        // still fails.
        ModalScript modal({[&](QDialog* d) {
            auto* a = static_cast<TfrmArticle*>(d);
            preset = a->PresetCode;
            return int(QDialog::Rejected);
        }});
        EXPECT_FALSE(scan(w.get(), QStringLiteral("999")));
        EXPECT_EQ(preset, QStringLiteral("999"));
    }
    {
        // This row takes away the right to write articles. The question is still asked, but
        // answering Yes leads to the alert and no article record opens.
        insert(QStringLiteral("T_SECUR"),
               {{"ID_SECUR", 1}, {"ID_USER", 1}, {"OBJECT_NAME", QStringLiteral("MNLISTART")}, {"TYPE_ACCES", 1}});
        MsgBoxScript box({mrYes});
        ModalScript modal;
        EXPECT_FALSE(scan(w.get(), QStringLiteral("999")));
        EXPECT_TRUE(modal.shown.isEmpty());
        EXPECT_EQ(box.texts().last(), QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"));
    }
}

TEST_F(CodeB, NothingHappensOnOkWithoutArticleAndRefusalsKeepTheEntry) {
    MsgBoxScript box;
    auto w = window(QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET"));
    // F10 and a direct OkAction() both run without an article. Neither may write or show a
    // message.
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_FALSE(w->OkAction());
    EXPECT_TRUE(box.texts().isEmpty());

    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000028"))); // 5 in stock
    // One more than the 5 in stock, the smallest quantity that is refused.
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("6"));
    w->btnOk->click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("11 - BEURRE\r\rLa Quantité en stock est insuffisante !")});
    // Article and quantity stay in place after the refusal, so the user can correct the entry
    // without scanning again.
    EXPECT_EQ(w->IdArt, 11);
    EXPECT_EQ(w->edQte->text(), QStringLiteral("6"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
}

TEST_F(CodeB, CreditNoteStoresTheQuantityNegativeWithoutAnyRefusal) {
    // The quota, the credit ceiling of 1 under a balance of 100, and a quantity of 8 against 5 in
    // stock are the conditions for a refusal on a sale. A credit note has to pass them all
    // silently.
    addQuota(1, 11, 1, 9);
    MsgBoxScript box;
    auto w = window(QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET"), -1);
    w->MPIndex = 2;
    w->CreditMax = Money(1);
    w->PartyBalance = Money(100);
    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000028")));
    typeInto(w.get(), QStringLiteral("edQte"), QStringLiteral("8"));
    w->btnOk->click();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('/')).toStdString();
    // The sign is carried by QTE alone: the stored AVOIR is 1 although the window's Avoir is -1.
    EXPECT_EQ(rows(QStringLiteral("SELECT QTE, AVOIR FROM FDET")), QStringList{QStringLiteral("-8|1")});
    // Taking -8 out of 5 gives 13.
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=11")), Money(13));
    // The quota's used quantity goes down as well: 9 - 8 = 1.
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), Money(1));
}

TEST_F(CodeB, SeveralDepotsProposeTheDefaultAndTheLineCarriesTheChosenOne) {
    const int annexe = addDepot(QStringLiteral("ANNEXE"));
    // The dossier's default depot, as the options window saves it.
    ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("ID_DEPOT_DEF=%1").arg(annexe)), 1);
    // The window opens only after the second depot and the default are saved, so it can offer the
    // choice and propose ANNEXE.
    auto w = window(QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET"));
    ASSERT_TRUE(w->cmbDepot->isVisible());
    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
    EXPECT_EQ(w->cmbDepot->currentData().toInt(), annexe);
    w->btnOk->click();
    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
    // The depot is found by its id, so the test doesn't depend on the order of the list.
    w->cmbDepot->setCurrentIndex(w->cmbDepot->findData(depot));
    w->btnOk->click();
    // Same article, price and rate in another depot: a line of its own.
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, ID_DEPOT, QTE FROM FDET ORDER BY NUM")),
              (QStringList{QStringLiteral("1|%1|1").arg(annexe), QStringLiteral("2|%1|1").arg(depot)}));
    // The expected order relies on the depot added first having the lower id.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DEPOT, QT_ST FROM QTE_IN_DEPOT ORDER BY ID_DEPOT")),
              (QStringList{QStringLiteral("%1|-1").arg(depot), QStringLiteral("%1|-1").arg(annexe)}));
}

TEST_F(CodeB, PurchaseAsksForAZeroSalePriceAndUpdatesTheArticlesPrices) {
    // Marking the article perishable is what makes the expiry date field available further down.
    exec(QStringLiteral("UPDATE FART SET IS_PERISSABLE=1 WHERE ID_ART=10"));
    auto w = window(QStringLiteral("H"), QStringLiteral("FENT_H"), QStringLiteral("FDET_H"));
    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
    EXPECT_EQ(w->cmbPrix->currentText(), QStringLiteral("40.00"));
    EXPECT_EQ(w->edPVente->text(), QStringLiteral("60.00"));
    EXPECT_TRUE(w->edDlc->isEnabled());
    EXPECT_FALSE(w->btnPxVente->isEnabled());
    w->cmbPrix->setEditText(QStringLiteral("42"));
    // A sale price of zero is only questioned, not forbidden. Answering No must leave the table
    // empty and the entry intact.
    typeInto(w.get(), QStringLiteral("edPVente"), QStringLiteral("0"));
    {
        MsgBoxScript box({mrNo});
        w->btnOk->click();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le prix de vente est égal à zéro !\rContinuer ?")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H")), 0);
    }
    // There is no new scan here: the entry refused just above is corrected and confirmed.
    typeInto(w.get(), QStringLiteral("edPVente"), QStringLiteral("65"));
    w->edDlc->setText(QStringLiteral("01/09/2031"));
    // Enter in the expiry date adds the line; the window stays open.
    w->edDlc->setFocus();
    QTest::keyClick(w->edDlc, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, QTE, P_UNIT, DLC, AVOIR, ID_DEPOT FROM FDET_H")),
              QStringList{QStringLiteral("1|1|42|01/09/2031|1|%1").arg(depot)});
    // The new line writes both prices back to the article, and a purchase raises the stock from
    // 100 to 101.
    EXPECT_EQ(rows(QStringLiteral("SELECT P_VENTE, P_HA, QT_ST FROM FART WHERE ID_ART=10")),
              QStringList{QStringLiteral("65|42|101")});
    // A second scan at the same price adds to the line and leaves P_HA alone.
    exec(QStringLiteral("UPDATE FART SET P_HA=41 WHERE ID_ART=10"));
    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
    // P_HA is now 41, so 42 has to be typed for the price to match the stored line. If the merge
    // wrote the price back, the final check would find 42 instead of 41.
    w->cmbPrix->setEditText(QStringLiteral("42"));
    w->edDlc->setText(QStringLiteral("01/09/2031"));
    w->btnOk->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, QTE FROM FDET_H")), QStringList{QStringLiteral("1|2")});
    EXPECT_EQ(amount(QStringLiteral("SELECT P_HA FROM FART WHERE ID_ART=10")), Money(41));
}

TEST_F(CodeB, ClientPriceComesFirstTintedThenTheLevels) {
    // The client's own 57.50 takes the first place, where the article's 60 would otherwise stand.
    // Price levels that aren't set are listed as 0.00.
    insert(QStringLiteral("PV_CLT"), {{"ID_CLIENT", 1}, {"ID_ART", 10}, {"P_VENTE", 57.5}});
    auto w = window(QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET"));
    ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
    QStringList items;
    for (int i = 0; i < w->cmbPrix->count(); ++i) items << w->cmbPrix->itemText(i);
    EXPECT_EQ(items, (QStringList{"57.50", "58.00", "55.00", "0.00", "0.00"}));
}

TEST_F(CodeB, PackCompletedAtTheScanIsKeptWithTheLineAndUndoneWithoutIt) {
    WC().UsePack = true;
    // Builds a modal step that fills in the pack and confirms it. The size is captured by value
    // because the step runs after answerPack has returned.
    auto answerPack = [](const QString& size) {
        return [size](QDialog* d) {
            auto* p = static_cast<TfrmUpdatePack*>(d);
            p->edEmb->setText(QStringLiteral("CARTON"));
            p->edCond->setText(size);
            p->btnOk->click();
            return d->result();
        };
    };
    auto w = window(QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET"));
    {
        ModalScript modal({answerPack(QStringLiteral("6"))});
        ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmUpdatePack")});
        EXPECT_EQ(w->edQte->text(), QStringLiteral("6.00"));
        EXPECT_EQ(w->lEmballage->text(), QStringLiteral("CARTON"));
    }
    w->btnCancel->click(); // the article is left: its pack goes back
    // COALESCE turns a null packaging into an empty text, so either form counts as undone.
    EXPECT_EQ(rows(QStringLiteral("SELECT COALESCE(EMBALLAGE, '') FROM FART WHERE ID_ART=10")), QStringList{""});
    {
        ModalScript modal({answerPack(QStringLiteral("12"))});
        // The pack is asked for again because Cancel took the first one back. Two packs of 12 then
        // give 24.
        ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
        w->edNbPack->setValue(2);
        EXPECT_EQ(w->edQte->text(), QStringLiteral("24.00"));
        w->btnOk->click();
    }
    // This time the line was written, so the pack stays on the article.
    EXPECT_EQ(rows(QStringLiteral("SELECT COND, EMBALLAGE FROM FART WHERE ID_ART=10")),
              QStringList{QStringLiteral("12|CARTON")});
    EXPECT_EQ(rows(QStringLiteral("SELECT QTE FROM FDET")), QStringList{QStringLiteral("24")});
}

} // namespace

TEST_F(CodeB, PricesAndQuantitiesAreReadAsTypedAndAWrongPriceWritesNothing) {
    const QString incorrect = QStringLiteral("Le Prix Unitaire est incorrect !");
    struct Case {
        QString qte, price;
        const char* stored; // "QTE|P_UNIT"; nullptr: no line
    };
    // A comma or a point serves as decimal separator and a space may group thousands. Two
    // separators, a letter or an exponent make the price wrong, and nothing is stored.
    const Case cases[] = {
        {"1,5", "9,75", "1.5|9.75"}, {"2", "1 234,50", "2|1234.5"}, {"2", "1,5,3", nullptr},
        {"2", "12a5", nullptr},      {"2", "1e15", nullptr},
    };
    // The header is added once, outside the loop; only the lines are cleared between cases, so no
    // case can merge with an earlier one.
    addDocument(QStringLiteral("FENT_L"), kDoc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price.toStdString());
        exec(QStringLiteral("DELETE FROM FDET_L"));
        auto w = std::make_unique<TfrmQte_Code_B>();
        w->DocKind = QStringLiteral("L");
        w->DetailTable = QStringLiteral("FDET_L");
        w->IdFact = kDoc;
        w->IdParty = 1;
        w->PartyName = QStringLiteral("ALPHA");
        w->show();
        // With Yes as the standing answer, a missing line can't be explained by a question that
        // was declined.
        MsgBoxScript box({}, mrYes); // any question about the price is answered Yes
        ASSERT_TRUE(scan(w.get(), QStringLiteral("6130000000011")));
        typeInto(w.get(), QStringLiteral("edQte"), c.qte);
        w->cmbPrix->setEditText(c.price);
        w->btnOk->click();
        if (c.stored) {
            EXPECT_FALSE(box.texts().contains(incorrect));
            // Both sides are brought to four decimals, so 1.5 compares equal to 1.5000.
            const QStringList parts = QString::fromUtf8(c.stored).split(QLatin1Char('|'));
            EXPECT_EQ(
                text(QStringLiteral("SELECT CAST(QTE AS DECIMAL(18,4)) || '|' || CAST(P_UNIT AS DECIMAL(18,4)) "
                                    "FROM FDET_L")),
                Money::fromString(parts[0]).toString(4) + QLatin1Char('|') + Money::fromString(parts[1]).toString(4));
        } else {
            // Told once, by the save (the text was set, not typed).
            EXPECT_EQ(box.texts(), (QStringList{incorrect}));
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_L")), 0);
        }
    }
}
