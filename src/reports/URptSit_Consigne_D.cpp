/*
 * Prints the detailed packaging situation: for each party and packaging type the balance before
 * the period, the movements day by day with a running balance, and a line of totals. Prepare
 * completes the dates and has BuildMovements read openings, documents and packaging notes, merge
 * them into rows, compute the balances in memory and write the rows to the work table W_CGN. Open
 * then reads that table back twice, once for the pairs and once for their lines, and Shape and
 * finishBands join both with the balances kept in m_totals and m_running. The row number links a
 * stored line to its running balance, so the table and the two maps must come from the same build.
 */
#include "reports/URptSit_Consigne_D.h"
#include "reports/CatalogueReport.h"

#include <QMap>
#include <algorithm>
#include <vector>
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/WorkTable.h"

namespace {

// One row of the work table while it is built.
struct PackRow {
    // Unique within a build but not gapless; it is the key of m_running and is stored as NUM in
    // the work table.
    int num = 0;
    qint64 party = 0, emb = 0;
    QDate date;
    QString noFact, noEmb, nom;
    // qtR counts packs returned, qtP packs given; an opening row carries its quantity in qtP.
    qint64 qtR = 0, qtP = 0;
    // Marks a row that must stay out of the running balance, because the balance before the period
    // already covers it.
    bool opening = false;
};

// A row source of one row: the pair's footer prints once after its lines.
class SingleRow final : public report::RowSource {
public:
    // Rewinding is what lets the same object serve one pair after another; after a single next()
    // the source is at its end.
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row > 0; }
    // Empty for any name, as the footer's cells take their values from closures and not from this
    // source.
    QVariant field(const QString&) const override { return {}; }
    int rowCount() const override { return 1; }
    int recNo() const override { return m_row; }

private:
    int m_row = 0;
};

QString dashForZero(qint64 v) { return v == 0 ? QStringLiteral("-") : QString::number(v); }

} // namespace

TfrmRptSit_Consigne_D::TfrmRptSit_Consigne_D(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindInteger(QStringLiteral("IdParty"), &IdParty);
    bindInteger(QStringLiteral("IdEmb"), &IdEmb);
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    // The handler already installed runs first: finishBands takes its positions from the report's
    // page and adds its band behind those already built.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
}

TfrmRptSit_Consigne_D::~TfrmRptSit_Consigne_D() = default;

// Adds a document number to a list separated by semicolons. An empty list or the placeholder "-"
// is replaced: "-" with 7 gives "7", then 12 gives "7;12", and a second 12 changes nothing.
QString TfrmRptSit_Consigne_D::JoinNumbers(const QString& stored, const QString& number) {
    const QString s = stored.trimmed();
    if (s.isEmpty() || s == QLatin1String("-")) return number;
    // Whole entries are compared, so 12 is not mistaken for a part of 112.
    if (s.split(QLatin1Char(';')).contains(number)) return s;
    return s + QLatin1Char(';') + number;
}

QString TfrmRptSit_Consigne_D::Fitted(const QString& joined) {
    // A longer text becomes 297 characters plus three dots, exactly 300. It is applied when rows
    // are stored, not while numbers are joined, because a cut list could no longer be searched for
    // duplicates.
    return joined.size() <= 300 ? joined : joined.left(297) + QStringLiteral("...");
}

void TfrmRptSit_Consigne_D::Prepare() {
    // Without a start (the suppliers' entry hands over the end only), from the
    // year's first day: the balance before it is the year's opening.
    if (!DateD.isValid()) DateD = listing::YearBounds(WC().ExerciseYear).first;
    // Both dates must be set before BuildMovements, which uses them in its queries and takes the
    // day before DateD for the earlier balance.
    if (!DateF.isValid()) DateF = listing::YearBounds(WC().ExerciseYear).second;
    BuildMovements();
}

