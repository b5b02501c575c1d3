/*
 * Counts what customers take against their article quotas, and decides whether a sale may go past
 * a quota or the credit ceiling. Counting starts from a line's change, a whole document or a batch
 * of invoices, finds the customer in the document's header unless the caller passes him, and ends
 * as an update of QTE_P in T_QUOTA_CLT. The checks write nothing: they return whether the caller
 * may go on, in some cases after a message or a question. The totals at the end recompute
 * tax-inclusive amounts from stored lines, or read the one the header gives.
 */
#include "documents/ClientLimits.h"

#include <QStringList>
#include <QTime>
#include <optional>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "money/Figures.h"
#include "documents/DocKinds.h"
#include "documents/DocModel.h"
#include "documents/LineChecks.h"
#include "ui/UMsgBox.h"

namespace doc {

namespace {

// An article line of the quota's reckoning: a real article, an article line.
const char* const kCountedLine = "ID_ART > 0 AND COALESCE(CTL, '1') = '1'";

// The quantities the document's counted lines hold, per article.
std::map<qint64, Money> documentQuantities(fb::Connection& c, const LineTable& t, qint64 idFact) {
    // Quantities keep their sign: an article at 5 on one line and -2 on another sums to 3. An
    // article whose quantities are all NULL has a NULL sum and is left out.
    std::map<qint64, Money> sums;
    fb::Query q(c,
                QStringLiteral("SELECT ID_ART, SUM(QTE) FROM ") + t.name +
                    QStringLiteral(" WHERE ID_FACT=:ID_FACT AND ") + QLatin1String(kCountedLine) +
                    QStringLiteral(" GROUP BY ID_ART"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    for (q.Open(); !q.Eof(); q.Next())
        if (!q.FieldByIndex(1).IsNull()) sums[q.FieldByIndex(0).AsInteger()] = q.FieldByIndex(1).AsDecimal();
    return sums;
}

// With sign -1 a sum of 5 becomes a change of -5, and a sum of -2 becomes 2.
void countAll(fb::Connection& c, qint64 idClient, const std::map<qint64, Money>& sums, int sign) {
    for (const auto& [idArt, qte] : sums) CountQuota(c, idClient, idArt, qte * Money(sign));
}

} // namespace

bool CountsQuota(const QString& table) { return table.compare(QLatin1String("FDET"), Qt::CaseInsensitive) == 0; }

std::map<qint64, Money> DocumentQuotaQuantities(fb::Connection& c, const QString& table, qint64 idFact) {
    // A table that does not count returns before its line table is looked up.
    if (!CountsQuota(table)) return {};
    return documentQuantities(c, CheckedLineTable(table), idFact);
}

qint64 DocumentClient(fb::Connection& c, const QString& table, qint64 idFact) {
    if (!CountsQuota(table)) return -1;
    const LineTable& t = CheckedLineTable(table);
    fb::Query q(c, QStringLiteral("SELECT ID_CLIENT FROM ") + t.header + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    // A missing document and a header without a customer both give -1, which CountQuota ignores.
    return q.Eof() || q.FieldByIndex(0).IsNull() ? -1 : q.FieldByIndex(0).AsInteger();
}

void CountQuota(fb::Connection& c, qint64 idClient, qint64 idArt, Money change) {
    if (change.isZero() || idClient < 0 || idArt <= 0) return;
    // The update matches no row when the customer has no quota for the article, and none is
    // inserted. MAXVALUE stops at zero: 3 taken with a change of -5 leaves 0, and a NULL QTE_P
    // starts from 0.
    fb::Query q(c,
                QStringLiteral("UPDATE T_QUOTA_CLT SET QTE_P=MAXVALUE(COALESCE(QTE_P, 0) + :QTE, 0) "
                               "WHERE (ID_ART=:ID_ART) AND (ID_CLIENT=:ID_CLIENT)"));
    q.ParamByName(QStringLiteral("QTE")).AsDecimal(change);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idClient);
    q.ExecSQL();
}

void CountLineQuota(fb::Connection& c, const QString& table, qint64 idFact, qint64 idArt, Money change) {
    // The cheap tests come first, so a change that cannot count does not read the header.
    if (change.isZero() || idArt <= 0 || !CountsQuota(table)) return;
    CountQuota(c, DocumentClient(c, table, idFact), idArt, change);
}

// Besides the statement, it remembers only the last document seen, so lines that arrive grouped by
// document cost one header read per document. The connection is held by reference and must outlive
// the counter.
struct LineQuotaCounter::Impl {
    fb::Connection& c;
    QString table;
    bool counts;
    qint64 idFact = 0;
    qint64 client = -1;
    bool anyQuota = false; // the customer has a quota row
    std::optional<fb::Query> update;
};

LineQuotaCounter::LineQuotaCounter(fb::Connection& c, const QString& table)
    : d(new Impl{c, table, CountsQuota(table), 0, -1, false, std::nullopt}) {}

LineQuotaCounter::~LineQuotaCounter() { delete d; }

void LineQuotaCounter::count(qint64 idFact, qint64 idArt, Money change) {
    if (!d->counts || change.isZero() || idArt <= 0) return;
    // The customer is read again only when the document changes. If a header gets another customer
    // between two lines of the same document, the second line still counts for the first customer.
    if (idFact != d->idFact) {
        d->idFact = idFact;
        d->client = DocumentClient(d->c, d->table, idFact);
        d->anyQuota = false;
        if (d->client >= 0) {
            fb::Query q(d->c, QStringLiteral("SELECT FIRST 1 1 FROM T_QUOTA_CLT WHERE ID_CLIENT=:ID_CLIENT"));
            q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(d->client);
            q.Open();
            d->anyQuota = !q.Eof();
        }
    }
    // A customer without a quota row has nothing counted.
    if (d->client < 0 || !d->anyQuota) return;
    // Built at the first line that really counts, then kept across documents; only its parameters
    // change.
    if (!d->update)
        d->update.emplace(d->c,
                          QStringLiteral("UPDATE T_QUOTA_CLT SET QTE_P=MAXVALUE(COALESCE(QTE_P, 0) + :QTE, 0) "
                                         "WHERE (ID_ART=:ID_ART) AND (ID_CLIENT=:ID_CLIENT)"));
    d->update->ParamByName(QStringLiteral("QTE")).AsDecimal(change);
    d->update->ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    d->update->ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(d->client);
    d->update->ExecSQL();
}

// Reads the quantity from the stored line, so it must run while the line still exists. A line of 5
// gives a change of -5; a credit line of -2 gives 2, which raises the quantity taken again. Lines
// that are not counted, or have no quantity, change nothing.
void GiveBackLineQuota(fb::Connection& c, const QString& table, qint64 idFact, int num) {
    if (!CountsQuota(table)) return;
    const LineTable& t = CheckedLineTable(table);
    fb::Query q(c,
                QStringLiteral("SELECT ID_ART, QTE FROM ") + t.name +
                    QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM AND ") + QLatin1String(kCountedLine));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
    q.Open();
    if (q.Eof() || q.FieldByIndex(1).IsNull()) return;
    const qint64 idArt = q.FieldByIndex(0).AsInteger();
    const Money qte = q.FieldByIndex(1).AsDecimal();
    q.Close();
    CountLineQuota(c, table, idFact, idArt, Money(0) - qte);
}

void CountDocumentQuota(fb::Connection& c, const QString& table, qint64 idFact, int sign) {
    if (!CountsQuota(table)) return;
    const qint64 client = DocumentClient(c, table, idFact);
    if (client < 0) return;
    // Any sign that is not negative counts as 1, zero included.
    countAll(c, client, documentQuantities(c, CheckedLineTable(table), idFact), sign < 0 ? -1 : 1);
}

// One statement does the work of CountDocumentQuota for the whole range, both ids included. The
// text in `lines` repeats the kCountedLine condition with the alias L, so the two must change
// together.
void CountSalesQuotaBetween(fb::Connection& c, qint64 firstId, qint64 lastId) {
    const QString lines = QStringLiteral(
        "FROM FDET L JOIN FENT H ON H.ID_FACT = L.ID_FACT WHERE H.ID_FACT BETWEEN :D AND :F AND "
        "H.ID_CLIENT = Q.ID_CLIENT AND L.ID_ART = Q.ID_ART AND L.ID_ART > 0 AND COALESCE(L.CTL, '1') = '1'");
    // The same joined lines serve twice: once to sum the quantities, once in EXISTS so that quota
    // rows without a line in the range are not touched. With 4 taken and lines of 5 and -2, QTE_P
    // becomes 7.
    fb::Query q(c,
                QStringLiteral("UPDATE T_QUOTA_CLT Q SET QTE_P = MAXVALUE(COALESCE(QTE_P, 0) + "
                               "COALESCE((SELECT SUM(L.QTE) %1), 0), 0) WHERE EXISTS (SELECT 1 %1)")
                    .arg(lines));
    q.ParamByName(QStringLiteral("D")).AsInteger(firstId);
    q.ParamByName(QStringLiteral("F")).AsInteger(lastId);
    q.ExecSQL();
}

void MoveDocumentQuota(fb::Connection& c, const QString& table, qint64 idFact, qint64 fromClient, qint64 toClient) {
    if (fromClient == toClient || !CountsQuota(table)) return;
    // The sums come from the lines alone and both customers are passed in, so it does not matter
    // whether the header already names the new one. A negative id on either side is skipped by
    // CountQuota.
    const std::map<qint64, Money> sums = documentQuantities(c, CheckedLineTable(table), idFact);
    countAll(c, fromClient, sums, -1);
    countAll(c, toClient, sums, 1);
}

bool QuotasAllow(qint64 idClient, const std::map<qint64, Money>& adds) {
    if (idClient < 0) return true;
    // The articles the customer has a quota for, read once with their names.
    std::map<qint64, QString> names;
    {
        // The LEFT JOIN keeps a quota whose article is no longer in FART; its name is then empty,
        // but the quota is still checked.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT Q.ID_ART, A.DESIG FROM T_QUOTA_CLT Q LEFT JOIN FART A ON "
                                   "A.ID_ART = Q.ID_ART WHERE Q.ID_CLIENT=:ID_CLIENT"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idClient);
        for (q.Open(); !q.Eof(); q.Next())
            if (!q.FieldByIndex(0).IsNull())
                names.emplace(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString().trimmed());
    }
    for (const auto& [idArt, qte] : adds) {
        // Only additions can exceed a quota, so zero and negative quantities are not checked.
        if (!(qte > Money(0))) continue;
        const auto found = names.find(idArt);
        if (found == names.end()) continue;
        const QString lead = QString::number(idArt) + QStringLiteral(" - ") + found->second;
        // Stops at the first article refused, so the later ones are not checked.
        if (!QuotaAllows(idClient, idArt, qte, Money(), lead)) return false;
    }
    return true;
}

// Only credit purchases with a ceiling above 0 are tested; an `avoir` of -1 passes whatever is
// owed.
bool CeilingAllows(int mp, int avoir, Money creditMax, Money owed) {
    if (mp != pmTerm || avoir == -1 || !(creditMax > Money(0))) return true;
    const int action = WC().CreditLimitAction;
    // Owing exactly the ceiling passes: at 1000, an owed amount of 1000 is accepted and 1000.01 is
    // not.
    if (action == 0 || !(creditMax < owed)) return true;
    const QString text = QStringLiteral("Ce client a dépassé le seuil maximum autorisé !");
    if (action == 1) {
        InfoBox(text);
        return false;
    }
    // Reached with any action other than 0 and 1; only an explicit yes lets the change go on.
    return MsgBox(text + QStringLiteral("\rVoulez-vous continuer ?"), mtConfirmation, mbYesNo) == mrYes;
}

bool CustomerCeilingAllows(fb::Connection& c, qint64 idClient, int mp, int avoir, Money growth) {
    // Repeats the tests of CeilingAllows so that neither the ceiling nor the balance is read when
    // the answer is already known.
    if (!(growth > Money(0)) || idClient < 0 || mp != pmTerm || avoir == -1) return true;
    fb::Query q(c, QStringLiteral("SELECT CREDIT_MAX FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idClient);
    q.Open();
    const Money creditMax = q.Eof() || q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
    q.Close();
    if (!(creditMax > Money(0)) || WC().CreditLimitAction == 0) return true;
    // The stored balance must not yet include `growth`, or it would count twice. A balance of 900
    // and a growth of 200 give 1100 owed, past a ceiling of 1000.
    const Money balance = PartyBalanceAt(c, PartySide::Customer, idClient, SessionToday(), QTime(), WC().ExerciseYear);
    return CeilingAllows(mp, avoir, creditMax, balance + growth);
}

namespace {
// A given quantity or unit price replaces the stored one; discount, VAT and oil rate still come
// from the line.
Money storedLineTotal(fb::Connection& c, const QString& table, qint64 idFact, int num,
                      const std::optional<Money>& quantity, const std::optional<Money>& unitPrice) {
    const LineTable& t = CheckedLineTable(table);
    if (!t.has(QStringLiteral("P_UNIT"))) return Money();
    fb::Query q(c, QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
    q.Open();
    if (q.Eof()) return Money();
    // The columns differ from one table to another, hence SELECT * and this test: a column the
    // table lacks, or a NULL, reads as zero.
    auto value = [&](const char* col) {
        if (!t.has(QLatin1String(col))) return Money();
        fb::Field& f = q.FieldByName(QLatin1String(col));
        return f.IsNull() ? Money() : f.AsDecimal();
    };
    // The stored sign is dropped, so a credit line of -3 totals like a line of 3. A quantity
    // passed in is used as it is.
    const Money qte = quantity ? *quantity : value("QTE").abs();
    const Money price = unitPrice ? *unitPrice : value("P_UNIT"), remise = value("REMISE"), tva = value("TVA"),
                oil = value("TX_HUILE");
    q.Close();
    // Only sales invoices look up how their prices are meant; the other tables' prices are taken
    // as pre-tax.
    const LinePrices prices = CountsQuota(table) ? LinePricesOf(c, idFact) : LinePrices::PreTax;
    return LineTotal(price, qte, remise, tva, oil, prices);
}
} // namespace

Money StoredLinesTotal(fb::Connection& c, const QString& table, qint64 idFact, std::optional<Money> vat) {
    const LineTable& t = CheckedLineTable(table);
    if (!t.has(QStringLiteral("P_UNIT"))) return Money();
    const LinePrices prices = CountsQuota(table) ? LinePricesOf(c, idFact) : LinePrices::PreTax;
    QStringList cols{QStringLiteral("QTE"), QStringLiteral("P_UNIT")};
    // A literal 0 stands in for a column the table lacks, so the field positions read below stay
    // the same for every table.
    for (const char* col : {"REMISE", "TVA", "TX_HUILE"})
        cols << (t.has(QLatin1String(col)) ? QStringLiteral("COALESCE(%1, 0)").arg(QLatin1String(col))
                                           : QStringLiteral("0"));
    fb::Query q(c,
                QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + t.name +
                    QStringLiteral(" WHERE ID_FACT=:ID_FACT AND ") + QLatin1String(kCountedLine));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    Money total;
    for (q.Open(); !q.Eof(); q.Next()) {
        // A line without a quantity or a price adds nothing.
        if (q.FieldByIndex(0).IsNull() || q.FieldByIndex(1).IsNull()) continue;
        // Each line is totalled by itself, then added. A given `vat` replaces the rate of every
        // line, even in a table without a TVA column.
        total +=
            LineTotal(q.FieldByIndex(1).AsDecimal(), q.FieldByIndex(0).AsDecimal().abs(), q.FieldByIndex(2).AsDecimal(),
                      vat ? *vat : q.FieldByIndex(3).AsDecimal(), q.FieldByIndex(4).AsDecimal(), prices);
    }
    return total;
}

Money StoredDocumentTotal(fb::Connection& c, const QString& table, qint64 idFact) {
    const LineTable& t = CheckedLineTable(table);
    // The total is an SQL expression chosen by header table, not a sum of the lines, so it may
    // differ from StoredLinesTotal.
    fb::Query q(c,
                QStringLiteral("SELECT ") + DocTotalSqlOf(t.header) + QStringLiteral(" FROM ") + t.header +
                    QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    return q.Eof() || q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
}

Money StoredLineTotal(fb::Connection& c, const QString& table, qint64 idFact, int num) {
    return storedLineTotal(c, table, idFact, num, std::nullopt, std::nullopt);
}

Money StoredLineTotalAt(fb::Connection& c, const QString& table, qint64 idFact, int num, std::optional<Money> quantity,
                        std::optional<Money> price) {
    return storedLineTotal(c, table, idFact, num, quantity, price);
}

} // namespace doc
