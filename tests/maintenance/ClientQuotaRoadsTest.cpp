// The roads that bring a whole sale from elsewhere, the exchange import and
// the copy into another dossier, count it against its customer's quota where
// it lands, as every sale counts; the Part's checks stay with the windows that
// make the sale.
#include <functional>
#include "maintenance/ExchangeDocs.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/UImpFromNardex.h"
#include "sales/DossierCopy.h"
#include "sales/test_doc_fixture.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"

using namespace salestest;

namespace {

class QuotaRoads : public SalesTest {};

} // namespace

TEST_F(QuotaRoads, AnImportedOrCopiedSaleCountsForItsCustomerWhereItLands) {
    DossierDb other;
    sqltest::exec(other.conn(), QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (1, 'CLIENT UN')"));
    for (fb::Connection* c : {&conn(), &other.conn()}) {
        sqltest::exec(*c,
                      QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, 7, 5, 1)"));
        c->Commit();
    }
    exec(QStringLiteral("UPDATE FART SET CODE_B='6130000000017', TVA=19, P_VENTE=100 WHERE ID_ART=7"));
    struct Road {
        const char* name;
        std::function<qint64()> run; // the sale written
        fb::Connection* where;
        const char* taken; // the customer's QTE_P there after
    };
    const Road roads[] = {
        {"exchange import",
         [&] {
             std::vector<exch::TExchangeDocRec> doc = mtest::OneArticleDocument(
                 QStringLiteral("V"), QStringLiteral("000090"), QStringLiteral("CLIENT UN"), today());
             doc[0].MtHt = Money(300);
             doc[0].MtTva = Money(57);
             doc[1].Tva = Money(19);
             exch::ImportOutcome out;
             exch::ImportDocuments(*DM(), *exch::ExchangeKindOf("V"), doc, out);
             return out.lastId;
         },
         &conn(), "4.00"},
        {"copy to another dossier",
         [&] {
             addInvoice(1006, QStringLiteral("000106"), today());
             addLine(QStringLiteral("FDET"), 1006, 1, "2", "100");
             doccopy::CopyInput in;
             in.idFact = 1006;
             in.targetUserId = 1;
             in.today = today();
             const doccopy::CopyResult copied = doccopy::CopyInvoice(conn(), other.conn(), in);
             other.conn().Commit();
             return copied.id;
         },
         &other.conn(), "3.00"},
    };
    for (const Road& r : roads) {
        EXPECT_GT(r.run(), 0) << r.name;
        conn().Commit();
        EXPECT_EQ(sqltest::text(*r.where, QStringLiteral("SELECT QTE_P || '' FROM T_QUOTA_CLT WHERE ID_CLIENT=1")),
                  QLatin1String(r.taken))
            << r.name;
    }
}