namespace {

// A pack movement read from the base: an opening balance, a document's packs,
// a packaging note's returns.
struct PackMove {
    // The readers fill this struct by position, so the order of its fields must not change alone.
    // Openings leave the date and the number empty.
    qint64 party, emb;
    QDate date;
    QString number;
    qint64 qte;
};
using MovesByParty = QHash<qint64, std::vector<PackMove>>;

// What the reading is restricted to: one side's tables, a party or all (-1),
// a packaging type or all (-1), the period.
struct PackCriteria {
    // Held by reference, so the table names must outlive the criteria.
    const PartyTables& t;
    qint64 party, emb;
    QDate first, last;
    QString partyFilter() const {
        // Starts with AND and uses the alias E, so a query that inserts it needs a condition
        // before it and a table E that carries the party's id.
        return party != -1 ? QStringLiteral(" AND E.%1 = :ID_PARTY").arg(t.partyId) : QString();
    }
    void bind(fb::Query& q) const {
        // One method serves queries with different parameters: each is set only if the SQL names
        // it, which is not the case for a party or type left at -1.
        if (q.HasParam(QStringLiteral("ID_PARTY"))) q.ParamByName(QStringLiteral("ID_PARTY")).AsInteger(party);
        if (q.HasParam(QStringLiteral("ID_EMB"))) q.ParamByName(QStringLiteral("ID_EMB")).AsInteger(emb);
        if (q.HasParam(QStringLiteral("DATE_D"))) q.ParamByName(QStringLiteral("DATE_D")).AsDate(first);
        if (q.HasParam(QStringLiteral("DATE_F"))) q.ParamByName(QStringLiteral("DATE_F")).AsDate(last);
    }
};

// The parties by name.
std::vector<std::pair<qint64, QString>> readParties(fb::Connection& c, const PackCriteria& k) {
    // This list decides who is reported: movementRows walks through it, so movements of a party
    // missing here are dropped. Its order also sets the order in which row numbers are given.
    std::vector<std::pair<qint64, QString>> parties;
    // The condition 1 = 1 is there so that the optional party filter can follow with its AND.
    fb::Query q(c,
                QStringLiteral("SELECT E.%1, E.NOM FROM %2 E WHERE 1 = 1%3 ORDER BY E.NOM, E.%1")
                    .arg(k.t.partyId, k.t.partyTable, k.partyFilter()));
    k.bind(q);
    q.Open();
    for (; !q.Eof(); q.Next())
        parties.emplace_back(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString().left(60));
    q.Close();
    return parties;
}

// The packs each party held at the opening of the year.
MovesByParty readOpenings(fb::Connection& c, const PackCriteria& k) {
    // These rows do more than show a quantity: they bring a pair into the work table, so a type
    // with an opening and no movement in the period is still printed.
    MovesByParty openings;
    fb::Query q(c,
                QStringLiteral("SELECT E.ID_TIERS, E.ID_EMB, E.QTE FROM SLD_EMB E WHERE E.TYPE_TIERS = :TYPE%1%2")
                    .arg(k.party != -1 ? QStringLiteral(" AND E.ID_TIERS = :ID_PARTY") : QString(),
                         k.emb != -1 ? QStringLiteral(" AND E.ID_EMB = :ID_EMB") : QString()));
    // Set here because bind() does not know this parameter; it keeps clients and suppliers with
    // the same id apart.
    q.ParamByName(QStringLiteral("TYPE")).AsString(k.t.packagingType);
    k.bind(q);
    q.Open();
    for (; !q.Eof(); q.Next())
        openings[q.FieldByIndex(0).AsInteger()].push_back({q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger(),
                                                           QDate(), QString(), q.FieldByIndex(2).AsInteger()});
    q.Close();
    return openings;
}

// The packs the documents of the period gave.
MovesByParty readDocumentPacks(fb::Connection& c, const PackCriteria& k) {
    MovesByParty docs;
    // The packs of a line, whole line by line as the party's balance counts
    // them (a credit note's given back).
    const bool usePack = UsesPacks(c);
    // Both end dates are included. Without a chosen type, articles whose ID_EMBALLAGE is -1 are
    // skipped, as they have no packaging. L.AVOIR multiplies the quantity and so carries its sign,
    // and sorting by NOFACT makes the joined numbers of a day follow in that order.
    fb::Query q(
        c,
        QStringLiteral("SELECT E.%1, A.ID_EMBALLAGE, E.DFACT, E.NOFACT, L.QTE * L.AVOIR, A.COND "
                       "FROM %2 L JOIN %3 E ON E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART "
                       "WHERE E.DFACT BETWEEN :DATE_D AND :DATE_F AND %4%5 "
                       "ORDER BY E.%1, E.NOFACT, E.ID_FACT, L.NUM")
            .arg(k.t.partyId, k.t.docLines, k.t.docs,
                 k.emb != -1 ? QStringLiteral("A.ID_EMBALLAGE = :ID_EMB") : QStringLiteral("A.ID_EMBALLAGE <> -1"),
                 k.partyFilter()));
    k.bind(q);
    q.Open();
    for (; !q.Eof(); q.Next())
        docs[q.FieldByIndex(0).AsInteger()].push_back(
            {q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger(), q.FieldByIndex(2).AsDate(),
             q.FieldByIndex(3).AsString(),
             LinePacks(q.FieldByIndex(4).AsDecimal(), q.FieldByIndex(5).AsDecimal(), usePack)});
    q.Close();
    return docs;
}

// The packs the packaging notes of the period brought back.
MovesByParty readReturnedPacks(fb::Connection& c, const PackCriteria& k) {
    MovesByParty returns;
    // The side's suffix completes the names of both the header and the detail table. The number
    // kept for a note is its ID_FACT, and only the integer part of each line's quantity counts.
    fb::Query q(c,
                QStringLiteral("SELECT E.%1, L.ID_EMB, E.DFACT, E.ID_FACT, L.QTE FROM FENT_EMB_%2 E "
                               "JOIN FDET_EMB_%2 L ON L.ID_FACT = E.ID_FACT "
                               "WHERE E.DFACT BETWEEN :DATE_D AND :DATE_F%3%4 "
                               "ORDER BY E.%1, L.ID_EMB, E.DFACT, E.ID_FACT")
                    .arg(k.t.partyId, k.t.packagingSuffix, k.partyFilter(),
                         k.emb != -1 ? QStringLiteral(" AND L.ID_EMB = :ID_EMB") : QString()));
    k.bind(q);
    q.Open();
    for (; !q.Eof(); q.Next())
        returns[q.FieldByIndex(0).AsInteger()].push_back(
            {q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger(), q.FieldByIndex(2).AsDate(),
             QString::number(q.FieldByIndex(3).AsInteger()), q.FieldByIndex(4).AsDecimal().integerPart()});
    q.Close();
    return returns;
}

// The rows, party by party: openings, then each day's documents and notes
// merged into one row per packaging type and day, their numbers joined. A
// movement merged into a row still takes a number, as the rows are counted.
std::vector<PackRow> movementRows(const std::vector<std::pair<qint64, QString>>& parties, const MovesByParty& openings,
                                  const MovesByParty& docs, const MovesByParty& returns, const QDate& yearStart) {
    std::vector<PackRow> rows;
    // Numbers run on across all parties and are used up by merged movements too: an opening takes
    // 1, two invoice lines of the same type and day take 2 and 3 but make one row numbered 2, and
    // a return on the next day gets 4.
    int num = 1;
    for (const auto& [party, nom] : parties) {
        // Created anew for each party, so the party need not be part of the key. It stores
        // positions and not pointers, because rows may move in memory as it grows.
        QMap<std::pair<qint64, QDate>, size_t> byDay; // (packaging, day) -> movement row
        // An opening row keeps an empty noFact, and that is how Open tells it from the movements
        // and leaves it out of the printed lines. It is not entered in byDay, so a movement on the
        // first day of the year gets a row of its own.
        for (const PackMove& o : openings.value(party)) {
            PackRow r;
            r.num = num++;
            r.party = party;
            r.emb = o.emb;
            r.date = yearStart;
            r.noEmb = QStringLiteral("-");
            r.nom = nom;
            r.qtP = o.qte;
            r.opening = true;
            rows.push_back(r);
        }
        for (const PackMove& d : docs.value(party)) {
            const auto key = std::make_pair(d.emb, d.date);
            const auto it = byDay.constFind(key);
            if (it == byDay.constEnd()) {
                PackRow r;
                r.num = num++;
                r.party = party;
                r.emb = d.emb;
                r.date = d.date;
                r.noFact = d.number;
                r.noEmb = QStringLiteral("-");
                r.nom = nom;
                r.qtP = d.qte;
                // Taken before push_back, so the size is the position the new row is about to get.
                byDay.insert(key, rows.size());
                rows.push_back(r);
            } else {
                PackRow& r = rows[*it];
                r.noFact = TfrmRptSit_Consigne_D::JoinNumbers(r.noFact, d.number);
                r.qtP += d.qte;
                ++num;
            }
        }
        // Returns come after the documents so that a note finds the day's row if there is one; its
        // number then replaces the "-" in noEmb and its packs add to qtR beside the given ones.
        for (const PackMove& n : returns.value(party)) {
            const auto key = std::make_pair(n.emb, n.date);
            const auto it = byDay.constFind(key);
            if (it == byDay.constEnd()) {
                PackRow r;
                r.num = num++;
                r.party = party;
                r.emb = n.emb;
                r.date = n.date;
                // The dash must not become an empty text: Open selects lines by a filled NO_FACT,
                // and a day with returns alone would no longer be printed.
                r.noFact = QStringLiteral("-");
                r.noEmb = n.number;
                r.nom = nom;
                r.qtR = n.qte;
                byDay.insert(key, rows.size());
                rows.push_back(r);
            } else {
                PackRow& r = rows[*it];
                r.noEmb = TfrmRptSit_Consigne_D::JoinNumbers(r.noEmb, n.number);
                r.qtR += n.qte;
                ++num;
            }
        }
    }
    return rows;
}

} // namespace

