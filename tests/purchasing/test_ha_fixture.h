#pragma once
// A session for the purchase editor: the manager logged on in the current year,
// two suppliers, two depots, an article stocked in both and a perishable one,
// serial numbers on, and helpers that store purchases and lines directly (the
// stock triggers move the stock as for the editor's own lines).
#include <QTest>
#include <memory>
#include "purchasing/UHA.h"
#include "sales/test_doc_fixture.h"
#include "support/TestEnv.h"

namespace hatest {

using salestest::d;
using salestest::kDenied;

class HaTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        WorkingContext& wc = WC();
        wc.DefaultSupplierId = 1;
        wc.DefaultDepotId = 1;
        wc.UseSerialNumbers = true;
        wc.ShowStockQty = true;
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ADR) VALUES (1, 'FOURNISSEUR UN', 'BLIDA')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ADR) VALUES (2, 'FOURNISSEUR DEUX', 'SETIF')"));
        exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'DEPOT CENTRAL')"));
        exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'DEPOT NORD')"));
        // The depots take their ids from their generator.
        depots[1] = int(scalar(QStringLiteral("SELECT ID_DEPOT FROM FDEPOT WHERE LIBELLE='DEPOT CENTRAL'")));
        depots[2] = int(scalar(QStringLiteral("SELECT ID_DEPOT FROM FDEPOT WHERE LIBELLE='DEPOT NORD'")));
        wc.DefaultDepotId = depots[1];
        exec(QStringLiteral("UPDATE FART SET QT_ST=100, QTE_IN=0, P_VENTE=150, STK_AL=5 WHERE ID_ART=%1").arg(article));
        exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, %2, 60)")
                 .arg(depots[1])
                 .arg(article));
        exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, %2, 40)")
                 .arg(depots[2])
                 .arg(article));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST, QTE_IN, IS_PERISSABLE, P_VENTE, STK_AL) VALUES "
                            "(%1, 'YAOURT NATURE', 0, 0, 1, 50, 0)")
                 .arg(perishable));
    }

    std::unique_ptr<TFrmHA> open(qint64 id = -1, int avoir = 1) {
        auto w = std::make_unique<TFrmHA>();
        w->IdFact = id;
        w->Avoir = avoir;
        w->show();
        return w;
    }
    // A purchase header as the editor stores it.
    void addPurchase(qint64 id, const QString& no, const QDate& date, int four = 1, int mp = 2, int avoir = 1,
                     const QString& user = QStringLiteral("MANAGER"), const char* verse = "0",
                     const char* remise = "0") {
        exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, ID_CHAUF, MP, AVOIR, REMISE, "
                            "MT_VERSE, USERID, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH) VALUES (%1, '%2', '%3', "
                            "'10:00:00', %4, -1, %5, %6, %7, %8, '%9', 0, 0, 0, 0, 0)")
                 .arg(id)
                 .arg(no, d(date))
                 .arg(four)
                 .arg(mp)
                 .arg(avoir)
                 .arg(QLatin1String(remise), QLatin1String(verse), user));
    }
    // An article line; the quantity as stored (signed); depot 1 or 2.
    void addPurchaseLine(qint64 id, int num, qint64 art, const char* qte, const char* pu, const char* tva = "19",
                         const char* remise = "0", int depot = 1, const char* txHuile = "0") {
        exec(QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, "
                            "ID_DEPOT, TX_HUILE) VALUES (%1, %2, %3, %4, %5, %6, %7, 1, '1', %8, %9)")
                 .arg(id)
                 .arg(num)
                 .arg(art)
                 .arg(QLatin1String(qte), QLatin1String(pu), QLatin1String(tva), QLatin1String(remise))
                 .arg(depots[depot])
                 .arg(QLatin1String(txHuile)));
    }
    void addSerial(qint64 id, int type, qint64 art, const QString& serial) {
        exec(QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE) VALUES (%1, %2, %3, '%4')")
                 .arg(id)
                 .arg(type)
                 .arg(art)
                 .arg(serial));
    }
    QString stock(qint64 art) {
        return text(QStringLiteral("SELECT CAST(QT_ST AS NUMERIC(15,2)) || '' FROM FART WHERE ID_ART=%1").arg(art));
    }
    // Stock of the article in depot 1 or 2.
    QString depotStock(int depot, qint64 art) {
        return text(QStringLiteral("SELECT COALESCE(MAX(CAST(QT_ST AS NUMERIC(15,2))), 0) || '' FROM QTE_IN_DEPOT "
                                   "WHERE ID_DEPOT=%1 AND ID_ART=%2")
                        .arg(depots[depot])
                        .arg(art));
    }
    // The supplier payment row of a purchase number: "MONTANT|LIBELLE|CHQ", empty without one.
    QString payment(const QString& no) {
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM FVFR WHERE ID='H%1'").arg(no)) == 0) return QString();
        return text(
            QStringLiteral("SELECT MONTANT || '|' || TRIM(LIBELLE) || '|' || CHQ FROM FVFR WHERE ID='H%1'").arg(no));
    }
    qint64 count(const QString& table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    // Changes the shown header as a user does: Modifier, the change, Valider.
    void editAndSave(TFrmHA& w, const std::function<void(TFrmHA&)>& change) {
        w.btnEditClick();
        change(w);
        MsgBoxScript box({mrYes, mrYes});
        w.btnSaveClick();
    }
    void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, Qt::Key(k), mods); }

    qint64 perishable = 8;
    int depots[3] = {-1, -1, -1}; // the two depots' ids, as 1 and 2
};

} // namespace hatest
