#pragma once
// A session for the purchase editor: the manager logged on in the current year,
// two suppliers, two depots, an article stocked in both and a perishable one,
// serial numbers on, and helpers that store purchases and lines directly (the
// stock triggers move the stock as for the editor's own lines).
#include <QTest>
#include <memory>
#include "purchasing/UHA.h"
#include "sales/test_doc_fixture.h"
#include "support/Rows.h"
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
        rows::Supplier(conn(), 1, QStringLiteral("FOURNISSEUR UN"), {{QStringLiteral("ADR"), QStringLiteral("BLIDA")}});
        rows::Supplier(conn(), 2, QStringLiteral("FOURNISSEUR DEUX"),
                       {{QStringLiteral("ADR"), QStringLiteral("SETIF")}});
        // The depots take their ids from their generator.
        depots[1] = rows::Depot(conn(), QStringLiteral("DEPOT CENTRAL"));
        depots[2] = rows::Depot(conn(), QStringLiteral("DEPOT NORD"));
        salestest::SetDefaultDepot(conn(), depots[1]);
        exec(QStringLiteral("UPDATE FART SET QT_ST=100, QTE_IN=0, P_VENTE=150, STK_AL=5 WHERE ID_ART=%1").arg(article));
        for (const auto& [depot, qte] : {std::pair{1, 60}, std::pair{2, 40}})
            rows::Insert(conn(), QStringLiteral("QTE_IN_DEPOT"),
                         {{QStringLiteral("ID_DEPOT"), depots[depot]},
                          {QStringLiteral("ID_ART"), article},
                          {QStringLiteral("QT_ST"), qte}});
        rows::Article(conn(), perishable, QStringLiteral("YAOURT NATURE"),
                      {{QStringLiteral("QT_ST"), 0},
                       {QStringLiteral("QTE_IN"), 0},
                       {QStringLiteral("IS_PERISSABLE"), 1},
                       {QStringLiteral("P_VENTE"), 50},
                       {QStringLiteral("STK_AL"), 0}});
    }

    // The purchase window as the menu opens it, on the settings the test gave
    // the session.
    std::unique_ptr<TFrmHA> open(qint64 id = -1, int avoir = 1) {
        salestest::StoreSessionSettings();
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
        rows::Header(conn(), QStringLiteral("FENT_H"), id, no, date,
                     {{QStringLiteral("HFACT"), QTime(10, 0)},
                      {QStringLiteral("ID_FOUR"), four},
                      {QStringLiteral("ID_CHAUF"), -1},
                      {QStringLiteral("MP"), mp},
                      {QStringLiteral("AVOIR"), avoir},
                      {QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                      {QStringLiteral("MT_VERSE"), QString::fromLatin1(verse)},
                      {QStringLiteral("USERID"), user},
                      {QStringLiteral("MTHT"), 0},
                      {QStringLiteral("MTTVA"), 0},
                      {QStringLiteral("MTREMISE"), 0},
                      {QStringLiteral("MTTMB"), 0},
                      {QStringLiteral("MT_TH"), 0}});
    }
    // An article line; the quantity as stored (signed); depot 1 or 2.
    void addPurchaseLine(qint64 id, int num, qint64 art, const char* qte, const char* pu, const char* tva = "19",
                         const char* remise = "0", int depot = 1, const char* txHuile = "0") {
        rows::Line(conn(), QStringLiteral("FDET_H"), id, num, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{QStringLiteral("TVA"), QString::fromLatin1(tva)},
                    {QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                    {QStringLiteral("ID_DEPOT"), depots[depot]},
                    {QStringLiteral("TX_HUILE"), QString::fromLatin1(txHuile)}});
    }
    void addSerial(qint64 id, int type, qint64 art, const QString& serial) {
        rows::Serial(conn(), id, type, art, serial);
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