void TfrmRptSit_Consigne_D::BuildMovements() {
    fb::Connection& c = Connection();
    const PartySide side = customers() ? PartySide::Customer : PartySide::Supplier;
    const PackCriteria criteria{TablesOf(side), IdParty, IdEmb, DateD, DateF};
    const auto parties = readParties(c, criteria);
    const MovesByParty openings = readOpenings(c, criteria);
    const MovesByParty docs = readDocumentPacks(c, criteria);
    const MovesByParty returns = readReturnedPacks(c, criteria);
    const std::vector<PackRow> rows = movementRows(parties, openings, docs, returns, QDate(WC().ExerciseYear, 1, 1));

    // Running balances from the balance before the period, and each pair's totals.
    const QHash<PartyPackaging, qint64> before = PackagingBalancesAt(c, side, DateD.addDays(-1));
    m_totals.clear();
    m_running.clear();
    // Points into rows, which is const and so cannot move or change while the pointers are in use.
    std::vector<const PackRow*> order;
    for (const PackRow& r : rows) {
        const PartyPackaging k{r.party, r.emb};
        // The first row of a pair creates its totals, opening rows included, so every pair written
        // to the work table has an entry, even one without movements.
        if (!m_totals.contains(k)) {
            PairTotals p;
            p.opening = before.value(k);
            p.final = p.opening;
            m_totals.insert(k, p);
        }
        if (!r.opening) order.push_back(&r);
    }
    // The rows hold a party's documents before its returns, so they are not in date order, and a
    // running balance needs them to be. The order must match that of the line query in Open, or
    // the printed balances would not follow from line to line.
    std::stable_sort(order.begin(), order.end(), [](const PackRow* a, const PackRow* b) {
        if (a->party != b->party) return a->party < b->party;
        if (a->emb != b->emb) return a->emb < b->emb;
        if (a->date != b->date) return a->date < b->date;
        return a->num < b->num;
    });
    for (const PackRow* r : order) {
        PairTotals& p = m_totals[PartyPackaging{r->party, r->emb}];
        p.given += r->qtP;
        p.returned += r->qtR;
        p.final += r->qtP - r->qtR;
        // Stores the balance after this row under its number; the last value reached for a pair is
        // also its final balance.
        m_running.insert(r->num, p.final);
    }

    FillOptions o;
    o.message = QStringLiteral("Traitement en cours ... Patientez SVP");
    o.expectedRows = int(rows.size());
    o.quiet = Unattended;
    o.donePauseMs = 0;
    o.doneText.clear();
    // The values are given by position, with returned packs before given ones, and must follow the
    // columns of the work table. Long number lists are shortened here.
    FillWorkTable(c, PackagingMovesTable(), o, [&](WorkTableFill& fill) {
        for (const PackRow& r : rows)
            fill.add({r.num, r.party, r.emb, r.date, Fitted(r.noFact), Fitted(r.noEmb), r.qtR, r.qtP, r.nom});
    });
}

