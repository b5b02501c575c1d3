// One unit's serial number through the roads a shop takes it: bought, sold
// from the barcode entry, refused a second sale, returned by the customer on a
// credit note, sold again; another unit returned to its supplier and then no
// longer for sale; a purchase whose serial was sold (on whatever article)
// kept. Each road is driven as a user drives it: the scan, the line's serial
// window opened from the document's editor, the editor's delete.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include "masterdata/UListNoSerie.h"
#include "purchasing/UHA.h"
#include "sales/DocHarness.h"
#include "sales/UFact.h"
#include "sales/UQte_Code_B.h"
#include "support/Rows.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"

using namespace docharness;

namespace {

class SerialLife : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        WC().UseSerialNumbers = true;
        addClient(1, QStringLiteral("ALPHA"));
        addClient(2, QStringLiteral("BETA"));
        addSupplier(1, QStringLiteral("FOURNI"));
        addArticle(12, QStringLiteral("TELEPHONE"), 9000, 7000, 10, {{"CODE_B", QStringLiteral("6130000000035")}});
        addArticle(13, QStringLiteral("TABLETTE"), 5000, 4000, 0, {{"CODE_B", QStringLiteral("6130000000042")}});
    }
    void header(const QString& table, qint64 id, const QString& no, int party, int avoir) {
        rows::Values v{
            {table == QLatin1String("FENT_H") ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"), party},
            {QStringLiteral("USERID"), QStringLiteral("MANAGER")},
            {QStringLiteral("AVOIR"), avoir}};
        if (table == QLatin1String("FENT")) {
            v[QStringLiteral("MP")] = 2;
            v[QStringLiteral("REMISE")] = 0;
            v[QStringLiteral("MT_VERSE")] = 0;
            v[QStringLiteral("ID_CHAUF")] = -1;
        }
        rows::Header(conn(), table, id, no, QDate::currentDate(), v);
    }
    // Records serials in the serial window the editor opens for its current line.
    QStringList enterSerials(DocumentEditor* editor, const std::function<void()>& open, const QStringList& serials,
                             int* type = nullptr) {
        QStringList boxes;
        ModalScript modal({[&](QDialog* d) {
            auto* w = qobject_cast<TfrmListNoSerie*>(d);
            EXPECT_NE(w, nullptr);
            if (!w) return int(QDialog::Rejected);
            if (type) *type = w->IsSale;
            for (const QString& s : serials) {
                w->edNoSerie->setText(s);
                w->AddSerial();
            }
            return int(QDialog::Rejected);
        }});
        MsgBoxScript box;
        editor->Grid->setCurrentRowIndex(0);
        open();
        return box.texts();
    }
    // Scans `code` in the barcode entry of sale `id` (sign `avoir`) and
    // enters one unit; the messages it gave.
    QStringList scanAndEnter(qint64 id, const QString& code, int avoir = 1) {
        MsgBoxScript box({}, mrYes);
        TfrmQte_Code_B w;
        w.DocKind = QStringLiteral("V");
        w.DetailTable = QStringLiteral("FDET");
        w.IdFact = id;
        w.IdParty = 1;
        w.PartyName = QStringLiteral("ALPHA");
        w.Avoir = avoir;
        w.RightObject = QStringLiteral("mnFact");
        w.show();
        typeInto(&w, QStringLiteral("edCode"), code);
        QTest::keyClick(w.edCode, Qt::Key_Return);
        if (w.IdArt >= 0) {
            typeInto(&w, QStringLiteral("edQte"), QStringLiteral("1"));
            w.OkAction();
        }
        return box.texts();
    }
    QStringList serialRows(const QString& serial) {
        return rows(QStringLiteral("SELECT ID_FACT, TYPE_ID, ID_ART, TRIM(NOFACT) FROM T_NO_SERIE WHERE NO_SERIE='%1' "
                                   "ORDER BY ID_FACT, TYPE_ID")
                        .arg(serial));
    }
};

