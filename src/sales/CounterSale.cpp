/*
 * Holds the counter sale's rules over the database: its customer, the article a scanned code
 * stands for, the depot, the totals and the payment. A scan tries FindScannedArticle, then
 * FindScannedSerial, both filling the same ScannedArticle. Totals are computed from the stored
 * FDET lines and written to the FENT header by WriteCounterFollowUp. Payments sit in FVCR under
 * the sale's number and customer, so a sale that changes number must have its payment moved, which
 * the follow-up also does. The one state kept here is the export hook, which has to be set before
 * it can run.
 */
#include "sales/CounterSale.h"
#include "core/HookSlots.h"

#include "core/USession.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "documents/DocKinds.h"
#include "documents/LineWriter.h"
#include "documents/PaymentRow.h"
#include "masterdata/PartyRules.h"

// Only looks the customer up, and returns -1 when there is none. If several share the name, the
// lowest id wins, as in EnsureCounterClient, so both settle on the same one.
qint64 CounterClientId(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("SELECT FIRST 1 ID_CLIENT FROM FCL WHERE NOM=:NOM ORDER BY ID_CLIENT"));
    q.ParamByName(QStringLiteral("NOM")).AsString(kCounterClientName);
    q.Open();
    return q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
}

// Finds the counter's customer or creates it, search and creation being in the same WriteStep. A
// customer just created is returned with category 0.
CounterClient EnsureCounterClient(TDM& dm) {
    CounterClient cl;
    dm.WriteStep([&] {
        fb::Query q(dm.NARDEX,
                    QStringLiteral("SELECT FIRST 1 ID_CLIENT, ID_CAT FROM FCL WHERE NOM=:NOM ORDER BY ID_CLIENT"));
        q.ParamByName(QStringLiteral("NOM")).AsString(kCounterClientName);
        q.Open();
        if (!q.Eof()) {
            cl.id = q.FieldByName(QStringLiteral("ID_CLIENT")).AsInteger();
            cl.category = int(q.FieldByName(QStringLiteral("ID_CAT")).AsInteger());
            return;
        }
        q.Close();
        cl.id = dm.GenId(QStringLiteral("GEN_ID_CLIENT"));
        cl.category = 0;
        NewPartyWriter(dm.NARDEX, PartySide::Customer, WC().CurrentUserName.trimmed().left(20))
            .Write(cl.id, kCounterClientName, SessionToday());
    });
    return cl;
}

bool CounterPricesIncludeTax(fb::Connection& c, qint64 idFact) {
    return LinePricesOf(c, idFact) == LinePrices::TaxInclusive;
}

namespace {
// readArticle fetches these columns by name, so a column it reads must be listed here; the queries
// that feed it share this list.
const QString kArticleColumns = QStringLiteral("ID_ART, DESIG, P_HA, P_VENTE, TVA, PV1, PV2, PV3, PV4");

// When there is no row, art is left untouched, so a caller can try one query after another on the
// same art.
bool readArticle(fb::Query& q, ScannedArticle* art) {
    q.Open();
    if (q.Eof()) return false;
    art->idArt = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
    art->desig = q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed();
    art->pHa = q.FieldByName(QStringLiteral("P_HA")).AsDecimal();
    art->pVente = q.FieldByName(QStringLiteral("P_VENTE")).AsDecimal();
    art->tva = q.FieldByName(QStringLiteral("TVA")).AsDecimal();
    // PV1 goes to pv[0], up to PV4 in pv[3].
    for (int i = 0; i < 4; ++i) art->pv[i] = q.FieldByName(QStringLiteral("PV%1").arg(i + 1)).AsDecimal();
    return true;
}
} // namespace