PartyPackaging TfrmRptSit_Consigne_D::pair() const {
    // The work table keeps the party in ID_CLIENT for suppliers as well. The pair is that of the
    // current main row, so this holds only while the listing is on one.
    return PartyPackaging{Rows().integer(QStringLiteral("ID_CLIENT")), Rows().integer(QStringLiteral("ID_EMB"))};
}

void TfrmRptSit_Consigne_D::Open(QueryRows& rows) {
    // One row per party and type, from all stored rows including the openings. KNOWN is 0 when
    // FEMB has no such type, which Shape uses to choose another label; FIRST 1 keeps the label
    // subquery to a single value.
    rows.query().SetSQL(
        QStringLiteral("SELECT DISTINCT W.ID_CLIENT, W.NOM, W.ID_EMB, "
                       "(SELECT FIRST 1 F.LIBELLE FROM FEMB F WHERE F.ID_EMB = W.ID_EMB) AS LIBELLE, "
                       "(SELECT COUNT(*) FROM FEMB F WHERE F.ID_EMB = W.ID_EMB) AS KNOWN "
                       "FROM W_CGN W ORDER BY W.NOM, W.ID_CLIENT, W.ID_EMB"));
    // Every pair's moves with a document, read once in the order they print.
    fb::Query q(Connection(),
                QStringLiteral("SELECT ID_CLIENT, ID_EMB, NUM, DATE_EMB, NO_FACT, NO_EMB, QT_P, QT_R "
                               "FROM W_CGN WHERE COALESCE(NO_FACT, '') <> '' "
                               "ORDER BY ID_CLIENT, ID_EMB, DATE_EMB, NUM"));
    // The first two columns, ID_CLIENT and ID_EMB, form the key under which Shape asks for a
    // pair's lines; the names listed are the remaining columns in the order of the SELECT. The
    // query sorts by the key first so that a pair's lines stay together.
    m_lines.read(q, 2,
                 {QStringLiteral("NUM"), QStringLiteral("DATE_EMB"), QStringLiteral("NO_FACT"),
                  QStringLiteral("NO_EMB"), QStringLiteral("QT_P"), QStringLiteral("QT_R")});
}

