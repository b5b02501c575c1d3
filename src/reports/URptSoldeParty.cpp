#include "reports/URptSoldeParty.h"

#include <algorithm>
#include <cstring>
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Win1252.h"
#include "printing/QueryRows.h"
#include "reports/WorkTable.h"

namespace {

// Two names in the engine's order of the parties' names (Windows-1252, binary
// collation): trailing blanks left out, then byte by byte, a name that is the
// beginning of the other first. "AB" and "AB " are equal, "AB\t" comes after
// them.
int compareNames(const QByteArray& a, const QByteArray& b) {
    auto trimmed = [](const QByteArray& t) {
        qsizetype n = t.size();
        while (n > 0 && t[n - 1] == ' ') --n;
        return n;
    };
    const qsizetype na = trimmed(a), nb = trimmed(b), common = std::min(na, nb);
    if (common > 0) {
        const int c = std::memcmp(a.constData(), b.constData(), size_t(common));
        if (c != 0) return c < 0 ? -1 : 1;
    }
    // The engine's keys are padded with zero bytes.
    const bool aLonger = na > nb;
    const QByteArray& longer = aLonger ? a : b;
    for (qsizetype i = common; i < std::max(na, nb); ++i)
        if (longer[i] != '\0') return aLonger ? 1 : -1;
    return 0;
}

struct PrintedParty {
    qint64 id;
    bool noName; // a NULL name, first as the engine sorts it
    QByteArray name; // as stored
    Money amount;
    std::vector<QVariant> row; // CODE, NOM, SOLDE as printed
};

} // namespace

TRptPartyRecap::TRptPartyRecap(PartySide side, fb::Connection* conn, QObject* owner)
    : TRptListing(conn, owner), m_side(side) {
    bind(QStringLiteral("Mode"), &Mode, Text::Upper);
    TakesPeriod(&DateD, &DateF);
}

TRptPartyRecap::~TRptPartyRecap() = default;

bool TRptPartyRecap::Turnover() const { return Mode.trimmed().toUpper() == QLatin1String("CA"); }

QString TRptPartyRecap::Check() const {
    // The balances read the last day alone.
    return Turnover() ? TRptListing::Check() : QString();
}

void TRptPartyRecap::Prepare() {
    ComputeAmounts();
    readPrinted();
}

void TRptPartyRecap::ComputeAmounts() {
    const bool turnover = Turnover();
    QString sql;
    QTime time;
    if (turnover) {
        sql = turnoverSql();
    } else {
        time = balanceTime();
        sql = PartyBalancesSql(m_side, WholeDay(time));
    }
    FillOptions o;
    o.message =
        turnover ? QStringLiteral("Calcul des C.A, patientez ...") : QStringLiteral("Calcul des soldes, patientez ...");
    o.doneText = QStringLiteral("Calcul terminé.");
    o.quiet = Unattended;
    // Every party's amount in one statement; the parties of amount 0 are left out.
    FillWorkTable(Connection(), PartyAmountTable(), o, [&](WorkTableFill&) {
        fb::Query q(Connection(),
                    QStringLiteral("INSERT INTO W_PARTY_AMOUNT (ID_PARTY, MT_DIVERS) "
                                   "SELECT ID_PARTY, AMOUNT FROM (%1) WHERE AMOUNT <> 0")
                        .arg(sql));
        if (turnover) {
            q.ParamByName(QStringLiteral("D1")).AsDate(FirstDay());
            q.ParamByName(QStringLiteral("D2")).AsDate(LastDay());
        } else {
            q.ParamByName(QStringLiteral("D")).AsDate(LastDay());
            if (!WholeDay(time)) q.ParamByName(QStringLiteral("T")).AsTime(time);
        }
        q.ExecSQL();
    });
}

void TRptPartyRecap::readPrinted() {
    const PartyTables& t = TablesOf(m_side);
    const bool onlyOne = representative() > 0;
    // Read in no order: the engine would sort every name on its whole declared
    // width, where sorting here costs little.
    QString sql = QStringLiteral(
                      "SELECT P.%1 AS CODE, P.NOM, W.MT_DIVERS AS SOLDE FROM W_PARTY_AMOUNT W "
                      "JOIN %2 P ON P.%1 = W.ID_PARTY")
                      .arg(t.partyId, t.partyTable);
    if (onlyOne) sql += QStringLiteral(" WHERE P.ID_COM = :ID_COM");
    fb::Query q(Connection(), sql);
    if (onlyOne) q.ParamByName(QStringLiteral("ID_COM")).AsInteger(representative());
    std::vector<PrintedParty> parties;
    for (q.Open(); !q.Eof(); q.Next()) {
        PrintedParty p;
        fb::Field& code = q.FieldByIndex(0);
        fb::Field& name = q.FieldByIndex(1);
        fb::Field& amount = q.FieldByIndex(2);
        p.id = code.AsInteger();
        p.noName = name.IsNull();
        p.amount = amount.AsDecimal();
        p.row = {code.IsNull() ? QVariant() : code.AsVariant(), p.noName ? QVariant() : name.AsVariant(),
                 amount.IsNull() ? QVariant() : amount.AsVariant()};
        if (!p.noName) p.name = win1252::encode(p.row[1].toString());
        parties.push_back(std::move(p));
    }
    q.Close();
    // By name then code; by amount: the largest first, then by name and code.
    const bool byAmount = sortByAmount();
    std::sort(parties.begin(), parties.end(), [byAmount](const PrintedParty& a, const PrintedParty& b) {
        if (byAmount && a.amount != b.amount) return b.amount < a.amount;
        if (a.noName != b.noName) return a.noName;
        if (const int c = compareNames(a.name, b.name); c != 0) return c < 0;
        return a.id < b.id;
    });
    m_printed.setNames({QStringLiteral("CODE"), QStringLiteral("NOM"), QStringLiteral("SOLDE")});
    m_printed.clear();
    for (PrintedParty& p : parties) m_printed.append(std::move(p.row));
}

// The rows were read once with the amounts; every output prints them again.
void TRptPartyRecap::Open(QueryRows&) {}

ListingShape TRptPartyRecap::Shape() {
    ListingShape s;
    s.title = title();
    s.caption = caption();
    s.subtitle = subtitle();
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 50,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("CODE"),
         .title = QStringLiteral("Code"),
         .x = 50,
         .width = 70,
         .format = ColumnFormat::Text,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("NOM"), .title = QStringLiteral("Client"), .x = 120, .width = w - 290, .wrap = true},
        {.field = QStringLiteral("SOLDE"),
         .title = Turnover() ? QStringLiteral("C. Affaire") : QStringLiteral("Solde"),
         .x = w - 170,
         .width = 170,
         .format = ColumnFormat::Money,
         .total = true},
    };
    return s;
}