TEST_F(SerialLife, AUnitIsSoldReturnedAndSoldAgainAndAReturnToTheSupplierTakesItOut) {
    // Bought: SN-1 and SN-2 on purchase 2001, in its line's serial window.
    header(QStringLiteral("FENT_H"), 2001, QStringLiteral("00001"), 1, 1);
    rows::Line(conn(), QStringLiteral("FDET_H"), 2001, 1, 12, 2, 7000);
    {
        TFrmHA purchase;
        purchase.IdFact = 2001;
        purchase.show();
        int type = -1;
        EXPECT_TRUE(enterSerials(
                        &purchase, [&] { purchase.ShowSerialNumbers(); }, {"SN-1", "SN-2"}, &type)
                        .isEmpty());
        EXPECT_EQ(type, 0);
    }
    // Sold from the barcode entry of invoice 1001: the scan records the serial.
    header(QStringLiteral("FENT"), 1001, QStringLiteral("000001"), 1, 1);
    EXPECT_TRUE(scanAndEnter(1001, QStringLiteral("SN-1")).isEmpty());
    EXPECT_EQ(serialRows(QStringLiteral("SN-1")),
              (QStringList{QStringLiteral("1001|1|12|000001"), QStringLiteral("2001|0|12|00001")}));
    // Scanned again onto another sale: refused, nothing recorded.
    header(QStringLiteral("FENT"), 1003, QStringLiteral("000003"), 2, 1);
    EXPECT_TRUE(scanAndEnter(1003, QStringLiteral("SN-1"))
                    .value(0)
                    .startsWith(QStringLiteral("Cet article a déjà été vendu !")));
    EXPECT_EQ(serialRows(QStringLiteral("SN-1")).size(), 2);

    // Returned by the customer on credit note 1002: its serial window takes it.
    header(QStringLiteral("FENT"), 1002, QStringLiteral("000002"), 1, -1);
    rows::Line(conn(), QStringLiteral("FDET"), 1002, 1, 12, -2, 9000, {{QStringLiteral("AVOIR"), -1}});
    {
        TFrmFact credit;
        credit.IdFact = 1002;
        credit.Avoir = -1;
        credit.FromList = true;
        credit.show();
        int type = -1;
        EXPECT_TRUE(enterSerials(
                        &credit, [&] { credit.ShowLineSerials(); }, {"SN-1"}, &type)
                        .isEmpty());
        EXPECT_EQ(type, 3);
        // A serial that was never sold cannot come back.
        const QStringList refused = enterSerials(&credit, [&] { credit.ShowLineSerials(); }, {"SN-2"});
        EXPECT_EQ(refused,
                  QStringList{QStringLiteral("Ce n° de série n'a pas été vendu : il ne peut pas être retourné !")});
    }
    // Sold again: the barcode entry of sale 1003 takes the returned unit.
    const QStringList again = scanAndEnter(1003, QStringLiteral("SN-1"));
    EXPECT_TRUE(again.isEmpty()) << again.join('|').toStdString();
    EXPECT_EQ(serialRows(QStringLiteral("SN-1")),
              (QStringList{QStringLiteral("1001|1|12|000001"), QStringLiteral("1002|3|12|000002"),
                           QStringLiteral("1003|1|12|000003"), QStringLiteral("2001|0|12|00001")}));

    // The credit note that brought it back cannot go now: the unit would
    // stand sold twice.
    {
        TFrmFact credit;
        credit.IdFact = 1002;
        credit.Avoir = -1;
        credit.FromList = true;
        credit.show();
        MsgBoxScript box({}, mrYes);
        credit.btnDelFactClick();
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("Le n° de série SN-1 retourné par cet avoir a été vendu "
                                             "depuis !\rSuppression impossible.")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT=1002")), 1);
    }

    // SN-2 returned to the supplier on purchase credit note 2002 ...
    header(QStringLiteral("FENT_H"), 2002, QStringLiteral("00002"), 1, -1);
    rows::Line(conn(), QStringLiteral("FDET_H"), 2002, 1, 12, -1, 7000, {{QStringLiteral("AVOIR"), -1}});
    {
        TFrmHA back;
        back.IdFact = 2002;
        back.Avoir = -1;
        back.show();
        int type = -1;
        EXPECT_TRUE(enterSerials(
                        &back, [&] { back.ShowSerialNumbers(); }, {"SN-2"}, &type)
                        .isEmpty());
        EXPECT_EQ(type, 4);
    }
    // ... is no longer there to be sold.
    header(QStringLiteral("FENT"), 1004, QStringLiteral("000004"), 2, 1);
    EXPECT_EQ(scanAndEnter(1004, QStringLiteral("SN-2")),
              QStringList{QStringLiteral("Ce n° de série n'a pas été saisi dans un achat")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1004")), 0);
}

TEST_F(SerialLife, APurchaseWhoseSerialWasSoldOnAnotherArticleIsKept) {
    header(QStringLiteral("FENT_H"), 2003, QStringLiteral("00003"), 1, 1);
    rows::Line(conn(), QStringLiteral("FDET_H"), 2003, 1, 12, 1, 7000);
    rows::Serial(conn(), 2003, 0, 12, QStringLiteral("SN-X"), {{QStringLiteral("NOFACT"), QStringLiteral("00003")}});
    // Sold on a line of another article: the sale's check knows the serial alone.
    header(QStringLiteral("FENT"), 1005, QStringLiteral("000005"), 1, 1);
    rows::Serial(conn(), 1005, 1, 13, QStringLiteral("SN-X"), {{QStringLiteral("NOFACT"), QStringLiteral("000005")}});
    TFrmHA purchase;
    purchase.IdFact = 2003;
    purchase.show();
    MsgBoxScript box({}, mrYes);
    purchase.btnDelFactClick();
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Des n° de série de cet achat ont été vendus !\rIl faudra "
                                         "supprimés ces n° avant de supprimer cette facture.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_H WHERE ID_FACT=2003")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE ID_FACT=2003 AND TYPE_ID=0")), 1);
}

} // namespace
