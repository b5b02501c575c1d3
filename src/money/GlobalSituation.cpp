#include "money/GlobalSituation.h"

#include <map>
#include <optional>
#include "fb/Query.h"
#include "money/AverageCost.h"
#include "money/Figures.h"
#include "money/TillFigures.h"

namespace {

// Per-id sums of a grouped statement (id, amount), with :D bound.
std::map<qint64, Money> sums(fb::Connection& conn, const QString& sql, const QDate& d) {
    std::map<qint64, Money> m;
    fb::Query q(conn, sql);
    q.ParamByName(QStringLiteral("D")).AsDate(d);
    q.Open();
    for (; !q.Eof(); q.Next())
        if (!q.FieldByIndex(0).IsNull()) m[q.FieldByIndex(0).AsInteger()] += q.FieldByIndex(1).AsDecimal();
    return m;
}

Money valueOr0(const std::map<qint64, Money>& m, qint64 id) {
    auto it = m.find(id);
    return it == m.end() ? Money() : it->second;
}

} // namespace

std::unordered_map<qint64, Money> ArticleStocksAt(fb::Connection& conn, const QDate& date) {
    // The terms of ArticleStockSql, for every article at once.
    fb::Query q(conn,
                QStringLiteral("SELECT ID_ART, SUM(Q) FROM ("
                               "SELECT ID_ART, QTE AS Q FROM T_STK_INIT "
                               "UNION ALL SELECT L.ID_ART, L.QTE * L.AVOIR FROM FDET_H L "
                               "  JOIN FENT_H E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D "
                               "UNION ALL SELECT ID_ART, QTE FROM MVT_STK WHERE DATE_MVT <= :D "
                               "UNION ALL SELECT L.ID_ART, -(L.QTE * L.AVOIR) FROM FDET L "
                               "  JOIN FENT E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D "
                               "UNION ALL SELECT L.ID_ART, -L.QTE FROM FDET_CS L "
                               "  JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"
                               ") WHERE ID_ART IS NOT NULL GROUP BY ID_ART"));
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    std::unordered_map<qint64, Money> stocks;
    for (; !q.Eof(); q.Next()) stocks[q.FieldByIndex(0).AsInteger()] = q.FieldByIndex(1).AsDecimal();
    return stocks;
}