// Tries the article's own barcode, then the extra codes of table CODE_B, then the reference; the
// first match wins. A code that is one article's barcode and another's reference gives the first.
// absentFromExtra may be null; it turns true when the extra codes were searched without a match,
// even if the reference then finds the article.
bool FindScannedArticle(fb::Connection& c, const QString& code, ScannedArticle* art, bool* absentFromExtra) {
    if (absentFromExtra) *absentFromExtra = false;
    {
        fb::Query q(c, QStringLiteral("SELECT FIRST 1 %1 FROM FART WHERE CODE_B=:CODE").arg(kArticleColumns));
        q.ParamByName(QStringLiteral("CODE")).AsString(code);
        if (readArticle(q, art)) return true;
    }
    qint64 extraId = -1;
    {
        fb::Query q(c, QStringLiteral("SELECT FIRST 1 ID_ART FROM CODE_B WHERE CODE_B=:CODE"));
        q.ParamByName(QStringLiteral("CODE")).AsString(code);
        q.Open();
        if (!q.Eof()) extraId = q.FieldByIndex(0).AsInteger();
    }
    // An extra code whose article no longer exists falls through to the reference search, with
    // absentFromExtra still false.
    if (extraId >= 0) {
        fb::Query q(c, QStringLiteral("SELECT %1 FROM FART WHERE ID_ART=:ID_ART").arg(kArticleColumns));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(extraId);
        if (readArticle(q, art)) return true;
    } else if (absentFromExtra) {
        *absentFromExtra = true;
    }
    fb::Query q(c, QStringLiteral("SELECT FIRST 1 %1 FROM FART WHERE REF=:REF").arg(kArticleColumns));
    q.ParamByName(QStringLiteral("REF")).AsString(code);
    return readArticle(q, art);
}

// True means the code is a known serial number, not that the unit can be sold: when refusal is
// filled, art is not. False means no purchase is known for it, or its article could not be read.
// refusal must not be null, as it is written without a test.
bool FindScannedSerial(fb::Connection& c, const QString& code, ScannedArticle* art, QString* refusal) {
    const serials::SerialState state = serials::StateOf(c, code);
    if (state.purchaseArticle < 0) return false;
    // The unit must be there to be sold: bought, and not sold since.
    *refusal = serials::Refusal(c, code, serials::kSold);
    if (!refusal->isEmpty()) return true;
    fb::Query q(c, QStringLiteral("SELECT %1 FROM FART WHERE ID_ART=:ID_ART").arg(kArticleColumns));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(state.purchaseArticle);
    if (!readArticle(q, art)) return false;
    // Set last, once the article has been read; FindScannedArticle leaves this field alone.
    art->serial = code;
    return true;
}

Money BracketPrice(fb::Connection& c, qint64 idArt, Money qte) { return doc::BracketPriceOf(c, idArt, qte); }

// Fixes what does not vary at the counter, the sale kind and tax-inclusive prices; the customer,
// article and quantity come from the caller.
doc::PriceQuery CounterPriceQuery(const CounterClient& client, qint64 idArt, Money qte) {
    doc::PriceQuery q;
    q.kind = doc::KindSale;
    q.idArt = idArt;
    q.idClient = client.id;
    q.category = client.category;
    q.quantity = qte;
    q.prices = LinePrices::TaxInclusive;
    return q;
}

// A fragment for a WHERE clause: the query that uses it must bind ID_CLIENT. A null PRIX_TTC
// counts as 0, so such a sale does not match.
const QString& CounterSaleCondition() {
    static const QString sql = QStringLiteral("ID_CLIENT=:ID_CLIENT AND COALESCE(PRIX_TTC, 0)=1");
    return sql;
}

// The rule the till tickets' trigger follows, read from the database at the
// time of the sale: another workstation's change of the default depot holds
// here at once.
int CounterDepot(fb::Connection& c) { return doc::CounterDepotOf(c); }

const QString kCounterDepotMissing = QStringLiteral(
    "Plusieurs dépôts existent et aucun n'est le dépôt par défaut : la vente au comptoir ne sait pas de quel "
    "dépôt sortir le stock.\rChoisissez le dépôt par défaut (« Dépôt » de l'onglet « Facturation » des "
    "Paramètres), puis recommencez.");

// An empty answer means the sale may go on. With no depot found, the sale is refused only if
// FDEPOT has at least one row; a database without depots sells normally.
QString CounterDepotRefusal(fb::Connection& c) {
    if (CounterDepot(c) != -1) return QString();
    fb::Query q(c, QStringLiteral("SELECT FIRST 1 1 FROM FDEPOT"));
    q.Open();
    return q.Eof() ? QString() : kCounterDepotMissing;
}

TotalsStrategy CounterTotalsStrategy() { return TaxInclusiveSalesTotals(); }

// The lines are taken by value so that they can be moved into the input without another copy.
DocTotalsValue CounterTotalsOf(std::vector<TotalsLine> lines) {
    TotalsInput in;
    in.strategy = CounterTotalsStrategy();
    in.paymentMode = 0;
    in.stamp = WC().Stamp();
    in.lines = std::move(lines);
    return DocTotals(in);
}

