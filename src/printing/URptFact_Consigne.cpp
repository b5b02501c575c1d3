/*
 * Prints a cash voucher on A4 or A5 in two sections: the invoice's article lines with their money
 * footer, then the customer's packaging account. Preparing the report gathers both kinds of row
 * into CONSIGNE, under the current connection, with TYPE_F 0 for articles and 1 for packaging.
 * Starting it puts the bands back into their article form, reads the document and balances, and
 * loads those rows in TYPE_F order. The same header and detail bands serve both sections: once the
 * money footer has printed, it switches itself off and rearranges the columns for packaging, so
 * the article section must come first.
 */
#include "printing/URptFact_Consigne.h"
#include "printing/PaperBalance.h"
#include "printing/PaperStyle.h"
#include "printing/VoucherChoice.h"
#include "core/UDossier.h"
#include <map>
#include <stdexcept>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/VoucherBase.h"

using namespace report;
using namespace paper;

namespace {
// Names a rule after the place it is built at, so 57 with "dRule" gives "dRule57". The name stays
// the same when the rule is moved later; lookups use the built place, not the current one.
QString consigneRuleName(const char* prefix, double x) { return QString::fromLatin1(prefix) + QString::number(int(x)); }
// Before the voucher's moment. "+ 0": the customer's index picks his documents;
// a date range would walk the documents of the whole dossier.
const QString kMoment = QStringLiteral("((A.DFACT + 0 < :D) OR (A.DFACT + 0 = :D AND A.HFACT < :H))");

// Column places of one section: caption and cell left and width.
struct ConsigneCol {
    double x, w;
};
// Filled by position, so the order of the members must match the tables below. The last seven
// values repeat entries of the two rule lists to say which rule is which; they are compared for
// equality and turned into element names, so a place changed in a list must be changed here as
// well. A negative tickX means the form has no tick box.
struct Geometry {
    double band;
    ConsigneCol no, code, desig, packCol, qty, pu, rem, total;
    double tickX;
    std::vector<double> detailRules, headerRules;
    double codeRuleDetail, codeRuleHeader, numberRule, packRule, qtyRule, puRule, remRule;
};
// Both tables are built at the first call and shared from then on; they hold the article section's
// places, from which the packaging section departs.
const Geometry& geometry(bool a5) {
    static const Geometry a4{734,
                             {4, 25},
                             {61, 35},
                             {104, 257},
                             {365, 66},
                             {435, 71},
                             {513, 67},
                             {583, 43},
                             {630, 97},
                             35,
                             {1, 32, 57, 100, 363, 433, 509, 582, 627, 730},
                             {32, 100, 363, 433, 509, 582, 627},
                             57,
                             100,
                             32,
                             363,
                             509,
                             582,
                             627};
    static const Geometry small{521,
                                {2, 23},
                                {27, 32},
                                {63, 170},
                                {236, 44},
                                {282, 51},
                                {336, 51},
                                {392, 49},
                                {444, 73},
                                -1,
                                {1, 25, 60, 234, 280, 335, 390, 443, 519},
                                {25, 60, 234, 280, 335, 390, 443},
                                60,
                                60,
                                25,
                                234,
                                335,
                                390,
                                443};
    return a5 ? small : a4;
}
} // namespace

// The pack size is free text on the article. Text that is not a number goes to LinePacks as a size
// of zero, and usePack hands on whether the dossier works with packs.
qint64 PacksFor(Money qte, const QString& cond, bool usePack) {
    const QString c = cond.trimmed();
    return LinePacks(qte, IsNumber(c) ? Money::fromString(c) : Money(), usePack);
}

// Builds the bands and sets the order of a run: onPrepare fills the work table, then reportStart
// loads it. The paper size is fixed here for the life of the layout, since it decides which
// elements exist.
TfrmRptFact_Consigne::TfrmRptFact_Consigne(bool a5, QObject* owner) : TRptLayout(owner), m_a5(a5) {
    bind(QStringLiteral("IdFact"), &IdFact);
    bind(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("ClientName"), &ClientName);
    bind(QStringLiteral("IdChauf"), &IdChauf);
    bind(QStringLiteral("PrintBalances"), &PrintBalances);

    m_report.title = a5 ? QStringLiteral("Bon de Caisse - A5") : QStringLiteral("Bon de Caisse - A4");
    // Only this connection's rows are read, so vouchers printed at the same time from other
    // connections do not mix. The sort is essential: TYPE_F first keeps each section in one piece,
    // with the articles ahead of the packaging.
    qConsigne = std::make_unique<QueryRows>(
        DM()->NARDEX,
        QStringLiteral("SELECT TYPE_F, ID_ART, ID_ART1, ID_EMB, NUM, QT_EMB, QT_R, QT_P FROM CONSIGNE "
                       "WHERE ATTACHMENT_ID = CURRENT_CONNECTION ORDER BY TYPE_F, NUM, ID_EMB"));
    build();
    m_report.onPrepare = [this] {
        // Marked as failed before the attempt, so the mark also stays when FillConsigne throws
        // instead of returning false; reportStart then refuses to print rows left from an earlier
        // voucher.
        m_fillFailed = true;
        if (!FillConsigne())
            throw std::runtime_error(
                QStringLiteral("Le bon de caisse avec emballage n'a pas été imprimé.").toStdString());
        m_fillFailed = false;
        m_filled = true;
    };
    m_report.onStart = [this] { reportStart(); };
}

TfrmRptFact_Consigne::~TfrmRptFact_Consigne() = default;