namespace {

// What is being computed, told to the caller's step.
struct SituationProgress {
    SituationStep step;
    void* context;
    void operator()(const char* message) const {
        if (step) step(QString::fromUtf8(message), context);
    }
};

// The stock at the date, valued at the year's average purchase cost (the
// article's purchase price when it has none), by article family (a family
// whose values sum to 0 goes with its articles).
void situationStock(fb::Connection& conn, const QDate& d, const SituationProgress& say, GlobalSituation& s) {
    say("Ouverture des requêtes ... Ceci peut prendre plusieurs minutes");
    const auto stocks = ArticleStocksAt(conn, d);
    // The one average purchase cost, over the year's purchases whatever their date.
    const auto averages = costing::PurchaseAverageCosts(conn, std::nullopt);

    say("Evaluation des stocks en cours ... Patientez SVP");
    {
        fb::Query q(conn,
                    QStringLiteral("SELECT A.ID_ART, A.ID_FAM, A.DESIG, A.P_HA, B.LIBELLE, B.ID_FAM "
                                   "FROM FART A LEFT JOIN FFAM B ON A.ID_FAM = B.ID_FAM "
                                   "ORDER BY A.ID_FAM, A.ID_ART"));
        q.Open();
        bool started = false;
        std::optional<qint64> family;
        SituationGroup group;
        auto close = [&] {
            if (!started) return;
            // A family whose values sum to 0 goes with its articles.
            if (!group.total.isZero()) {
                s.stock.total += group.total;
                s.stock.groups.push_back(std::move(group));
                s.printable = true;
            }
            group = SituationGroup();
        };
        for (; !q.Eof(); q.Next()) {
            const std::optional<qint64> fam =
                q.FieldByIndex(1).IsNull() ? std::nullopt : std::optional<qint64>(q.FieldByIndex(1).AsInteger());
            if (!started || fam != family) {
                close();
                started = true;
                family = fam;
                const QString label = q.FieldByIndex(5).IsNull() ? QStringLiteral("Famille ???????")
                                                                 : q.FieldByIndex(4).AsString().trimmed();
                group.label = (fam ? QString::number(*fam) : QString()) + QStringLiteral(" - ") + label;
            }
            const qint64 id = q.FieldByIndex(0).AsInteger();
            auto st = stocks.find(id);
            const Money qty = st == stocks.end() ? Money() : st->second;
            if (qty.isZero()) continue;
            const auto average = averages.find(id);
            const Money cost = average == averages.end() ? q.FieldByIndex(3).AsDecimal() : average->second;
            const Money value = costing::CutProduct(qty, cost);
            group.leaves.push_back({q.FieldByIndex(2).AsString().trimmed().left(50), value, qty, true});
            group.total += value;
        }
        close();
    }
}

// Money in and out up to the date: the customers' payments and the till
// tickets' takings, the payments to suppliers (cheques included) and the
// expenses. A financial credit note's
// payment row counts as the till reads it: refunded, money the other way from
// its party's payments; on credit, no money at all.
void situationCash(fb::Connection& conn, const QDate& d, GlobalSituation& s) {
    auto payments = [&](const QString& sql, const QString& label) {
        SituationGroup g;
        g.label = label;
        fb::Query q(conn, sql);
        q.ParamByName(QStringLiteral("D")).AsDate(d);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const Money m = q.FieldByIndex(2).AsDecimal();
            g.leaves.push_back({q.FieldByIndex(1).AsString().trimmed().left(45), m, Money(), false});
            g.total += m;
        }
        return g;
    };
    auto partyPayments = [&](PartySide side, const QString& label) {
        const bool supplier = side == PartySide::Supplier;
        const QString a = QStringLiteral("A");
        return payments(
            QStringLiteral("SELECT A.%1, B.NOM, SUM(%2) FROM %3 A LEFT JOIN %4 B ON A.%1 = B.%1 "
                           "WHERE A.%5 <= :D AND %6 GROUP BY A.%1, B.NOM ORDER BY B.NOM, A.%1")
                .arg(supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"), till::TillAmountSql(side, a),
                     supplier ? QStringLiteral("FVFR") : QStringLiteral("FVCR"),
                     supplier ? QStringLiteral("FFR") : QStringLiteral("FCL"),
                     supplier ? QStringLiteral("DATE_VFR") : QStringLiteral("DATE_VCR"), till::MovesMoneySql(side, a)),
            label);
    };
    SituationGroup in = partyPayments(PartySide::Customer, QStringLiteral("Versements Clients"));
    // The till tickets' money up to the day, cash and cheques, as the
    // customers' payments: a ticket is paid when it is made.
    {
        const QString t = QStringLiteral("S");
        fb::Query q(conn,
                    QStringLiteral("SELECT SUM(%1 + %2) FROM FENT_CS S WHERE S.DFACT <= :D")
                        .arg(till::TicketCashSql(t), till::TicketChequeSql(t)));
        q.ParamByName(QStringLiteral("D")).AsDate(d);
        q.Open();
        const Money tickets = q.FieldByIndex(0).AsDecimal();
        if (!tickets.isZero()) {
            in.leaves.push_back({till::kTicketTakingsLabel, tickets, Money(), false});
            in.total += tickets;
        }
    }
    SituationGroup out = partyPayments(PartySide::Supplier, QStringLiteral("Versements aux Fournis."));
    // Expenses dated before the day.
    SituationGroup spent = payments(QStringLiteral("SELECT ID_FAM, LIBELLE, MONTANT FROM FDEP WHERE DATE_DEP < :D "
                                                   "ORDER BY DATE_DEP, MONTANT, LIBELLE"),
                                    QString::fromUtf8("Dépenses"));
    s.cash.total = in.total - out.total - spent.total;
    s.cash.groups = {std::move(in), std::move(out), std::move(spent)};
}