// StoredCounterLines reads these columns by position, 0 to 5, so their order here and there must
// change together.
const QString& CounterLinesSql() {
    static const QString sql =
        QStringLiteral("SELECT QTE, P_UNIT, REMISE, TVA, TX_HUILE, NUM FROM FDET WHERE ID_FACT=:ID_FACT ORDER BY NUM");
    return sql;
}

std::vector<TotalsLine> StoredCounterLines(fb::Connection& c, qint64 idFact, std::vector<int>* nums) {
    fb::Query q(c, CounterLinesSql());
    return StoredCounterLines(q, idFact, nums);
}

// Works on a query the caller supplies and closes it at the end, so one query can serve several
// sales. nums receives each line's NUM in the same order as the lines; it is appended to, not
// cleared, so pass it empty.
std::vector<TotalsLine> StoredCounterLines(fb::Query& q, qint64 idFact, std::vector<int>* nums) {
    std::vector<TotalsLine> lines;
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    for (q.Open(); !q.Eof(); q.Next()) {
        lines.push_back(TotalsLine{q.FieldByIndex(0).AsDecimal(), q.FieldByIndex(1).AsDecimal(),
                                   q.FieldByIndex(2).AsDecimal(), q.FieldByIndex(3).AsDecimal(),
                                   q.FieldByIndex(4).AsDecimal()});
        if (nums) nums->push_back(int(q.FieldByIndex(5).AsInteger()));
    }
    q.Close();
    return lines;
}

DocTotalsValue CounterTotals(fb::Connection& c, qint64 idFact) {
    return CounterTotalsOf(StoredCounterLines(c, idFact));
}

QString CounterPaymentText(const QString& number, const QDate& today) {
    return QStringLiteral("Vente Comptoir N° ") + number.trimmed() + QStringLiteral(" du ") + FormatDate(today);
}

// Recomputes the totals from the stored lines, for callers that do not have them; the overload
// taking t trusts the totals it is given.
DocTotalsValue WriteCounterFollowUp(TDM& dm, const CounterSaleRef& sale) {
    const DocTotalsValue t = CounterTotals(dm.NARDEX, sale.idFact);
    WriteCounterFollowUp(dm, sale, t);
    return t;
}

// The statement grows with the optional arguments. A null discount leaves REMISE and TYPE_REM as
// stored, and its parameters are bound only when the text contains them. A non-null stamp asks for
// CPT_MODIF as it stands after the update.
void WriteInvoiceAmounts(fb::Connection& c, qint64 idFact, const DocTotalsValue& t, const HeaderDiscount* discount,
                         std::optional<qint64>* stamp) {
    fb::Query h(c,
                QStringLiteral("UPDATE FENT SET MTHT=:MTHT, MTTVA=:MTTVA, MTREMISE=:MTREMISE, MTTMB=:MTTMB, "
                               "MT_TH=:MT_TH") +
                    (discount ? QStringLiteral(", REMISE=:REMISE, TYPE_REM=:TYPE_REM") : QString()) +
                    QStringLiteral(" WHERE ID_FACT=:ID_FACT") +
                    (stamp ? QStringLiteral(" RETURNING CPT_MODIF") : QString()));
    h.ParamByName(QStringLiteral("MTHT")).AsDecimal(t.amountHT);
    h.ParamByName(QStringLiteral("MTTVA")).AsDecimal(t.amountTVA);
    h.ParamByName(QStringLiteral("MTREMISE")).AsDecimal(t.discount);
    h.ParamByName(QStringLiteral("MTTMB")).AsDecimal(t.stampDuty);
    h.ParamByName(QStringLiteral("MT_TH")).AsDecimal(t.oilTax);
    if (discount) {
        h.ParamByName(QStringLiteral("REMISE")).AsDecimal(discount->value);
        h.ParamByName(QStringLiteral("TYPE_REM")).AsString(DiscountKindOf(discount->asAmount));
    }
    h.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    const qint64 rows = h.ExecSQL();
    if (stamp) {
        // Cleared first, so that an update matching no row gives the caller no stamp instead of an
        // earlier one.
        stamp->reset();
        if (rows > 0 && !h.FieldByIndex(0).IsNull()) *stamp = h.FieldByIndex(0).AsInteger();
    }
}