ListingShape TfrmRptSit_Consigne_D::Shape() {
    ListingShape s;
    s.title = customers() ? QStringLiteral("SITUATION DES EMBALLAGES PAR CLIENT - DETAILLEE")
                          : QStringLiteral("SITUATION DES EMBALLAGES PAR FOURNIS. - DETAILLEE");
    s.caption =
        QStringLiteral("Période du ") + listing::DateText(DateD) + QStringLiteral(" AU ") + listing::DateText(DateF);
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    // The three quantity columns sit at the right edge, 70 units each, and the note numbers take
    // what is left between 270 and w - 210.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("DESIG"),
         .x = 0,
         .width = 300,
         .value = [this]() -> QVariant {
             // The type's own id and label can be shown only if FEMB still knows it.
             if (Rows().integer(QStringLiteral("KNOWN")) == 0) return QStringLiteral("Consigne");
             return QString::number(Rows().integer(QStringLiteral("ID_EMB"))) + QStringLiteral(" : ") +
                 Rows().str(QStringLiteral("LIBELLE"));
         }},
        {.field = QStringLiteral("SLD_AU"),
         .x = 300,
         .width = 160,
         .value = [this]() -> QVariant {
             // An opening balance of 0 leaves both this text and the amount beside it empty.
             return m_totals.value(pair()).opening == 0
                 ? QString()
                 : QStringLiteral("Solde au ") + listing::DateText(DateD.addDays(-1));
         }},
        {.field = QStringLiteral("OLD_SLD"),
         .x = 460,
         .width = 80,
         .value = [this]() -> QVariant {
             const qint64 o = m_totals.value(pair()).opening;
             return o == 0 ? QString() : QString::number(o);
         },
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .cell = report::CellKind::Number},
    };
    KeyedRows* lines = &m_lines;
    auto line = [lines](const char* f) { return lines->integer(QLatin1String(f)); };
    s.subDetail = ListingSubDetail{
        .rows = lines,
        .open =
            [this, lines] {
                // Numbering starts again for each pair. The No column raises this counter whenever
                // its value is asked for, so the value must be fetched once per line; a second
                // call would skip a number.
                m_lineNo = 0;
                lines->show({Rows().integer(QStringLiteral("ID_CLIENT")), Rows().integer(QStringLiteral("ID_EMB"))});
            },
        .columns =
            {
                {.field = QStringLiteral("NO"),
                 .title = QStringLiteral("No"),
                 .x = 20,
                 .width = 30,
                 .value = [this]() -> QVariant { return QString::number(++m_lineNo); },
                 .align = Qt::AlignHCenter | Qt::AlignVCenter,
                 .cell = report::CellKind::Number},
                {.field = QStringLiteral("DATE_EMB"),
                 .title = QStringLiteral("Date"),
                 .x = 50,
                 .width = 70,
                 .format = ColumnFormat::Date},
                {.field = QStringLiteral("NO_FACT"), .title = QStringLiteral("No Fact."), .x = 120, .width = 150},
                {.field = QStringLiteral("NO_EMB"),
                 .title = QStringLiteral("No Bon Emb."),
                 .x = 270,
                 .width = w - 270 - 210},
                {.field = QStringLiteral("QT_P"),
                 .title = QStringLiteral("Qté PR"),
                 .x = w - 210,
                 .width = 70,
                 .value = [line]() -> QVariant { return dashForZero(line("QT_P")); },
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .cell = report::CellKind::Number},
                {.field = QStringLiteral("QT_R"),
                 .title = QStringLiteral("Qté RD"),
                 .x = w - 140,
                 .width = 70,
                 .value = [line]() -> QVariant { return dashForZero(line("QT_R")); },
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .cell = report::CellKind::Number},
                {.field = QStringLiteral("SOLDE"),
                 .title = QStringLiteral("Solde"),
                 .x = w - 70,
                 .width = 70,
                 .value = [this, line]() -> QVariant { return QString::number(m_running.value(line("NUM"))); },
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .cell = report::CellKind::Number},
            },
        .heading = true,
    };
    // Unlike the lines, the groups follow the main query, which sorts by name and then by id, so
    // that two parties of the same name remain separate and unbroken.
    s.group = ListingGroup{.key = [this] { return QVariant(Rows().integer(QStringLiteral("ID_CLIENT"))); },
                           .title = [this] { return Rows().str(QStringLiteral("NOM")); },
                           .newPage = true};
    return s;
}