// The customers' balances at the end of the day, as every balance takes them
// (the opening balance, the documents up to the day, less the payment rows
// up to it; a till ticket is paid when made), by customer family when the customers have
// families.
void situationReceivables(fb::Connection& conn, const QDate& d, GlobalSituation& s) {
    const auto balances = sums(conn, PartyBalancesSql(PartySide::Customer, true), d);
    fb::Query fams(conn, QStringLiteral("SELECT FIRST 1 ID_FAM FROM FCL WHERE ID_FAM > 0"));
    fams.Open();
    const bool byFamily = !fams.Eof();
    fams.Close();
    fb::Query q(conn,
                QStringLiteral("SELECT A.ID_CLIENT, A.NOM, A.OLDSOLDE, A.ID_FAM, B.LIBELLE, B.ID_FAM "
                               "FROM FCL A LEFT JOIN FFAM_FCL B ON A.ID_FAM = B.ID_FAM ORDER BY ") +
                    (byFamily ? QStringLiteral("A.ID_FAM, A.NOM, A.ID_CLIENT") : QStringLiteral("A.NOM, A.ID_CLIENT")));
    q.Open();
    bool started = false;
    std::optional<qint64> family;
    SituationGroup group;
    auto close = [&] {
        if (!started || group.total.isZero()) {
            group = SituationGroup();
            return;
        }
        s.receivables.total += group.total;
        s.receivables.groups.push_back(std::move(group));
        group = SituationGroup();
    };
    std::vector<SituationLeaf> direct;
    for (; !q.Eof(); q.Next()) {
        const qint64 id = q.FieldByIndex(0).AsInteger();
        const Money balance = valueOr0(balances, id);
        const QString name = q.FieldByIndex(1).AsString().trimmed();
        if (!byFamily) {
            if (balance.isZero()) continue;
            s.receivables.leaves.push_back({name.left(45), balance, Money(), false});
            s.receivables.total += balance;
            s.printable = true;
            continue;
        }
        const std::optional<qint64> fam =
            q.FieldByIndex(3).IsNull() ? std::nullopt : std::optional<qint64>(q.FieldByIndex(3).AsInteger());
        if (!started || fam != family) {
            close();
            started = true;
            family = fam;
            const QString label = q.FieldByIndex(5).IsNull() ? QStringLiteral("Famille Inconnue !")
                                                             : q.FieldByIndex(4).AsString().trimmed();
            group.label = (fam ? QString::number(*fam) : QString()) + QStringLiteral(" - ") + label;
        }
        if (balance.isZero()) continue;
        group.leaves.push_back({name.left(40), balance, Money(), false});
        group.total += balance;
        s.printable = true;
    }
    if (byFamily) close();
}

// The suppliers' balances at the end of the day, as every balance takes them.
void situationDebts(fb::Connection& conn, const QDate& d, GlobalSituation& s) {
    const auto balances = sums(conn, PartyBalancesSql(PartySide::Supplier, true), d);
    fb::Query q(conn, QStringLiteral("SELECT ID_FOUR, NOM FROM FFR ORDER BY ID_FOUR"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const Money b = valueOr0(balances, q.FieldByIndex(0).AsInteger());
        if (b.isZero()) continue;
        s.debts.leaves.push_back({q.FieldByIndex(1).AsString().trimmed().left(45), b, Money(), false});
        s.debts.total += b;
    }
}

} // namespace

GlobalSituation ComputeGlobalSituation(fb::Connection& conn, const QDate& d, SituationStep step, void* context) {
    const SituationProgress say{step, context};
    GlobalSituation s;
    s.stock.label = QStringLiteral("S T O C K S");
    s.cash.label = QStringLiteral("DISPONIBILITES");
    s.receivables.label = QStringLiteral("C R E A N C E S");
    s.debts.label = QStringLiteral("D E T T E S");

    situationStock(conn, d, say, s);

    say("Calcul des disponibilités ... Patientez SVP");
    situationCash(conn, d, s);

    say("Calcul des soldes Clients ... Patientez SVP");
    situationReceivables(conn, d, s);

    say("Calcul des soldes Fournisseurs ... Patientez SVP");
    situationDebts(conn, d, s);
    return s;
}