// Creates every element once, in the article form. Later steps only move, hide or refill them by
// name, and undo their own changes at the next start. The balance box is part of the title on A4
// and of the money footer on A5, which is why both handlers test m_a5.
void TfrmRptFact_Consigne::build() {
    const Geometry& g = geometry(m_a5);
    const double w = g.band;
    // title
    bdTitle = m_report.addBand(BandKind::Title, m_a5 ? 86 : 102, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    if (!m_a5) t.addPicture(QStringLiteral("imgLogo"), {302, 2, 61, 63}, QImage());
    t.addText(QStringLiteral("lCompany"), {3, 4, 290, 16}, QString(), verdana(10, Bold | Underline));
    t.addText(QStringLiteral("lAvoir"), m_a5 ? QRectF(204, 19, 105, 25) : QRectF(280, 69, 105, 25),
              QStringLiteral("=> AVOIR"), arial(16, Bold), Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lNoCap"), {4, 23, 70, 14}, QStringLiteral("Bon N° : "), verdana(8, Bold),
              Qt::AlignRight | Qt::AlignTop);
    t.addText(QStringLiteral("vNo"), {75, 23, 120, 16}, QString(), arial(10, Bold));
    t.addText(QStringLiteral("lDateCap"), {4, 42, 70, 14}, QStringLiteral("Date : "), verdana(8),
              Qt::AlignRight | Qt::AlignTop);
    t.addText(QStringLiteral("vDate"), {75, 42, 200, 14}, QString(), verdana(8));
    t.addText(QStringLiteral("lPayCap"), {4, 59, 70, 14}, QStringLiteral("Paiement : "), verdana(8),
              Qt::AlignRight | Qt::AlignTop);
    t.addText(QStringLiteral("vPay"), {75, 59, 200, 14}, QString(), verdana(8));
    Element* cl = t.addText(QStringLiteral("lClient"), m_a5 ? QRectF(308, 20, 209, 49) : QRectF(408, 4, 323, 49),
                            QString(), verdana(9, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    cl->wrap = true;
    if (!m_a5) {
        t.addRect(QStringLiteral("shpSolde"), {408, 78, 323, 24}, 1, QColor(0xD8, 0xD8, 0xD8), 6);
        t.addText(QStringLiteral("lSolde"), {415, 82, 214, 16}, QString(), arial(10, Bold | Italic),
                  Qt::AlignRight | Qt::AlignTop);
        t.addText(QStringLiteral("vSolde"), {630, 82, 97, 16}, QString(), arial(10, Bold),
                  Qt::AlignRight | Qt::AlignTop);
    }
    t.beforePrint = [this](Band& b, bool&) { titleBeforePrint(b); };

    // group header on TYPE_F: the captions of the section
    bdGroupHeader = m_report.addBand(BandKind::GroupHeader, 24, QStringLiteral("bdGroupHeader"));
    Band& h = *bdGroupHeader;
    // A change of TYPE_F opens a new section, so there are at most two headers by change of group:
    // articles, then packaging.
    h.groupExpression = [this] { return qConsigne->field(QStringLiteral("TYPE_F")); };
    h.addRect(QStringLiteral("shpStrip"), {0, 4, w - 3, 18}, 1, QColor(0xD8, 0xD8, 0xD8), 6);
    h.addLine(QStringLiteral("ruleStrip"), {0, 21, w - 3, 2}, 2);
    const QFont cap = verdana(8, Bold);
    auto caption = [&](const char* n, const char* text, ConsigneCol c, Qt::Alignment a) {
        h.addText(QString::fromLatin1(n), {c.x, 7, c.w, 14}, QString::fromUtf8(text), cap, a | Qt::AlignTop);
    };
    caption("cNo", "No", g.no, Qt::AlignHCenter);
    caption("cCode", "Code", g.code, Qt::AlignLeft);
    caption("cDesig", "Désignation", g.desig, Qt::AlignLeft);
    caption("cColis", "Colis", g.packCol, Qt::AlignHCenter);
    caption("cQte", "Quantité", g.qty, Qt::AlignRight);
    caption("cPU", "Px Unit.", g.pu, Qt::AlignRight);
    caption("cRem", "Rem.", g.rem, Qt::AlignRight);
    // On A4 the caption is a little wider than its cells but ends at the same right edge: 628 + 99
    // and 630 + 97 are both 727.
    caption("cTotal", "Total", m_a5 ? g.total : ConsigneCol{628, 99}, Qt::AlignRight);
    for (double x : g.headerRules) h.addLine(consigneRuleName("hRule", x), {x, 4, 1, 18});
    h.beforePrint = [this](Band& b, bool&) { groupHeaderBeforePrint(b); };

    // detail
    bdDetail_Art = m_report.addBand(BandKind::Detail, 21, QStringLiteral("bdDetail_Art"));
    Band& d = *bdDetail_Art;
    const double pt = m_a5 ? 8 : 10;
    auto cell = [&](const char* n, ConsigneCol c, const QFont& f, Qt::Alignment a) {
        d.addText(QString::fromLatin1(n), {c.x, 2, c.w, 16}, QString(), f, a | Qt::AlignTop);
    };
    cell("dbNo", g.no, m_a5 ? arial(pt) : verdana(10), Qt::AlignHCenter);
    cell("dbCode", g.code, arial(pt), Qt::AlignLeft);
    if (g.tickX >= 0) d.addRect(QStringLiteral("shpTick"), {g.tickX, 0, 21, 18}, 2);
    cell("dbDesig", g.desig, arial(m_a5 ? 9 : 10), Qt::AlignLeft);
    cell("dbColis", g.packCol, arial(pt), Qt::AlignHCenter);
    cell("dbQte", g.qty, arial(pt, Bold), Qt::AlignRight);
    cell("dbPU", g.pu, arial(pt), Qt::AlignRight);
    cell("dbRem", g.rem, arial(pt), Qt::AlignRight);
    cell("dbTotal", g.total, arial(m_a5 ? 9 : 10, Bold), Qt::AlignRight);
    // A line without a discount shows an empty cell. The test is on the formatted text, so it
    // depends on zero being written as "0.00".
    d[QStringLiteral("dbRem")].onPrint = [](QString& text) {
        if (text.trimmed() == QLatin1String("0.00")) text.clear(); // dbRemPrint
    };
    for (double x : g.detailRules) d.addLine(consigneRuleName("dRule", x), {x, 0, 1, 21});
    d.addLine(QStringLiteral("dRowRule"), {1, 19, w - 5, 1});
    d.beforePrint = [this](Band& b, bool& print) { detailBeforePrint(b, print); };

    // the money footer, closing the article section
    bdGrpFooter = m_report.addBand(BandKind::GroupFooter, 106, QStringLiteral("bdGrpFooter"));
    // The footer is tied to the group header, not to TYPE_F 0, so it would close the packaging
    // section too if footerAfterPrint did not switch it off.
    h.groupFooter = bdGrpFooter;
    Band& f = *bdGrpFooter;
    f.addLine(QStringLiteral("ruleFooter"), {0, 0, w - 3, 2}, 2);
    const double bx = m_a5 ? 334 : 484, bw = m_a5 ? 185 : 246, cx = m_a5 ? 336 : 489, cw = m_a5 ? 80 : 116,
                 vx = m_a5 ? 418 : 604, vw = m_a5 ? 97 : 121;
    f.addRect(QStringLiteral("shpProduit"), {bx, 6, bw, 21}, 1, QColor(), 6);
    f.addText(QStringLiteral("lProduit"), {cx, 10, cw, 14}, QStringLiteral("Total Produit : "),
              m_a5 ? arial(9) : verdana(9), Qt::AlignRight | Qt::AlignTop);
    f.addText(QStringLiteral("vProduit"), {vx, 9, vw, 16}, QString(), arial(10, Bold), Qt::AlignRight | Qt::AlignTop);
    // pre-tax lines under the tax-inclusive total: the rows between them,
    // above the total's box (placed when the band prints)
    for (const auto& [cap, val, text] :
         {std::tuple{"lBrut", "vBrut", "Total lignes : "}, std::tuple{"lRemise", "vRemise", "Remise : "},
          std::tuple{"lTVA", "vTVA", "T.V.A : "}, std::tuple{"lTimbre", "vTimbre", "Timbre : "}}) {
        f.addText(QString::fromLatin1(cap), {cx, 10, cw, 14}, QString::fromUtf8(text), m_a5 ? arial(9) : verdana(9),
                  Qt::AlignRight | Qt::AlignTop);
        f.addText(QString::fromLatin1(val), {vx, 9, vw, 16}, QString(), arial(10), Qt::AlignRight | Qt::AlignTop);
    }
    f.addRect(QStringLiteral("shpVersement"), {bx, 28, bw, 21}, 1, QColor(), 6);
    f.addText(QStringLiteral("lVersement"), {cx, 30, cw, 16}, QStringLiteral("Versement : "),
              m_a5 ? arial(9) : verdana(10), Qt::AlignRight | Qt::AlignTop);
    f.addText(QStringLiteral("vVersement"), {vx, 30, vw, 16}, QString(), arial(10, Bold),
              Qt::AlignRight | Qt::AlignTop);
    f.addRect(QStringLiteral("shpReste"), {bx, 52, bw, 31}, 2, QColor(0xD8, 0xD8, 0xD8), 6);
    f.addText(QStringLiteral("lReste"), {cx, 59, cw, 18},
              m_a5 ? QStringLiteral("Reste : ") : QStringLiteral("Reste à régler : "), arial(11, Bold),
              Qt::AlignRight | Qt::AlignTop);
    f.addText(QStringLiteral("vReste"), {vx, 58, vw, 20}, QString(), arial(12, Bold), Qt::AlignRight | Qt::AlignTop);
    f.addText(QStringLiteral("lDriver"), m_a5 ? QRectF(3, 29, 320, 16) : QRectF(7, 9, 446, 16), QString(),
              verdana(10, Bold | Italic));
    f.addText(QStringLiteral("lCheck"), m_a5 ? QRectF(3, 53, 320, 16) : QRectF(6, 35, 440, 16),
              QStringLiteral("N.B : Veuillez vérifier votre marchandise. Merci"),
              m_a5 ? arial(9, Bold | Italic) : verdana(10, Bold | Italic | Underline));
    f.addText(QStringLiteral("lEmballages"), {2, 78, 200, 16}, QStringLiteral("EMBALLAGES"),
              arial(10, Bold | Underline));
    if (m_a5) {
        f.addRect(QStringLiteral("shpSolde"), {-1, 6, 318, 21}, 1, QColor(0xD8, 0xD8, 0xD8), 6);
        f.addText(QStringLiteral("lSolde"), {3, 8, 208, 16}, QString(), arial(9, Bold | Italic),
                  Qt::AlignRight | Qt::AlignTop);
        f.addText(QStringLiteral("vSolde"), {213, 8, 100, 16}, QString(), arial(10, Bold),
                  Qt::AlignRight | Qt::AlignTop);
    }
    // Remembers where each footer element was built. footerBeforePrint starts from these places
    // every time, which keeps its shifts from adding up. An element added to the footer after this
    // loop would not be put back.
    for (const auto& e : f.elements()) m_footerPlaces.insert(e->name, e->rect);
    f.beforePrint = [this](Band& b, bool&) { footerBeforePrint(b); };
    f.afterPrint = [this](Band&) { footerAfterPrint(); };

    // page footer
    pgFooter = m_report.addBand(BandKind::PageFooter, 28, QStringLiteral("pgFooter"));
    pgFooter->addSystem(QStringLiteral("lPage"), {329, 3, 77, 16}, SystemData::PageNumber, QStringLiteral("Page : "),
                        arial(10), Qt::AlignHCenter | Qt::AlignTop);
    if (!m_a5) pgFooter->addText(QStringLiteral("lVersion"), {4, 3, 250, 14}, QString(), arial(8));
    m_report.source = qConsigne.get();
}

// Finds the invoice and completes the customer, his name and the driver where they were not handed
// over. The left join lets an invoice without a customer record through; its name is then empty.
// Returns false when there is no such invoice.
bool TfrmRptFact_Consigne::DocumentExists() {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT A.ID_CLIENT, A.ID_CHAUF, B.NOM FROM FENT A LEFT JOIN FCL B ON "
                               "A.ID_CLIENT = B.ID_CLIENT WHERE A.ID_FACT = :ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    if (q.Eof()) return false;
    if (!given(&IdClient)) IdClient = q.FieldByName(QStringLiteral("ID_CLIENT")).AsInteger();
    if (!given(&ClientName)) ClientName = q.FieldByName(QStringLiteral("NOM")).AsString();
    if (!given(&IdChauf)) IdChauf = q.FieldByName(QStringLiteral("ID_CHAUF")).AsInteger();
    return true;
}

// Loads the invoice header, its lines and the packaging names into members. It is called by
// FillConsigne and again by reportStart, so it clears the lists it fills. The header comes first
// because the line amounts depend on m_prices.
void TfrmRptFact_Consigne::readDocument() {
    fb::Connection& c = DM()->NARDEX;
    fb::Query q(c,
                QStringLiteral("SELECT NOFACT, NOFACT1, DFACT, HFACT, AVOIR, MP, MT_VERSE, MTHT, MTTVA, MT_TH, "
                               "MTTMB, MTREMISE, PRIX_TTC FROM FENT WHERE ID_FACT = :ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    m_found = !q.Eof();
    auto mon = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsDecimal(); };
    m_nofact = q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed();
    m_nofact1 = q.FieldByName(QStringLiteral("NOFACT1")).AsString().trimmed();
    m_date = q.FieldByName(QStringLiteral("DFACT")).AsDate();
    m_time = q.FieldByName(QStringLiteral("HFACT")).AsTime();
    m_avoir = int(q.FieldByName(QStringLiteral("AVOIR")).AsInteger());
    m_mp = int(q.FieldByName(QStringLiteral("MP")).AsInteger());
    m_verse = mon("MT_VERSE");
    // Net to pay: amount before tax, VAT, MT_TH and stamp duty, less the discount. For example
    // 1000 + 190 + 0 + 10 - 50 gives 1150.
    m_toPay = mon("MTHT") + mon("MTTVA") + mon("MT_TH") + mon("MTTMB") - mon("MTREMISE");
    m_vat = mon("MTTVA");
    m_stamp = mon("MTTMB");
    m_prices = m_found ? LinePricesOfFlag(q.FieldByName(QStringLiteral("PRIX_TTC")).AsVariant()) : LinePrices::PreTax;
    q.Close();

    m_lines.clear();
    fb::Query d(c,
                QStringLiteral("SELECT D.ID_ART, D.NUM, D.QTE, D.P_UNIT, D.REMISE, D.CTL, F.DESIG, F.COND, "
                               "F.ID_EMBALLAGE FROM FDET D LEFT JOIN FART F ON D.ID_ART = F.ID_ART "
                               "WHERE D.ID_FACT = :ID_FACT ORDER BY D.NUM, D.ID_ART"));
    d.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    for (d.Open(); !d.Eof(); d.Next()) {
        Line l;
        // A null article becomes -1, as does a null packaging below. The filling and printing
        // steps test for -1 and write it back as null in the ID_ART column.
        l.art =
            d.FieldByName(QStringLiteral("ID_ART")).IsNull() ? -1 : d.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        l.num = int(d.FieldByName(QStringLiteral("NUM")).AsInteger());
        l.qteNull = d.FieldByName(QStringLiteral("QTE")).IsNull();
        l.qte = d.FieldByName(QStringLiteral("QTE")).AsDecimal();
        l.pUnit = d.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
        l.remise = d.FieldByName(QStringLiteral("REMISE")).AsDecimal();
        l.ctl = d.FieldByName(QStringLiteral("CTL")).AsString().trimmed();
        l.desig = d.FieldByName(QStringLiteral("DESIG")).AsString().trimmed();
        l.cond = d.FieldByName(QStringLiteral("COND")).AsString().trimmed();
        l.emb = d.FieldByName(QStringLiteral("ID_EMBALLAGE")).IsNull()
            ? -1
            : d.FieldByName(QStringLiteral("ID_EMBALLAGE")).AsInteger();
        m_lines.push_back(l);
    }
    // what the article lines print
    m_linesSum = Money();
    // Only lines with CTL "1" or empty count, the same test detailTexts uses to decide whether a
    // line prints, so this sum matches the amounts on the paper. The two tests must stay alike.
    for (const Line& l : m_lines)
        if (l.ctl == QLatin1String("1") || l.ctl.isEmpty()) m_linesSum += lineAmount(l);
    m_embNames.clear();
    fb::Query e(c, QStringLiteral("SELECT ID_EMB, LIBELLE FROM FEMB"));
    for (e.Open(); !e.Eof(); e.Next())
        m_embNames.insert(e.FieldByName(QStringLiteral("ID_EMB")).AsInteger(),
                          e.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed());
}

// Works out the packaging account in memory, then replaces this connection's rows in CONSIGNE.
// Each packaging gathers what the customer held before (opening balance plus earlier sales), what
// he had returned before, and what this invoice delivers. The date and time read by readDocument
// draw the line between "before" and this invoice, so that call must come first. The result is
// that of the write step.
bool TfrmRptFact_Consigne::FillConsigne() {
    readDocument();
    fb::Connection& c = DM()->NARDEX;
    // One packaging's row in the making. The defaults describe a packaging known only from earlier
    // sales or returns: no article, and number 999, which sorts it behind those delivered on lines
    // with lower numbers.
    struct Pack {
        qint64 art1 = 0;
        bool art1Null = true;
        qint64 num = 999;
        qint64 delivered = 0, returned = 0, held = 0;
    };
    std::map<qint64, Pack> packs; // by packaging
    const bool usePack = UsesPacks(c);
    // opening balances of the customer
    {
        fb::Query q(c,
                    QStringLiteral("SELECT ID_EMB, QTE FROM SLD_EMB WHERE TYPE_TIERS = :TYPE_TIERS AND "
                                   "ID_TIERS = :ID_TIERS"));
        q.ParamByName(QStringLiteral("TYPE_TIERS")).AsString(QStringLiteral("C"));
        q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(IdClient);
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 e = q.FieldByName(QStringLiteral("ID_EMB")).AsInteger();
            // try_emplace leaves an existing entry alone, so several balance rows for one
            // packaging add up while the article is set only once. -1 marks a packaging that comes
            // from the opening balance.
            auto [it, added] = packs.try_emplace(e);
            if (added) {
                it->second.art1 = -1;
                it->second.art1Null = false;
            }
            it->second.held += q.FieldByName(QStringLiteral("QTE")).AsInteger();
        }
    }
    // this invoice's lines
    for (const Line& l : m_lines) {
        // A line counts only if it has both an article and a packaging. The first line to bring in
        // a packaging gives it its article and number; one already known from the opening balance
        // keeps -1 and 999.
        if (l.emb == -1 || l.art == -1) continue;
        auto [it, added] = packs.try_emplace(l.emb);
        if (added) {
            it->second.art1 = l.art;
            it->second.art1Null = false;
            it->second.num = l.num;
        }
        it->second.delivered += PacksFor(l.qte, l.cond, usePack);
    }
    // the customer's earlier sales, line by line (credit notes give packs back)
    {
        // driven by the customer's documents (his index, then their lines): the
        // outer joins fix that order, so the engine never walks the whole FDET
        fb::Query q(
            c,
            QStringLiteral("SELECT F.ID_EMBALLAGE, F.COND, B.QTE * B.AVOIR AS QTE FROM FENT A LEFT JOIN FDET B ON "
                           "A.ID_FACT = B.ID_FACT LEFT JOIN FART F ON F.ID_ART = B.ID_ART WHERE "
                           "A.ID_CLIENT = :ID_CLIENT AND F.ID_EMBALLAGE <> -1 AND ") +
                kMoment);
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
        q.ParamByName(QStringLiteral("D")).AsDate(m_date);
        q.ParamByName(QStringLiteral("H")).AsTime(m_time);
        // Quantities arrive multiplied by AVOIR, so a credit note's -1 lowers the packs held. The
        // condition on ID_EMBALLAGE also drops rows where it is null, since a comparison with null
        // is not true in SQL.
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 e = q.FieldByName(QStringLiteral("ID_EMBALLAGE")).AsInteger();
            packs[e].held += PacksFor(q.FieldByName(QStringLiteral("QTE")).AsDecimal(),
                                      q.FieldByName(QStringLiteral("COND")).AsString(), usePack);
        }
    }
    // packs returned before this invoice
    {
        fb::Query q(c,
                    QStringLiteral("SELECT B.ID_EMB, SUM(B.QTE) AS T_QTER FROM FENT_EMB_CL A JOIN FDET_EMB_CL B "
                                   "ON A.ID_FACT = B.ID_FACT WHERE A.ID_CLIENT = :ID_CLIENT AND ") +
                        kMoment + QStringLiteral(" GROUP BY B.ID_EMB"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
        q.ParamByName(QStringLiteral("D")).AsDate(m_date);
        q.ParamByName(QStringLiteral("H")).AsTime(m_time);
        // The sum is a decimal and packs are whole, so only its integer part is kept. A packaging
        // seen here for the first time gets a row as well.
        for (q.Open(); !q.Eof(); q.Next())
            packs[q.FieldByName(QStringLiteral("ID_EMB")).AsInteger()].returned +=
                q.FieldByName(QStringLiteral("T_QTER")).AsDecimal().integerPart();
    }
    // Counts attempts, before it is known whether the write succeeds.
    ++m_fillCount;
    // Deleting and inserting go through one write step. The delete comes first and touches only
    // this connection's rows, so the table then holds exactly one voucher for it.
    return DM()->WriteStep([&] {
        fb::Query del(c, QStringLiteral("DELETE FROM CONSIGNE WHERE ATTACHMENT_ID = CURRENT_CONNECTION"));
        del.ExecSQL();
        fb::Query ins(c,
                      QStringLiteral("INSERT INTO CONSIGNE (ATTACHMENT_ID, TYPE_F, ID_ART, ID_ART1, ID_EMB, NUM, "
                                     "QT_EMB, QT_R, QT_P) VALUES (CURRENT_CONNECTION, :TYPE_F, :ID_ART, :ID_ART1, "
                                     ":ID_EMB, :NUM, :QT_EMB, :QT_R, :QT_P)"));
        // Every invoice line gets a row, including text and sub-total lines, which are held back
        // only when printing. The insert statement is reused, so each row sets all eight
        // parameters, with null where it has no value; otherwise a value from the row before could
        // remain.
        for (const Line& l : m_lines) {
            ins.ParamByName(QStringLiteral("TYPE_F")).AsInteger(0);
            if (l.art == -1)
                ins.ParamByName(QStringLiteral("ID_ART")).SetNull();
            else
                ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(l.art);
            for (const char* n : {"ID_ART1", "ID_EMB", "QT_EMB", "QT_R", "QT_P"})
                ins.ParamByName(QString::fromLatin1(n)).SetNull();
            ins.ParamByName(QStringLiteral("NUM")).AsInteger(l.num);
            ins.ExecSQL();
        }
        // An invoice without a line still closes its article section, empty,
        // with its money footer: the packaging rows never print above it.
        if (m_lines.empty()) {
            ins.ParamByName(QStringLiteral("TYPE_F")).AsInteger(0);
            for (const char* n : {"ID_ART", "ID_ART1", "ID_EMB", "QT_EMB", "QT_R", "QT_P"})
                ins.ParamByName(QString::fromLatin1(n)).SetNull();
            ins.ParamByName(QStringLiteral("NUM")).AsInteger(0);
            ins.ExecSQL();
        }
        // The map runs by packaging number, but the printing order comes from NUM and then ID_EMB
        // in the query. Rows are written even when all three counts are zero. ID_ART holds the
        // packaging here, not an article.
        for (const auto& [e, p] : packs) {
            ins.ParamByName(QStringLiteral("TYPE_F")).AsInteger(1);
            ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(e);
            if (p.art1Null)
                ins.ParamByName(QStringLiteral("ID_ART1")).SetNull();
            else
                ins.ParamByName(QStringLiteral("ID_ART1")).AsInteger(p.art1);
            ins.ParamByName(QStringLiteral("ID_EMB")).AsInteger(e);
            ins.ParamByName(QStringLiteral("NUM")).AsInteger(p.num);
            ins.ParamByName(QStringLiteral("QT_EMB")).AsInteger(p.delivered);
            ins.ParamByName(QStringLiteral("QT_R")).AsInteger(p.returned);
            ins.ParamByName(QStringLiteral("QT_P")).AsInteger(p.held);
            ins.ExecSQL();
        }
    });
}

// Puts captions, cells and rules into the article form. It must set everything packagingColumns
// changes, including visibility, alignment and texts, because the bands still carry the packaging
// form after a previous generation.
void TfrmRptFact_Consigne::articleColumns() {
    const WorkingContext& wc = WC();
    const Geometry& g = geometry(m_a5);
    Band& h = *bdGroupHeader;
    Band& d = *bdDetail_Art;
    m_packOn = wc.UsePack && wc.PrintPackOnSlip;
    const bool numbers = wc.PrintLineNumbers;
    const bool vert = wc.PrintVertLines;
    // Applies one change to a caption and its cell together; the flag tells the function which of
    // the two it has, so that only the caption gets a fixed text.
    auto both = [&](const char* cap, const char* cell, auto fn) {
        fn(h[QString::fromLatin1(cap)], true);
        fn(d[QString::fromLatin1(cell)], false);
    };
    auto place = [&](const char* cap, const char* cell, ConsigneCol c, const char* text, Qt::Alignment a) {
        both(cap, cell, [&](Element& e, bool isCap) {
            e.rect.moveLeft(c.x);
            e.rect.setWidth(c.w);
            e.visible = true;
            e.align = a | Qt::AlignTop;
            if (isCap && text) e.text = QString::fromUtf8(text);
        });
    };
    place("cNo", "dbNo", g.no, "No", Qt::AlignHCenter);
    place("cCode", "dbCode", g.code, "Code", Qt::AlignLeft);
    place("cDesig", "dbDesig", g.desig, "Désignation", Qt::AlignLeft);
    place("cColis", "dbColis", g.packCol, "Colis", Qt::AlignHCenter);
    place("cQte", "dbQte", g.qty, m_a5 ? "Qté" : "Quantité", Qt::AlignRight);
    place("cPU", "dbPU", g.pu, "Px Unit.", Qt::AlignRight);
    place("cRem", "dbRem", g.rem, "Rem.", Qt::AlignRight);
    place("cTotal", "dbTotal", g.total, "Total", Qt::AlignRight);
    if (!m_a5) h[QStringLiteral("cTotal")].rect = QRectF(628, 7, 99, 14);
    both("cColis", "dbColis", [&](Element& e, bool) { e.visible = m_packOn; });
    both("cNo", "dbNo", [&](Element& e, bool) { e.visible = numbers; });
    if (Element* tick = d.find(QStringLiteral("shpTick"))) {
        tick->visible = true;
        tick->rect.moveLeft(g.tickX);
    }
    // Without the pack column the designation takes over its place: on A4 it runs from 104 to 427,
    // short of the rule at 433, and on A5 from 63 to 278, short of the one at 280.
    const double desigW = m_packOn ? g.desig.w : (m_a5 ? 215 : 323);
    both("cDesig", "dbDesig", [&](Element& e, bool) { e.rect.setWidth(desigW); });
    // Rules are moved back to their built places and shown if vertical lines are wanted. Those
    // that set off the number and code columns also need line numbers to be on, while the pack
    // rule follows the pack column alone. On A4 with lines but no numbers this hides 32 and 57 in
    // the detail and 32 and 100 in the header; the block below brings some back elsewhere.
    auto rules = [&](Band& b, const char* prefix, const std::vector<double>& xs) {
        for (double x : xs) {
            Element& r = b[consigneRuleName(prefix, x)];
            r.rect.moveLeft(x);
            bool on = vert;
            if (x == g.numberRule || (x == g.codeRuleDetail && !m_a5 && prefix[0] == 'd') ||
                (x == g.codeRuleHeader && prefix[0] == 'h') || (m_a5 && x == g.codeRuleDetail))
                on = vert && numbers;
            if (x == g.packRule) on = m_packOn;
            r.visible = on;
        }
    };
    rules(h, "hRule", g.headerRules);
    rules(d, "dRule", g.detailRules);
    d[QStringLiteral("dRowRule")].visible = true;
    // A4 only. The tick box goes to 4, the code to 35 and the designation to 75. Rule 57 is reused
    // at 32, between tick box and code, and rule 100 at 71, just after the code ends at 70. The
    // designation ends at 346 before the pack rule at 363, or at 425 before the rule at 433 when
    // there are no packs. This has to follow the general placing, which would undo it.
    if (!numbers && !m_a5) {
        // the number column's place is used: code, tick box and designation move left
        const double w = m_packOn ? 271 : 350;
        both("cDesig", "dbDesig", [&](Element& e, bool) {
            e.rect.moveLeft(75);
            e.rect.setWidth(w);
        });
        both("cCode", "dbCode", [&](Element& e, bool) { e.rect.moveLeft(35); });
        d[QStringLiteral("shpTick")].rect.moveLeft(4);
        Element& r57 = d[consigneRuleName("dRule", 57)];
        r57.rect.moveLeft(32);
        r57.visible = vert;
        for (Element* r : {&d[consigneRuleName("dRule", 100)], &h[consigneRuleName("hRule", 100)]}) {
            r->rect.moveLeft(71);
            r->visible = vert;
        }
    }
}

// Turns the same bands into the packaging form. It runs after the money footer, in time for the
// next group header, and relies on articleColumns to undo it at the next start. The number column
// keeps the visibility it had for the articles.
void TfrmRptFact_Consigne::packagingColumns() {
    const Geometry& g = geometry(m_a5);
    Band& h = *bdGroupHeader;
    Band& d = *bdDetail_Art;
    const bool vert = WC().PrintVertLines;
    auto both = [&](const char* cap, const char* cell, auto fn) {
        fn(h[QString::fromLatin1(cap)], true);
        fn(d[QString::fromLatin1(cell)], false);
    };
    for (auto [cap, cell] : {std::pair{"cCode", "dbCode"}, std::pair{"cColis", "dbColis"}})
        both(cap, cell, [](Element& e, bool) { e.visible = false; });
    if (Element* tick = d.find(QStringLiteral("shpTick"))) tick->visible = false;
    // the packaging's name runs from the number column to the quantities: no
    // code or pack rule crosses it
    for (double x : {g.codeRuleDetail, g.codeRuleHeader, g.packRule})
        if (Element* r = d.find(consigneRuleName("dRule", x))) r->visible = false;
    for (double x : {g.codeRuleHeader, g.packRule})
        if (Element* r = h.find(consigneRuleName("hRule", x))) r->visible = false;
    if (!m_a5)
        if (Element* r = h.find(consigneRuleName("hRule", 100))) r->visible = false;
    // The name takes the room of the hidden columns: 40 to 425 on A4 and 27 to 277 on A5, each
    // ending before the rule in front of the first quantity.
    both("cDesig", "dbDesig", [&](Element& e, bool) {
        e.rect.moveLeft(m_a5 ? 27 : 40);
        e.rect.setWidth(m_a5 ? 250 : 385);
    });
    struct Move {
        const char *cap, *cell, *text;
        double x, w, rule, ruleTo;
    };
    // The price, discount and total columns become packaging counts. On A5 they keep their places
    // and only the captions change. On A4 they become four columns of 68 with the rules moved
    // between them: 435 to 503, rule 506, 509 to 577, rule 580, 584 to 652, rule 655, 659 to 727.
    // A rule of -1 means there is nothing to move.
    const std::vector<Move> moves = m_a5
        ? std::vector<Move>{{"cQte", "dbQte", "Précédent", g.qty.x, g.qty.w, -1, -1},
                            {"cPU", "dbPU", "Livré", g.pu.x, g.pu.w, -1, -1},
                            {"cRem", "dbRem", "Rendu", g.rem.x, g.rem.w, -1, -1},
                            {"cTotal", "dbTotal", "Reste", g.total.x, g.total.w, -1, -1}}
        : std::vector<Move>{{"cQte", "dbQte", "Précéd.", 435, 68, g.qtyRule, 506},
                            {"cPU", "dbPU", "Livré", 509, 68, g.puRule, 580},
                            {"cRem", "dbRem", "Rendu", 584, 68, g.remRule, 655},
                            {"cTotal", "dbTotal", "Reste", 659, 68, -1, -1}};
    for (const Move& m : moves) {
        both(m.cap, m.cell, [&](Element& e, bool isCap) {
            e.rect.moveLeft(m.x);
            e.rect.setWidth(m.w);
            e.align = Qt::AlignHCenter | Qt::AlignTop;
            if (isCap) e.text = QString::fromUtf8(m.text);
        });
        if (m.rule >= 0) {
            d[consigneRuleName("dRule", m.rule)].rect.moveLeft(m.ruleTo);
            d[consigneRuleName("dRule", m.rule)].visible = vert;
            h[consigneRuleName("hRule", m.rule)].rect.moveLeft(m.ruleTo);
            h[consigneRuleName("hRule", m.rule)].visible = vert;
        }
    }
}

// Brings the layout back to its starting state for each generation, then reads the data. The order
// matters: readBalances uses the date, time and total set by readDocument, and the rows are loaded
// last, from what the prepare step wrote.
void TfrmRptFact_Consigne::reportStart() {
    if (m_fillFailed)
        throw std::runtime_error(QStringLiteral("Le bon de caisse avec emballage n'a pas été imprimé.").toStdString());
    const WorkingContext& wc = WC();
    // The A4 form on Letter only when the setting names it.
    PageSetup page = m_a5 ? PageSetup::A5() : (wc.SlipPaper == PaperLetter ? PageSetup::Letter() : PageSetup::A4());
    m_report.page = m_a5 ? page.margins(10, 5, 5, 5) : page.margins(5, 6, 10, 5);
    if (Element* v = pgFooter->find(QStringLiteral("lVersion"))) v->text = ProgramVersionLine();
    // The previous generation left the footer switched off with no height; without these two lines
    // a second run would print no totals and never change to the packaging columns.
    bdGrpFooter->enabled = true;
    bdGrpFooter->height = 106;
    articleColumns();
    m_lineCounter = 0;
    if (!m_a5) m_logo = LoadLogo();
    readDocument();
    readBalances();
    qConsigne->load();
}

// Fills in the title from the document and the printing settings. Places and visibility are set in
// both branches, so a setting changed between two generations leaves nothing behind.
void TfrmRptFact_Consigne::titleBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    m_lineCounter = 0;
    if (Element* logo = b.find(QStringLiteral("imgLogo"))) {
        logo->picture = m_logo;
        logo->visible = !m_logo.isNull();
    }
    b[QStringLiteral("lCompany")].text = wc.PrintSlipHeader ? PrintedCompanyName() : QString();
    b[QStringLiteral("lAvoir")].visible = m_avoir == -1;
    Element& cap = b[QStringLiteral("lNoCap")];
    Element& no = b[QStringLiteral("vNo")];
    if (wc.PrintSlipNumber) {
        cap.visible = true;
        no.rect.moveLeft(75);
        // The second number is used only when the setting asks for it and the invoice has one. The
        // year is that of the invoice's date: number 125 dated in 2024 prints as "125/2024".
        const QString n = (wc.DocNumberFormat == 1 && !m_nofact1.isEmpty()) ? m_nofact1 : m_nofact;
        no.text = n + QLatin1Char('/') + QString::number(YearOfDate(m_date));
    } else {
        cap.visible = false;
        no.rect.moveLeft(4);
        no.text = QStringLiteral("Bon de Caisse");
    }
    b[QStringLiteral("vDate")].text = FormatDate(m_date) + QStringLiteral(" à ") + FormatTime(m_time);
    b[QStringLiteral("vPay")].text = VoucherPaymentWord(m_mp);
    b[QStringLiteral("lClient")].text = QString::number(IdClient) + QStringLiteral(" : ") + ClientName;
    if (!m_a5) {
        const bool balances = wc.PrintOldBalance && PrintBalances;
        for (const char* n : {"shpSolde", "lSolde", "vSolde"}) b[QString::fromLatin1(n)].visible = balances;
        b[QStringLiteral("lSolde")].text = m_balanceCaption;
        b[QStringLiteral("vSolde")].text = MoneyText(m_before);
    }
}

// Each section numbers its rows from 1.
void TfrmRptFact_Consigne::groupHeaderBeforePrint(Band&) { m_lineCounter = 0; }

// The texts come first, since the height is measured on the designation just set. A text 30 high
// in a row made for 16 gives a growth of 14: the row becomes 35 high, its bottom rule moves to 33
// and the vertical rules stretch to 35. All of this is set for every row, so the next short one
// goes back to 21.
void TfrmRptFact_Consigne::detailBeforePrint(Band& b, bool& print) {
    detailTexts(b, print);
    // a designation wider than its column takes more lines: the row grows,
    // its rules with it
    Element& desig = b[QStringLiteral("dbDesig")];
    desig.wrap = true;
    const double grow = desig.text.isEmpty()
        ? 0
        : std::max(0.0, ReportTextHeight(desig.font, desig.text.trimmed(), desig.rect.width()) - 16);
    desig.rect.setHeight(16 + grow);
    b.height = 21 + grow;
    for (const auto& e : b.elements()) {
        if (e->name == QLatin1String("dRowRule"))
            e->rect.moveTop(19 + grow);
        else if (e->name.startsWith(QLatin1String("dRule")))
            e->rect.setHeight(21 + grow);
    }
}

// Fills in the cells for one row of either section. They are emptied first because the band is
// reused: a cell that a row leaves alone would otherwise show the previous row's text.
void TfrmRptFact_Consigne::detailTexts(Band& b, bool& print) {
    const WorkingContext& wc = WC();
    const int type = int(qConsigne->integer(QStringLiteral("TYPE_F")));
    for (const char* n : {"dbNo", "dbCode", "dbDesig", "dbColis", "dbQte", "dbPU", "dbRem", "dbTotal"})
        b[QString::fromLatin1(n)].text.clear();
    if (type == 0) {
        const qint64 art =
            qConsigne->isNull(QStringLiteral("ID_ART")) ? -1 : qConsigne->integer(QStringLiteral("ID_ART"));
        const int num = int(qConsigne->integer(QStringLiteral("NUM")));
        const Line* line = nullptr;
        // The work table holds only the article and line number, so the rest is looked up among
        // the lines in memory; the first match is taken. The row written for an invoice without
        // lines has number 0 and finds nothing, so it prints no text but still leads to the money
        // footer.
        for (const Line& l : m_lines)
            if (l.art == art && l.num == num) {
                line = &l;
                break;
            }
        if (!line || !(line->ctl == QLatin1String("1") || line->ctl.isEmpty())) {
            print = false; // text and sub-total lines print nothing
            return;
        }
        ++m_lineCounter;
        b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
        b[QStringLiteral("dbCode")].text = art == -1 ? QString() : QString::number(art);
        QString colis = QStringLiteral("--");
        // Shows the number of packs, an "x" and the pack size: 24 pieces in packs of 12 give 2
        // packs of 12. A size of zero counts as 1, which also avoids dividing by zero. A quantity
        // below one pack, a null quantity or a size that is not a number leaves "--".
        if (IsNumber(line->cond)) {
            Money size = Money::fromString(line->cond);
            if (size.isZero()) size = Money(1);
            if (line->qte >= size && !line->qteNull)
                colis = (line->qte / size).toString() + QLatin1Char('x') + size.toString();
        }
        b[QStringLiteral("dbColis")].text = colis;
        b[QStringLiteral("dbDesig")].text = art == -1 ? QString() : line->desig;
        // Whole quantities take precedence over the decimals setting, and then the decimals are
        // simply dropped. More than two decimals need FormatAmount; otherwise the quantity is
        // written like an amount.
        QString q;
        if (wc.PrintIntegerQty)
            q = QString::number(line->qte.integerPart());
        else if (wc.AmountDecimals > 2)
            q = FormatAmount(1, line->qte, wc.AmountDecimals);
        else
            q = MoneyText(line->qte);
        b[QStringLiteral("dbQte")].text = q;
        b[QStringLiteral("dbPU")].text = MoneyText(line->pUnit);
        b[QStringLiteral("dbRem")].text = MoneyText(line->remise);
        // the line's amount after its discount, as the invoice counts it (a
        // counter sale's: tax-inclusive, as its lines hold their prices)
        b[QStringLiteral("dbTotal")].text = MoneyText(lineAmount(*line));
        return;
    }
    // A packaging row. With 16 held before, 4 returned before and 3 delivered now, the first
    // figure is 16 - 4 = 12, the second 3 and the last 16 + 3 - 4 = 15. Earlier returns are
    // already taken off the first figure, and the cell under "Rendu" stays empty. A packaging
    // without a name in FEMB prints as "Consigne".
    ++m_lineCounter;
    b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
    b[QStringLiteral("dbColis")].text = QStringLiteral("--");
    const qint64 emb = qConsigne->integer(QStringLiteral("ID_EMB"));
    b[QStringLiteral("dbDesig")].text = m_embNames.value(emb, QStringLiteral("Consigne"));
    const qint64 p = qConsigne->integer(QStringLiteral("QT_P"));
    const qint64 r = qConsigne->integer(QStringLiteral("QT_R"));
    const qint64 e = qConsigne->integer(QStringLiteral("QT_EMB"));
    b[QStringLiteral("dbQte")].text = QString::number(p - r);
    b[QStringLiteral("dbPU")].text = QString::number(e);
    b[QStringLiteral("dbTotal")].text = QString::number(p + e - r);
}

// Fills in and arranges the money footer. The order counts: the places are restored first, then
// the rows between lines and total are placed, then the boxes below are moved by the room those
// rows took.
void TfrmRptFact_Consigne::footerBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    b[QStringLiteral("lDriver")].text =
        IdChauf > 0 ? QStringLiteral("Chauffeur : ") + DM()->DriverName(IdChauf) : QString();
    // the lines as printed, then the invoice's discount, VAT and stamp duty
    // down to its total; the boxes below move down by the rows shown
    for (const auto& e : b.elements()) e->rect = m_footerPlaces.value(e->name, e->rect);
    // Tax-inclusive lines already contain the VAT, so a zero is passed for it and it is not
    // counted a second time on the way to the total.
    const bool preTaxLines = m_prices == LinePrices::PreTax;
    const double rowsEnd = PlaceLinesToTotalRows(b, true, m_linesSum, m_toPay, m_stamp,
                                                 {.top = 6, .step = 21, .captionDy = 4, .figureDy = 3}, MoneyText,
                                                 preTaxLines ? m_vat : Money());
    // The rows start at 6, so whatever lies beyond that is the shift. If they end at 48, the boxes
    // move down by 42 and the band becomes 148 high.
    const double down = rowsEnd - 6;
    const double boxX = b[QStringLiteral("shpProduit")].rect.left();
    static const QSet<QString> rows{QStringLiteral("lBrut"),   QStringLiteral("vBrut"),  QStringLiteral("lRemise"),
                                    QStringLiteral("vRemise"), QStringLiteral("lTVA"),   QStringLiteral("vTVA"),
                                    QStringLiteral("lTimbre"), QStringLiteral("vTimbre")};
    // Moves what stands in the column of the boxes, and the "EMBALLAGES" heading at the left,
    // which must stay below them. The rows just placed are left out, or they would move twice. The
    // driver, the request to check the goods and the A5 balance box keep their places.
    for (const auto& e : b.elements())
        if (!rows.contains(e->name) && (e->rect.left() >= boxX - 3 || e->name == QLatin1String("lEmballages")))
            e->rect.translate(0, down);
    b.height = 106 + down;
    // the payment is the invoice's own payment row and what remains the
    // balance after it, as the till voucher prints them; a credit note says
    // what it gives and what was paid back on it, without the sign its
    // amounts are stored with
    const bool credit = m_avoir == -1;
    const AmountToPay total = ToPayOnPaper(m_toPay, credit ? -1 : 0, QStringLiteral("Total Produit :"));
    b[QStringLiteral("lProduit")].text = total.caption + QLatin1Char(' ');
    b[QStringLiteral("vProduit")].text = MoneyText(total.amount);
    b[QStringLiteral("lVersement")].text = credit ? QStringLiteral("Remboursé : ") : QStringLiteral("Versement : ");
    // A repayment is stored as a negative payment: -500 on a credit note prints as 500.
    b[QStringLiteral("vVersement")].text = MoneyText(credit ? Money() - m_paid : m_paid);
    const bool balances = wc.PrintOldBalance && PrintBalances;
    if (m_a5) {
        b[QStringLiteral("vSolde")].visible = balances;
        b[QStringLiteral("lSolde")].visible = balances;
    }
    b[QStringLiteral("vReste")].text = MoneyText(m_after);
    // the amount boxes: an amount in the hundreds of millions takes a point
    // less, or two, until it fits its box
    for (const char* n : {"vProduit", "vVersement", "vReste"}) {
        Element& v = b[QString::fromLatin1(n)];
        // The second letter tells vReste, which starts at 12, from the other two, which start at
        // 10. The size is set again each time, then lowered by one until the text fits or 7 is
        // reached.
        double size = n[1] == 'R' ? 12 : 10;
        v.font.setPointSizeF(size);
        while (size > 7 && ReportTextWidth(v.font, v.text.trimmed()) > v.rect.width()) v.font.setPointSizeF(--size);
    }
    if (m_a5) {
        b[QStringLiteral("lSolde")].text = m_balanceCaption;
        b[QStringLiteral("vSolde")].text = MoneyText(m_before);
    }
}

// The one place where a line's amount is calculated, used for the printed cell and for m_linesSum
// alike. It depends on m_prices, which says whether the unit prices include tax.
Money TfrmRptFact_Consigne::lineAmount(const Line& l) const {
    return LineShareOf(LineTableTotals(QStringLiteral("FDET"), m_prices), l.qte, l.pUnit, l.remise).vatBase;
}

// Finds the customer's balance before and after the invoice and the caption for the former. The
// amounts are read even when old balances are not printed, because the footer shows the payment
// and the remainder in any case; only the date in the caption is skipped.
void TfrmRptFact_Consigne::readBalances() {
    const WorkingContext& wc = WC();
    m_before = m_after = m_paid = Money();
    m_balanceCaption = QStringLiteral("Solde précédent : ");
    // the balance after the invoice: the balance before it, its total, less its own payment row
    fb::Connection& c = DM()->NARDEX;
    const BalanceAroundDocument around =
        BalancesAroundDocument(PartySide::Customer, QStringLiteral("FENT"), IdFact, QStringLiteral("F"));
    m_before = around.before;
    m_paid = around.paid;
    // A balance of 2000 before, an invoice of 1150 and a payment of 1000 leave 2150.
    m_after = m_before + m_toPay - around.paid;
    if (!(wc.PrintOldBalance && PrintBalances)) return;
    // the date of the customer's latest document before the invoice
    fb::Query last(
        c, QStringLiteral("SELECT MAX(A.DFACT) AS DFACT FROM FENT A WHERE A.ID_CLIENT = :ID_CLIENT AND ") + kMoment);
    last.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
    last.ParamByName(QStringLiteral("D")).AsDate(m_date);
    last.ParamByName(QStringLiteral("H")).AsTime(m_time);
    last.Open();
    // MAX returns a row even when there is no earlier document, with a null date; the caption then
    // stays without a date.
    if (!last.Eof() && !last.FieldByName(QStringLiteral("DFACT")).IsNull())
        m_balanceCaption = QStringLiteral("Solde précédent au ") +
            FormatDate(last.FieldByName(QStringLiteral("DFACT")).AsDate()) + QStringLiteral(" : ");
}

// The turning point between the two sections. The footer is disabled so that it does not print
// again after the packaging, and the columns are changed here because the next band to need them
// is the packaging section's header. reportStart undoes both.
void TfrmRptFact_Consigne::footerAfterPrint() {
    bdGrpFooter->height = 0;
    bdGrpFooter->enabled = false;
    packagingColumns();
    m_lineCounter = 0;
}