namespace {
// The sale's payment row of `amount`, right after the sale's own moment, as
// every document's row: a balance read around the sale sees its payment
// with it.
void writeCounterPaymentRow(TDM& dm, const CounterSaleRef& sale, Money amount) {
    PaymentRowWrite w;
    w.prefix = QStringLiteral("F");
    // Both numbers are the current one: the row is replaced under that number. Moving a payment
    // from an old number is WriteCounterFollowUp's work.
    w.loadedNumber = sale.number;
    w.number = sale.number;
    w.partyId = sale.idClient;
    w.docDate = sale.date;
    w.time = PaymentRowTime(sale.time.isValid() ? sale.time : QTime::currentTime());
    w.userName = WC().CurrentUserName;
    w.today = SessionToday();
    w.row.amount = amount;
    // The text carries the session's day, while docDate above carries the sale's.
    w.row.text = CounterPaymentText(sale.number, w.today).left(kPaymentTextLength);
    ReplacePaymentRow(dm, w);
}
} // namespace

// Writes the header amounts, then moves the payment if the number changed, and returns the
// header's new CPT_MODIF. An empty loadedNumber means the number is unchanged.
std::optional<qint64> WriteCounterFollowUp(TDM& dm, const CounterSaleRef& sale, const DocTotalsValue& t) {
    std::optional<qint64> stamp;
    WriteInvoiceAmounts(dm.NARDEX, sale.idFact, t, nullptr, &stamp);
    // A new number: what was paid moves with the sale.
    const QString loaded = sale.loadedNumber.isEmpty() ? sale.number : sale.loadedNumber;
    if (loaded.trimmed() == sale.number.trimmed()) return stamp;
    // The sum has to be read before the row is deleted. Renumbered from 12 to 15 with 300 paid,
    // the sale has its 300 read under 12, that row deleted and one of 300 written under 15. An
    // unpaid sale gets no row of zero.
    const Money paid = CounterPaidAmount(dm.NARDEX, loaded, sale.idClient);
    DeletePaymentRow(dm.NARDEX, QStringLiteral("F"), loaded, sale.idClient, false);
    if (!paid.isZero()) writeCounterPaymentRow(dm, sale, paid);
    return stamp;
}

// Adds up the customer's rows under this number. A blank number gives zero without a query, and
// SUM over no rows is null, which is also read as zero.
Money CounterPaidAmount(fb::Connection& c, const QString& number, qint64 partyId) {
    if (number.trimmed().isEmpty()) return Money();
    fb::Query q(c, QStringLiteral("SELECT SUM(MONTANT) FROM FVCR WHERE ID=:ID AND ID_CLIENT=:ID_CLIENT"));
    q.ParamByName(QStringLiteral("ID")).AsString(PaymentRowId(QStringLiteral("F"), number));
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(partyId);
    q.Open();
    return q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
}

// Keeps two figures apart: amount goes to the payment row, handed to MT_RECU. For a sale of 850
// paid with 1000, that is 850 and 1000. MATCHING on ID_FACT keeps one T_VENTE_REGLEE row per sale,
// so paying again overwrites it.
void WriteCounterPayment(TDM& dm, const CounterSaleRef& sale, Money amount, Money handed) {
    writeCounterPaymentRow(dm, sale, amount);
    fb::Query q(dm.NARDEX,
                QStringLiteral("UPDATE OR INSERT INTO T_VENTE_REGLEE (ID_FACT, MT_RECU, DATE_REG, USERID) "
                               "VALUES (:ID_FACT, :MT_RECU, :DATE_REG, :USERID) MATCHING (ID_FACT)"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(sale.idFact);
    q.ParamByName(QStringLiteral("MT_RECU")).AsDecimal(handed);
    q.ParamByName(QStringLiteral("DATE_REG")).AsDateTime(SessionNow());
    q.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName.left(20));
    q.ExecSQL();
}

namespace {
HookSlot<CounterExchangeExportFn> g_exchangeExport("CounterExchangeExport");
} // namespace

void SetCounterExchangeExport(CounterExchangeExportFn fn) { g_exchangeExport.set(std::move(fn)); }
bool CounterExchangeExportReady() { return g_exchangeExport.ready(); }
// Does nothing when no export has been set. ExportSale asks CounterExchangeExportReady first, so
// that it does not fill its basket for nothing.
void RunCounterExchangeExport(QWidget* parent) {
    if (g_exchangeExport.ready()) g_exchangeExport.get()(parent);
}
