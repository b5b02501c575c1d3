#include "sales/DossierCopy.h"

#include <QMap>
#include <algorithm>
#include <vector>
#include <functional>
#include <optional>
#include <QVariant>
#include "core/Settings.h"
#include "core/USchemaUpgrade.h"
#include "documents/DocKinds.h"
#include "documents/DocTotals.h"
#include "documents/LineWriter.h"
#include "documents/PaymentRow.h"
#include "documents/PaymentRowWriter.h"
#include "documents/SalesLine.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "sales/CounterSale.h"

namespace doccopy {

namespace {

const QString kBarcodePrefix = QStringLiteral("9898585");

bool barcodeTaken(fb::Connection& target, const QString& code) {
    fb::Query q(target, QStringLiteral("SELECT CODE_B FROM FART WHERE CODE_B=:CODE_B"));
    q.ParamByName(QStringLiteral("CODE_B")).AsString(code);
    q.Open();
    return !q.Eof();
}

qint64 nextId(fb::Connection& target, const char* generator) {
    fb::Query q(target, QStringLiteral("SELECT GEN_ID(%1, 1) AS NUM FROM RDB$DATABASE").arg(QLatin1String(generator)));
    q.Open();
    return q.FieldByIndex(0).AsInteger();
}

// The price with its VAT: price x (1 + VAT / 100).
Money withVat(Money price, Money tva) { return price * ((Money(100) + tva) / Money(100)); }

QVariantMap readRow(fb::Query& q) {
    QVariantMap row;
    for (int i = 0; i < q.FieldCount(); ++i)
        row.insert(q.FieldByIndex(i).Name().toUpper(), q.FieldByIndex(i).AsVariant());
    return row;
}

// The target's article of a source article, found as the exchange import
// finds one: an article with a reference by the same upper-case designation
// and reference; one without by its barcode, else by its upper-case
// designation. Unset when none is there: the copy then makes one, which the
// next copies of the same article find by the same keys.
std::optional<qint64> knownTargetArticle(fb::Connection& target, const QString& desig, const QString& ref,
                                         const QString& codeB) {
    auto first = [&target](const QString& sql, const std::function<void(fb::Query&)>& bind) -> std::optional<qint64> {
        fb::Query q(target, sql);
        bind(q);
        q.Open();
        if (q.Eof()) return std::nullopt;
        return q.FieldByIndex(0).AsInteger();
    };
    if (!ref.trimmed().isEmpty())
        return first(QStringLiteral("SELECT FIRST 1 ID_ART FROM FART WHERE (UPPER(DESIG)=:DESIG) AND (REF=:REF) "
                                    "ORDER BY ID_ART"),
                     [&](fb::Query& q) {
                         q.ParamByName(QStringLiteral("DESIG")).AsString(desig.toUpper());
                         q.ParamByName(QStringLiteral("REF")).AsString(ref);
                     });
    if (!codeB.trimmed().isEmpty()) {
        const auto byCode =
            first(QStringLiteral("SELECT FIRST 1 ID_ART FROM FART WHERE CODE_B=:CODE_B ORDER BY ID_ART"),
                  [&](fb::Query& q) { q.ParamByName(QStringLiteral("CODE_B")).AsString(codeB.trimmed()); });
        if (byCode) return byCode;
    }
    return first(QStringLiteral("SELECT FIRST 1 ID_ART FROM FART WHERE UPPER(DESIG)=:DESIG ORDER BY ID_ART"),
                 [&](fb::Query& q) { q.ParamByName(QStringLiteral("DESIG")).AsString(desig.toUpper()); });
}

// The target's article for a source article: the one already there
// (knownTargetArticle), else a copy made now.
qint64 targetArticle(fb::Connection& source, fb::Connection& target, qint64 idArt, const QDate& today,
                     QMap<qint64, qint64>& known, int& created) {
    if (known.contains(idArt)) return known.value(idArt);
    fb::Query src(source, QStringLiteral("SELECT * FROM FART WHERE ID_ART=:ID_ART"));
    src.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    src.Open();
    if (src.Eof()) throw fb::Error(QStringLiteral("Article introuvable : ") + QString::number(idArt));
    const QVariantMap a = readRow(src);
    src.Close();
    const QString desig = a.value(QStringLiteral("DESIG")).toString();
    const QString ref = a.value(QStringLiteral("REF")).toString();
    if (const auto found = knownTargetArticle(target, desig, ref, a.value(QStringLiteral("CODE_B")).toString())) {
        known.insert(idArt, *found);
        return *found;
    }
    qint64 newId = idArt;
    {
        fb::Query q(target, QStringLiteral("SELECT ID_ART FROM FART WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.Open();
        if (!q.Eof()) newId = nextId(target, "GEN_ID_ART");
    }
    QString codeB = a.value(QStringLiteral("CODE_B")).toString().trimmed();
    if (!codeB.isEmpty() && barcodeTaken(target, codeB)) codeB = DossierNewBarcode(target);
    const Money tva = a.value(QStringLiteral("TVA")).value<Money>();
    fb::Query ins(target,
                  QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, ID_FAM, REF, VISIBLE, ID_MARK, RAYON, COND, "
                                 "EMBALLAGE, POIDS, FAVORIS, ID_EMBALLAGE, UM, QT_ST, STK_AL, P_HA, P_VENTE, "
                                 "IS_PERISSABLE, TVA, PV1, PV2, PV3, PV4, TX_HUILE, ID_USER, DATEC, DATEM) VALUES "
                                 "(:ID_ART, :CODE_B, :DESIG, :ID_FAM, :REF, :VISIBLE, :ID_MARK, :RAYON, :COND, "
                                 ":EMBALLAGE, :POIDS, :FAVORIS, :ID_EMBALLAGE, :UM, :QT_ST, :STK_AL, :P_HA, :P_VENTE, "
                                 ":IS_PERISSABLE, :TVA, :PV1, :PV2, :PV3, :PV4, :TX_HUILE, :ID_USER, :DATEC, :DATEM)"));
    ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(newId);
    if (codeB.isEmpty())
        ins.ParamByName(QStringLiteral("CODE_B")).SetNull();
    else
        ins.ParamByName(QStringLiteral("CODE_B")).AsString(codeB);
    for (const char* c : {"DESIG", "ID_FAM", "REF", "VISIBLE", "ID_MARK", "RAYON", "COND", "EMBALLAGE", "POIDS",
                          "FAVORIS", "ID_EMBALLAGE", "UM", "STK_AL", "ID_USER"})
        ins.ParamByName(QLatin1String(c)).AsVariant(a.value(QLatin1String(c)));
    // The prices become tax-inclusive, cut to two decimals.
    for (const char* c : {"P_HA", "P_VENTE", "PV1", "PV2", "PV3", "PV4"})
        ins.ParamByName(QLatin1String(c))
            .AsDecimal(TruncDecimals(2, withVat(a.value(QLatin1String(c)).value<Money>(), tva)));
    for (const char* c : {"TVA", "IS_PERISSABLE", "TX_HUILE", "QT_ST"}) ins.ParamByName(QLatin1String(c)).AsInteger(0);
    ins.ParamByName(QStringLiteral("DATEC")).AsDate(today);
    ins.ParamByName(QStringLiteral("DATEM")).AsDate(today);
    ins.ExecSQL();
    ++created;
    known.insert(idArt, newId);
    return newId;
}

} // namespace

int Ean13CheckDigit(const QString& twelve) {
    int sum = 0;
    for (int i = 0; i < twelve.size(); ++i) sum += twelve.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

QString DossierNewBarcode(fb::Connection& target) {
    QString counter = QStringLiteral("00001");
    {
        fb::Query q(target, QStringLiteral("SELECT MAX(CODE_B) AS B_CODE FROM FART"));
        q.Open();
        if (!q.Eof() && !q.FieldByIndex(0).IsNull())
            counter = PadLeft(q.FieldByIndex(0).AsString().trimmed().right(5), QStringLiteral("0"), 5);
    }
    for (;;) {
        bool number = false;
        const int value = counter.toInt(&number);
        if (!number || counter.size() != 5) counter = QStringLiteral("00001");
        const QString twelve = kBarcodePrefix + counter;
        const QString code = twelve + QString::number(Ean13CheckDigit(twelve));
        if (!barcodeTaken(target, code)) return code;
        // Past 99999 the counter starts again from 1.
        const int next = number ? std::abs(value) + 1 : 2;
        counter = PadLeft(QString::number(next > 99999 ? 1 : next), QStringLiteral("0"), 5);
    }
}

TargetUser TargetUserRights(fb::Connection& target, const QString& userName, bool supervisor) {
    TargetUser u;
    {
        fb::Query q(target, QStringLiteral("SELECT ID_USER FROM T_USERS WHERE UPPER(TRIM(USER_ID))=:NAME"));
        q.ParamByName(QStringLiteral("NAME")).AsString(userName.trimmed().toUpper());
        q.Open();
        if (!q.Eof()) {
            u.found = true;
            u.id = int(q.FieldByIndex(0).AsInteger());
        }
    }
    if (supervisor) {
        u.mayWrite = true;
        return u;
    }
    if (!u.found) return u;
    fb::Query q(target,
                QStringLiteral("SELECT FIRST 1 TYPE_ACCES FROM T_SECUR WHERE ID_USER=:ID_USER AND "
                               "OBJECT_NAME=:OBJECT_NAME ORDER BY ID_SECUR"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(u.id);
    q.ParamByName(QStringLiteral("OBJECT_NAME")).AsString(QStringLiteral("MNFACT"));
    q.Open();
    u.mayWrite = q.Eof() || q.FieldByIndex(0).AsInteger() == 2;
    return u;
}

namespace {

// A copied article line as written: its number, quantity and price.
struct PricedLine {
    int num;
    Money qte, price;
};

QVariantMap sourceHeader(fb::Connection& source, qint64 idFact) {
    fb::Query q(source, QStringLiteral("SELECT * FROM FENT WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    if (q.Eof()) throw fb::Error(QStringLiteral("Facture introuvable ou non accessible !"));
    return readRow(q);
}

// The target's next number, by the numbers' value as the numbering reads it.
QString nextInvoiceNumber(fb::Connection& target) {
    fb::Query q(target, QStringLiteral("SELECT MAX(%1) AS NEXT_NUM FROM FENT").arg(DocNumberValueExpression()));
    q.Open();
    const qint64 next = (q.Eof() || q.FieldByIndex(0).IsNull()) ? 1 : q.FieldByIndex(0).AsInteger() + 1;
    return PadLeft(QString::number(next), QStringLiteral("0"), 6);
}

// The customer of the same upper-case name, created when missing.
// A customer made in the target keeps his address and identity papers.
qint64 targetClient(fb::Connection& source, fb::Connection& target, const QVariantMap& head, const CopyInput& in,
                    CopyResult& r) {
    static const char* const kClientColumns[] = {"ADR", "VILLE", "ID_WIL", "TEL", "FAX",
                                                 "MF",  "RC",    "AI",     "NIS", "ACTIVITE"};
    QString name;
    QVariantMap clientRow;
    {
        fb::Query q(source, QStringLiteral("SELECT * FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(head.value(QStringLiteral("ID_CLIENT")).toLongLong());
        q.Open();
        if (!q.Eof()) {
            clientRow = readRow(q);
            name = clientRow.value(QStringLiteral("NOM")).toString().trimmed().toUpper();
        }
    }
    {
        fb::Query q(target, QStringLiteral("SELECT ID_CLIENT FROM FCL WHERE UPPER(NOM)=:NOM"));
        q.ParamByName(QStringLiteral("NOM")).AsString(name);
        q.Open();
        if (!q.Eof()) return q.FieldByIndex(0).AsInteger();
    }
    const qint64 client = nextId(target, "GEN_ID_CLIENT");
    QString columns, params;
    for (const char* c : kClientColumns) {
        columns += QStringLiteral(", ") + QLatin1String(c);
        params += QStringLiteral(", :") + QLatin1String(c);
    }
    fb::Query q(target,
                QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ID_USER, DATEC, DATEM") + columns +
                    QStringLiteral(") VALUES (:ID_CLIENT, :NOM, :ID_USER, :DATEC, :DATEM") + params +
                    QStringLiteral(")"));
    for (const char* c : kClientColumns) q.ParamByName(QLatin1String(c)).AsVariant(clientRow.value(QLatin1String(c)));
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client);
    q.ParamByName(QStringLiteral("NOM")).AsString(name);
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(in.targetUserId);
    q.ParamByName(QStringLiteral("DATEC")).AsDate(in.today);
    q.ParamByName(QStringLiteral("DATEM")).AsDate(in.today);
    q.ExecSQL();
    r.clientCreated = true;
    return client;
}

// The header first (the lines hang on it), its figures written once they are in.
void writeHeader(fb::Connection& target, const QVariantMap& head, const CopyInput& in, const CopyResult& r,
                 qint64 client) {
    fb::Query header(
        target,
        QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, REMISE, ID_CLIENT, ID_CHAUF, MP, "
                       "BNQ, CHQ, NB, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_VERSE, MT_TH, DATEM, USERID, TYPE_REM, "
                       "PRIX_TTC) VALUES (:ID_FACT, :NOFACT, :DFACT, :HFACT, :REMISE, :ID_CLIENT, :ID_CHAUF, :MP, "
                       ":BNQ, :CHQ, :NB, :AVOIR, :MTHT, :MTTVA, :MTREMISE, :MTTMB, :MT_VERSE, :MT_TH, :DATEM, "
                       ":USERID, :TYPE_REM, 0)"));
    header.ParamByName(QStringLiteral("ID_FACT")).AsInteger(r.id);
    header.ParamByName(QStringLiteral("NOFACT")).AsString(r.number);
    for (const char* c :
         {"DFACT", "HFACT", "ID_CHAUF", "MP", "BNQ", "CHQ", "NB", "AVOIR", "MT_VERSE", "DATEM", "USERID", "TYPE_REM"})
        header.ParamByName(QLatin1String(c)).AsVariant(head.value(QLatin1String(c)));
    header.ParamByName(QStringLiteral("REMISE")).AsDecimal(in.remise);
    header.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client);
    for (const char* c : {"MTHT", "MTTVA", "MTREMISE", "MTTMB", "MT_TH"})
        header.ParamByName(QLatin1String(c)).AsDecimal(Money(0));
    header.ExecSQL();
}

// The lines through the target's line writer: an article line leaves the
// target's own depot by its rule (the source's depots are not the target's).
// Gives the copy's article lines, as written.
std::vector<PricedLine> copyLines(fb::Connection& source, fb::Connection& target, const QVariantMap& head,
                                  const CopyInput& in, CopyResult& r) {
    QMap<qint64, qint64> known;
    std::vector<PricedLine> priced;
    const LinePrices sourcePrices = LinePricesOfFlag(head.value(QStringLiteral("PRIX_TTC")));
    fb::Query lines(source, QStringLiteral("SELECT * FROM FDET WHERE ID_FACT=:ID_FACT ORDER BY NUM"));
    lines.ParamByName(QStringLiteral("ID_FACT")).AsInteger(in.idFact);
    doc::LineRows rows(target, doc::KindSale, QStringLiteral("FDET"),
                       QStringList{QStringLiteral("QTE"), QStringLiteral("P_UNIT"), QStringLiteral("TVA"),
                                   QStringLiteral("REMISE"), QStringLiteral("AVOIR"), QStringLiteral("CTL"),
                                   QStringLiteral("DESIG"), QStringLiteral("ID_DEPOT"), QStringLiteral("TX_HUILE")});
    for (lines.Open(); !lines.Eof(); lines.Next()) {
        const QVariantMap l = readRow(lines);
        const qint64 idArt = l.value(QStringLiteral("ID_ART")).toLongLong();
        const qint64 tid = idArt == -1 ? -1 : targetArticle(source, target, idArt, in.today, known, r.articlesCreated);
        // The copy's prices include the VAT (its lines carry none): a counter
        // sale's lines hold them already.
        const Money stored = l.value(QStringLiteral("P_UNIT")).value<Money>();
        doc::LineWrite w;
        w.idFact = r.id;
        w.idArt = tid;
        w.qte = l.value(QStringLiteral("QTE")).value<Money>();
        w.pUnit = sourcePrices == LinePrices::TaxInclusive
            ? stored
            : withVat(stored, l.value(QStringLiteral("TVA")).value<Money>());
        w.remise = l.value(QStringLiteral("REMISE")).value<Money>();
        w.avoir = l.value(QStringLiteral("AVOIR")).toInt();
        w.ctl = l.value(QStringLiteral("CTL")).toString().trimmed();
        w.desig = l.value(QStringLiteral("DESIG")).toString();
        rows.insert(w, l.value(QStringLiteral("NUM")).toInt());
        if (tid != -1) priced.push_back({l.value(QStringLiteral("NUM")).toInt(), w.qte, w.pUnit});
    }
    return priced;
}

// What the customer was asked by the source: its total by the source's lines.
Money sourceTotal(fb::Connection& source, const QVariantMap& head, const CopyInput& in, const TotalsInput& copy) {
    TotalsInput original;
    original.lines = StoredCounterLines(source, in.idFact);
    original.strategy =
        LineTableTotals(QStringLiteral("FDET"), LinePricesOfFlag(head.value(QStringLiteral("PRIX_TTC"))));
    original.discount = in.remise;
    original.discountAsAmount = copy.discountAsAmount;
    original.sign = copy.sign;
    original.paymentMode = copy.paymentMode;
    return DocTotals(original).ttc();
}

// The lines' tax-inclusive prices keep four decimals, which the invoice's line
// rule cuts to the cent (and each line's amount is cut, where the source cut
// its VAT once a rate): a copy may then come a few cents short of the source.
// Its prices are then raised to the cent above, and its largest line by what
// is still missing, so that the amount discount after brings it to the
// source's total (a discount is never negative). True when a price changed.
bool raiseShortPrices(fb::Connection& target, qint64 id, std::vector<PricedLine>& priced, const TotalsInput& copy,
                      Money sourceTtc) {
    const auto shortBy = [&]() {
        TotalsInput bare = copy;
        bare.lines = StoredCounterLines(target, id);
        bare.discount = Money(0);
        const Money gap = DocTotals(bare).ttc() - sourceTtc;
        return copy.sign == -1 ? gap : -gap; // above 0: the copy asks less than the source
    };
    if (priced.empty() || shortBy() <= Money(0)) return false;
    fb::Query raise(target, QStringLiteral("UPDATE FDET SET P_UNIT = :P_UNIT WHERE ID_FACT = :ID_FACT AND NUM = :NUM"));
    const auto write = [&](const PricedLine& p) {
        raise.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(p.price);
        raise.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        raise.ParamByName(QStringLiteral("NUM")).AsInteger(p.num);
        raise.ExecSQL();
    };
    const Money cent = Money::fromString(QStringLiteral("0.01"));
    const auto centAbove = [&cent](Money v) {
        const Money cut = v.truncDecimals(2);
        return cut < v ? cut + cent : cut;
    };
    for (PricedLine& p : priced) {
        const Money up = centAbove(p.price);
        if (up == p.price) continue;
        p.price = up;
        write(p);
    }
    PricedLine* largest = &priced.front();
    for (PricedLine& p : priced)
        if (p.qte.abs() > largest->qte.abs()) largest = &p;
    for (int tries = 0; tries < 4 && !largest->qte.isZero(); ++tries) {
        const Money missing = shortBy();
        if (missing <= Money(0)) break;
        largest->price += std::max(cent, centAbove(missing / largest->qte.abs()));
        write(*largest);
    }
    return true;
}

// The source's discount, taken on the tax-inclusive lines, may come to a few
// cents less than it came to on the pre-tax ones: it is then given as the
// amount that brings the copy to the source's total. (Lines that come to less
// than the source keep the source's discount: a discount is never negative.)
void discountToSourceTotal(TotalsInput& copy, DocTotalsValue& totals, Money sourceTtc) {
    if (totals.ttc() == sourceTtc) return;
    TotalsInput bare = copy;
    bare.discount = Money(0);
    const DocTotalsValue undiscounted = DocTotals(bare);
    const Money gap = undiscounted.ttc() - sourceTtc;
    const Money typed = copy.sign == -1 ? -gap : gap;
    if (typed >= Money(0) && typed <= AmountDiscountLimit(undiscounted, Money(0), copy.sign)) {
        copy.discount = typed;
        copy.discountAsAmount = true;
        totals = DocTotals(copy);
    }
}

// The header's figures by the target's own totals rule, over its lines as
// stored there (the invoice editor's), so that its editor, its lists and its
// customer's balance read one amount; the customer is asked what the source
// asked him.
DocTotalsValue writeCopyTotals(fb::Connection& source, fb::Connection& target, const QVariantMap& head,
                               const CopyInput& in, const CopyResult& r, std::vector<PricedLine>& priced) {
    DossierSettings targetSettings;
    targetSettings.LoadFromParams(target);
    TotalsInput copy;
    copy.lines = StoredCounterLines(target, r.id);
    copy.strategy = LineTableTotals(QStringLiteral("FDET"), LinePrices::PreTax);
    copy.discount = in.remise;
    copy.discountAsAmount = DiscountIsAmount(head.value(QStringLiteral("TYPE_REM")).toString());
    copy.sign = doc::NormalizedSign(head.value(QStringLiteral("AVOIR")).toInt());
    copy.paymentMode = head.value(QStringLiteral("MP")).isNull() ? -1 : head.value(QStringLiteral("MP")).toInt();
    copy.stamp = targetSettings.Stamp();
    DocTotalsValue totals = DocTotals(copy);
    const Money sourceTtc = sourceTotal(source, head, in, copy);
    if (raiseShortPrices(target, r.id, priced, copy, sourceTtc)) {
        copy.lines = StoredCounterLines(target, r.id);
        totals = DocTotals(copy);
    }
    discountToSourceTotal(copy, totals, sourceTtc);
    const HeaderDiscount kept{copy.discount, copy.discountAsAmount};
    WriteInvoiceAmounts(target, r.id, totals, &kept);
    return totals;
}

// Its payment row, as the invoice editor writes it for its payment mode.
void writeCopyPayment(fb::Connection& target, const QVariantMap& head, const CopyInput& in, const CopyResult& r,
                      qint64 client, const DocTotalsValue& totals) {
    PaymentInput pay;
    pay.mode = head.value(QStringLiteral("MP")).isNull() ? -1 : head.value(QStringLiteral("MP")).toInt();
    pay.number = r.number;
    pay.today = in.today;
    pay.bank = head.value(QStringLiteral("BNQ")).toString();
    pay.reference = head.value(QStringLiteral("CHQ")).toString();
    pay.paidOnAccount = head.value(QStringLiteral("MT_VERSE")).value<Money>();
    pay.totalToPay = totals.totalToPay();
    PaymentRowWrite w;
    w.prefix = QStringLiteral("F");
    w.number = r.number;
    w.partyId = client;
    w.docDate = head.value(QStringLiteral("DFACT")).toDate();
    const QVariant hfact = head.value(QStringLiteral("HFACT"));
    w.time = PaymentRowTime(hfact.isNull() ? QTime::currentTime() : hfact.toTime());
    w.userName = head.value(QStringLiteral("USERID")).toString().trimmed();
    w.today = in.today;
    w.row = PaymentRowFor(pay);
    PaymentRowWriter(target, false).replace(w);
}

} // namespace

CopyResult CopyInvoice(fb::Connection& source, fb::Connection& target, const CopyInput& in) {
    CopyResult r;
    const QVariantMap head = sourceHeader(source, in.idFact);
    r.number = nextInvoiceNumber(target);
    r.id = nextId(target, "GEN_ID_FENT");
    const qint64 client = targetClient(source, target, head, in, r);
    writeHeader(target, head, in, r, client);
    std::vector<PricedLine> priced = copyLines(source, target, head, in, r);
    const DocTotalsValue totals = writeCopyTotals(source, target, head, in, r, priced);
    writeCopyPayment(target, head, in, r, client, totals);
    r.totalToPay = totals.totalToPay();
    return r;
}

} // namespace doccopy