// The pair's footer: a band printed once after its lines.
void TfrmRptSit_Consigne_D::finishBands() {
    // Static because the band keeps a bare pointer to it. It holds nothing but its position, which
    // first() resets.
    static SingleRow once;
    report::Band* f = m_report.addBand(report::BandKind::SubDetail, 20, QStringLiteral("bdGrpFooter"));
    f->source = &once;
    // The total cells repeat the positions of the three quantity columns in Shape, counted from
    // the right edge, so the two places must be changed together.
    const double w = m_report.page.printableWidth();
    const QFont bold = report::ReportFont(QStringLiteral("Arial"), 9, report::Bold);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    f->addText(QStringLiteral("lTotaux"), {50, 2, 200, 16}, QStringLiteral("T O T A U X "), bold);
    report::Element* totP = f->addField(
        QStringLiteral("lTotP"), {w - 210, 2, 70, 16},
        [this] {
            const PairTotals t = m_totals.value(pair());
            // The opening is added to the given packs so that the line works out across: with 10
            // before, 8 given and 4 returned it reads 18, 4 and 14.
            return QVariant(dashForZero(t.opening + t.given));
        },
        bold, right);
    report::Element* totR = f->addField(
        QStringLiteral("lTotR"), {w - 140, 2, 70, 16},
        [this] { return QVariant(dashForZero(m_totals.value(pair()).returned)); }, bold, right);
    report::Element* balance = f->addField(
        QStringLiteral("lSld_Emb"), {w - 70, 2, 70, 16},
        [this] { return QVariant(QString::number(m_totals.value(pair()).final)); }, bold, right);
    // packaging counts: numbers in a workbook ("-" for none stays a text)
    for (report::Element* e : {totP, totR, balance}) e->cell = report::CellKind::Number;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SitConsigneDCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // IdEmb is fixed at -1 in both entries, so the catalogue's reports cover all packaging types.
    r.push_back({.number = 42,
                 .rows = {{.id = 43,
                           .code = "RPT_SIT_CONS_CLT_D",
                           .title = "Situation des Emballages Clients - Détaillée",
                           .group = 2,
                           .order = 208,
                           .page = 10,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(
                     listingOf<TfrmRptSit_Consigne_D>("TfrmRptSit_Consigne_D"),
                     packagingOf("C") + Fields{fixed("IdEmb", "-1")} + periodC() + Fields{give("ReportPaper", paper)},
                     {kPackagingCustomer})}});
    // The same class for the suppliers; unlike the clients' entry, which passes a period, this one
    // passes dateF().
    r.push_back({.number = 64,
                 .rows = {{.id = 63,
                           .code = "RPT_EMB_FR_D",
                           .title = "Situation des emballages Four. - Détaillée",
                           .group = 5,
                           .order = 807,
                           .page = 10,
                           .paper = 0,
                           .period = 1,
                           .source = RowSource::Both,
                           .shows = PackagingSuppliers}},
                 .variants = {
                     one(listingOf<TfrmRptSit_Consigne_D>("TfrmRptSit_Consigne_D"),
                         packagingOf("F") + Fields{fixed("IdEmb", "-1")} + dateF() + Fields{give("ReportPaper", paper)},
                         {kPackagingSupplier})}});
    return r;
}
