/*
 * Answers whether articles are followed by serial number and how many sale serials an invoice
 * holds, by reading T_NO_SERIE through the connection of the given TDM. Purchases and sales share
 * that table and are told apart by TYPE_ID. ArticleHasSerials and SaleSerialCount look at a single
 * article, while ArticlesWithSerials settles a whole list in one query. Nothing is kept between
 * calls and nothing is written.
 */
#include "sales/LineSerials.h"

#include <QString>

#include "core/UDM.h"
#include "fb/Query.h"

namespace doc {

namespace {
// The TYPE_ID values bound into the queries below; they must match those stored in T_NO_SERIE.
constexpr int kPurchase = 0;
constexpr int kSale = 1;
} // namespace

bool ArticleHasSerials(TDM& dm, qint64 idArt) {
    // FIRST 1 ends the search at the first match: only the existence of a row matters, so Eof()
    // right after Open() gives the answer.
    fb::Query q(dm.NARDEX,
                QStringLiteral("SELECT FIRST 1 1 FROM T_NO_SERIE WHERE (TYPE_ID=:TYPE_ID) AND "
                               "(ID_ART=:ID_ART)"));
    q.ParamByName(QStringLiteral("TYPE_ID")).AsInteger(kPurchase);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    return !q.Eof();
}

qint64 SaleSerialCount(TDM& dm, qint64 idFact, qint64 idArt) {
    fb::Query q(dm.NARDEX,
                QStringLiteral("SELECT COUNT(*) AS NB_SERIE FROM T_NO_SERIE WHERE (ID_FACT=:ID_FACT) AND "
                               "(TYPE_ID=:TYPE_ID) AND (ID_ART=:ID_ART)"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.ParamByName(QStringLiteral("TYPE_ID")).AsInteger(kSale);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    // COUNT(*) without grouping gives one row even when nothing matches, so the field can be read
    // without testing Eof(); no serials give 0.
    return q.FieldByName(QStringLiteral("NB_SERIE")).AsInteger();
}

QSet<qint64> ArticlesWithSerials(TDM& dm, qint64 idFact, const QList<qint64>& articles) {
    QSet<qint64> wanted;
    // Ids of 0 or below stand for no article here, and the set drops duplicates: 5, 0, 5, 9 leaves
    // 5 and 9. With nothing left the query is not run.
    for (const qint64 a : articles)
        if (a > 0) wanted.insert(a);
    QSet<qint64> out;
    if (wanted.isEmpty()) return out;
    // One reading of the serial table's articles: bought ones anywhere, sold
    // ones on this invoice.
    fb::Query q(dm.NARDEX,
                QStringLiteral("SELECT DISTINCT ID_ART FROM T_NO_SERIE WHERE (TYPE_ID=:PURCHASE) OR "
                               "((TYPE_ID=:SALE) AND (ID_FACT=:ID_FACT))"));
    q.ParamByName(QStringLiteral("PURCHASE")).AsInteger(kPurchase);
    q.ParamByName(QStringLiteral("SALE")).AsInteger(kSale);
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    for (q.Open(); !q.Eof(); q.Next()) {
        const qint64 a = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        // The query is not limited to the wanted articles, so its rows are filtered here.
        if (wanted.contains(a)) out.insert(a);
    }
    return out;
}

QString SerialReminder() { return QStringLiteral("N'oubliez pas de mettre à jour les n° de série !"); }

} // namespace doc
