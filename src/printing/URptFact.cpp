/*
 * Lays out a sales invoice or credit note on A4 from a header row and its lines. The constructor
 * builds the bands once; the start of a run resets the sums, opens the queries and hands the lines
 * to the report. While the lines print, the detail handler adds up sub-totals, oil tax, weight and
 * VAT bases, and the summary turns them into totals, so it depends on the lines having printed
 * first. The title, detail and footer handlers share a remaining frame height that sizes the
 * column rules, which are cut at the summary once the pages are finished.
 */
#include "printing/URptFact.h"
#include "printing/GrowingText.h"
#include "printing/PaperStyle.h"
#include <algorithm>
#include <stdexcept>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "documents/RoadCopy.h"
#include "platform/Format.h"
#include "ui/UMsgBox.h"

using namespace report;
using namespace paper;

namespace {
constexpr double BandW = 722;
// Column rules of the detail band (the pack rule only with the pack column).
const double DetailRules[] = {0, 26, 340, 401, 465, 550, 589, 626, 720};
// The outer edges 0 and 720 are left out here, because the shaded title row draws its own frame.
const double HeaderRules[] = {26, 340, 401, 465, 550, 589, 626};
// Compared with the table entries by exact value, so it must stay equal to the 340 in both of
// them.
constexpr double PackRuleX = 340;

// Document tables a layout may be handed: header and lines go together.
bool knownTables(const QString& h, const QString& d) {
    // Both names must belong to the same pair: FENT with FDET_XT is refused. The comparison is
    // case-sensitive, which is why the bindings turn the names to upper case.
    return (h == QLatin1String("FENT") && d == QLatin1String("FDET")) ||
        (h == QLatin1String("FENT_XT") && d == QLatin1String("FDET_XT"));
}

} // namespace

TfrmRptFact::TfrmRptFact(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("IdFact"), &IdFact);
    bind(QStringLiteral("HeaderTable"), &HeaderTable, Text::Upper);
    bind(QStringLiteral("DetailTable"), &DetailTable, Text::Upper);

    m_report.title = QStringLiteral("Facture de vente");
    m_report.page = PageSetup::A4().margins(12, 10, 7, 5);
    fb::Connection& conn = DM()->NARDEX;
    qEnt = std::make_unique<QueryRows>(conn);
    // The report later receives this object as a bare pointer, so it must live for as long as
    // pages are laid out.
    qDet = std::make_unique<QueryRows>(conn);

    // The handlers find elements by the names given in these builders, so a name changed in one
    // place has to change in the other.
    buildPageHeader();
    buildTitle();
    buildDetail();
    buildSummary();
    buildPageFooter();
    m_report.onStart = [this] { rptFactBeforePrint(); };
    m_report.onFinish = [this](ReportPages& pages) { clipFrameAtSummary(pages); };
}

// The page header, from page 2: the document's reference and the amount carried.
void TfrmRptFact::buildPageHeader() {
    QRBand1 = m_report.addBand(BandKind::PageHeader, 40, QStringLiteral("QRBand1"));
    QRBand1->addText(QStringLiteral("lHeaderRef"), {2, 10, 400, 14}, QString(),
                     ReportFont(QStringLiteral("Verdana"), 7, Italic));
    QRBand1->addRect(QStringLiteral("shpReport"), {515, 7, 203, 23}, 2, QColor(), 0, Qt::DashLine);
    QRBand1->addText(QStringLiteral("lReport"), {519, 10, 80, 16}, QStringLiteral("Report  : "),
                     arial(10, Bold | Underline));
    QRBand1->addField(
        QStringLiteral("exReport"), {594, 9, 119, 16}, [this] { return QVariant::fromValue(m_report.carry()); },
        arial(10, Bold), Qt::AlignRight | Qt::AlignTop, QStringLiteral("### ### ##0.00"));
    QRBand1->addLine(QStringLiteral("ruleBottom"), {0, 39, BandW, 1});
    // The reference text is written by the footer handler of the page before, so it is still empty
    // on page 1, where this band does not print.
    QRBand1->beforePrint = [this](Band& b, bool& print) {
        print = m_report.pageNumber() > 1;
        b[QStringLiteral("lHeaderRef")].text = m_headerLeftText;
    };
}

// The title band: letterhead, number, date and settlement, the customer's box, the column titles.
void TfrmRptFact::buildTitle() {
    bdTitle = m_report.addBand(BandKind::Title, 335, QStringLiteral("bdTitle"));
    AddLetterhead(*bdTitle);
    bdTitle->addText(QStringLiteral("lTitre"), {6, 177, 270, 30}, QString(), arial(18, Bold));
    // Three cells side by side: 3 + 86 = 89 starts the second, and 89 + 85 = 174 the third.
    // Captions and values share these positions, so a cell is moved or widened in one place.
    const double cellX[3] = {3, 89, 174}, cellW[3] = {86, 85, 82};
    const char* cellNames[3] = {"lNo", "lDate", "lReglement"};
    const char* valNames[3] = {"vNo", "vDate", "vReglement"};
    for (int i = 0; i < 3; ++i) {
        bdTitle->addRect(QStringLiteral("shpH%1").arg(i), {cellX[i], 205, cellW[i], 28}, 1, QColor(0xD8, 0xD8, 0xD8));
        bdTitle->addText(QString::fromLatin1(cellNames[i]), {cellX[i], 210, cellW[i], 18}, QString(),
                         arial(i == 0 ? 12 : 10, Bold), Qt::AlignHCenter | Qt::AlignTop);
        bdTitle->addRect(QStringLiteral("shpV%1").arg(i), {cellX[i], 229, cellW[i], 29}, 1);
        bdTitle->addText(QString::fromLatin1(valNames[i]), {cellX[i], 234, cellW[i], 20}, QString(),
                         arial(i == 0 ? 12 : (i == 1 ? 11 : 10), Bold), Qt::AlignHCenter | Qt::AlignTop);
    }
    bdTitle->addText(QStringLiteral("lRefPaiement"), {6, 260, 361, 16}, QString(), arial(10, Bold));
    Element* nb = bdTitle->addText(QStringLiteral("lNB"), {6, 279, 359, 33}, QString(), arial(10, Bold));
    nb->wrap = true;
    AddClientBlock(*bdTitle);
    // column header row
    // the shaded row ends with the title band: the first line starts right under it
    bdTitle->addRect(QStringLiteral("shpColumns"), {0, 313, BandW, 335 - 313}, 1, QColor(0xD8, 0xD8, 0xD8), 6);
    bdTitle->addLine(QStringLiteral("ruleColumns"), {0, 333, BandW, 1});
    // Positions match the columns of the detail band, so the captions stand over their values.
    // Only the designation differs in width here, and the start of the run sets that width in both
    // bands.
    struct Cap {
        const char* name;
        const char* text;
        double x, w;
        Qt::Alignment a;
    } caps[] = {{"cNo", "No", 2, 22, Qt::AlignHCenter},           {"cDesig", "Désignation", 30, 308, Qt::AlignLeft},
                {"cColis", "Colis", 344, 55, Qt::AlignHCenter},   {"cQte", "Quantité", 404, 60, Qt::AlignRight},
                {"cPU", "Px Unit. H.T", 468, 80, Qt::AlignRight}, {"cRem", "Rem.", 552, 35, Qt::AlignHCenter},
                {"cTVA", "TVA", 591, 34, Qt::AlignRight},         {"cTotal", "Total H.T ", 628, 90, Qt::AlignRight}};
    for (const Cap& c : caps)
        bdTitle->addText(QString::fromLatin1(c.name), {c.x, 316, c.w, 15}, QString::fromUtf8(c.text), arial(9, Bold),
                         c.a | Qt::AlignTop);
    // The name is made from the whole part of x, so two rules must not share it, and the start of
    // the run has to build the same name to find the rule.
    for (double x : HeaderRules) bdTitle->addLine(QStringLiteral("hRule%1").arg(int(x)), {x, 314, 1, 19});
    bdTitle->beforePrint = [this](Band& b, bool&) { bdTitleBeforePrint(b); };
}

// The detail: one row per line.
void TfrmRptFact::buildDetail() {
    DetailBand = m_report.addBand(BandKind::Detail, 22, QStringLiteral("DetailBand"));
    struct Col {
        const char* name;
        double x, w;
        Qt::Alignment a;
    } cols[] = {{"dbNo", 2, 22, Qt::AlignHCenter},      {"dbDesig", 30, 358, Qt::AlignLeft},
                {"dbColis", 344, 55, Qt::AlignHCenter}, {"dbQte", 404, 60, Qt::AlignRight},
                {"dbPU", 468, 80, Qt::AlignRight},      {"dbRem", 552, 35, Qt::AlignHCenter},
                {"dbTVA", 591, 34, Qt::AlignRight},     {"dbTotal", 628, 90, Qt::AlignRight}};
    for (const Col& c : cols)
        DetailBand->addText(QString::fromLatin1(c.name), {c.x, 3, c.w, 16}, QString(), arial(10), c.a | Qt::AlignTop);
    (*DetailBand)[QStringLiteral("dbRem")].onPrint = [](QString& t) {
        // dbRemPrint: a zero rate prints as "-"
        if (Money::fromString(t).isZero()) t = QStringLiteral("-");
    };
    // The height of 22 is provisional: sizeRules later lets the rules run past the row to the
    // bottom of the frame.
    for (double x : DetailRules) DetailBand->addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 22});
    DetailBand->beforePrint = [this](Band& b, bool&) { DetailBandBeforePrint(b); };
    // Text and sub-total lines count as zero, otherwise a sub-total would be carried on top of the
    // lines it sums: 100 and 50 followed by a sub-total of 150 carry 150, not 300. The amount
    // comes from the same method as the detail row's total.
    m_report.carryExpression = [this] {
        // the printed amount of every article line
        if (qDet->str(QStringLiteral("CTL")).trimmed() != QLatin1String("1")) return Money();
        return lineAmount();
    };
}

// The summary at the foot of the last page: the amount in words, the VAT table, the totals.
void TfrmRptFact::buildSummary() {
    bdSummary = m_report.addBand(BandKind::Summary, 190, QStringLiteral("bdSummary"));
    bdSummary->alignToBottom = true;
    Band& s = *bdSummary;
    s.addLine(QStringLiteral("ruleSummary"), {0, 0, BandW, 3}, 3);
    s.addText(QStringLiteral("lArretee"), {6, 7, 445, 15},
              QStringLiteral("Arrêtée la présente facture à la somme de :"), arial(9, Bold | Italic));
    Element* words = s.addText(QStringLiteral("lLettres"), {4, 23, 445, 40}, QString(), arial(9, Italic));
    words->wrap = true;
    // The three columns touch: 6 + 93 = 99 and 99 + 45 = 144.
    const double vx[3] = {6, 99, 144}, vw[3] = {93, 45, 83};
    const char* vcap[3] = {"Chiffre d'Af.", "TVA %", "Montant"};
    for (int i = 0; i < 3; ++i) {
        s.addRect(QStringLiteral("shpVatH%1").arg(i), {vx[i], 64, vw[i], 25}, 1, QColor(0xD8, 0xD8, 0xD8));
        s.addText(QStringLiteral("lVatH%1").arg(i), {vx[i], 67, vw[i], 14}, QString::fromUtf8(vcap[i]),
                  ReportFont(QStringLiteral("Verdana"), 7, Bold), Qt::AlignHCenter | Qt::AlignTop);
    }
    // Rows are 17 apart and 18 high, so neighbouring borders fall on each other. The first starts
    // at 82, over the grey caption box that runs to 64 + 25 = 89; its white fill, added later,
    // covers the rest of that box.
    const double rowY[5] = {82, 99, 116, 133, 150};
    // Rows are named from 1 to 5, and printVatRows looks them up under those names; adding a row
    // means changing both loops.
    for (int r = 0; r < 5; ++r)
        for (int i = 0; i < 3; ++i) {
            s.addRect(QStringLiteral("shpVat%1_%2").arg(r + 1).arg(i), {vx[i], rowY[r], vw[i], 18}, 1, Qt::white);
            s.addText(QStringLiteral("vVat%1_%2").arg(r + 1).arg(i), {vx[i] + 2, rowY[r] + 2, vw[i] - 5, 14}, QString(),
                      arial(9), Qt::AlignRight | Qt::AlignTop);
        }
    s.addText(QStringLiteral("lEcheance"), {255, 74, 213, 16}, QStringLiteral("Date d'Echeance"), arial(10, Bold),
              Qt::AlignHCenter | Qt::AlignTop);
    s.addText(QStringLiteral("vEcheance"), {277, 95, 169, 16}, QString(), arial(10, Bold | Underline),
              Qt::AlignHCenter | Qt::AlignTop);
    s.addRect(QStringLiteral("shpPoids"), {6, 169, 221, 20}, 1, QColor(0xD8, 0xD8, 0xD8));
    s.addText(QStringLiteral("lPoids"), {16, 171, 125, 16}, QStringLiteral("Poids total : "), arial(10, Bold),
              Qt::AlignRight | Qt::AlignTop);
    s.addText(QStringLiteral("vPoids"), {142, 171, 83, 16}, QString(), arial(10, Bold),
              Qt::AlignHCenter | Qt::AlignTop);
    // These rows start at y 0 and get their place only when the summary prints, since it depends
    // on which of them are shown.
    struct Row {
        const char* cap;
        const char* val;
        const char* text;
        int styles;
    } rows[] = {{"lHT", "vHT", "Total H.T :", Bold},
                {"lRemise", "vRemise", "Total Remise :", Regular},
                {"lNet", "vNet", "H.T Net :", Bold},
                {"lTVA", "vTVA", "T.V.A :", Regular},
                {"lHuiles", "vHuiles", "Taxe/Huiles :", Regular},
                {"lTimbre", "vTimbre", "Timbre :", Regular}};
    for (const Row& r : rows) {
        s.addText(QString::fromLatin1(r.cap), {400, 0, 199, 16}, QString::fromUtf8(r.text), arial(10, r.styles),
                  Qt::AlignRight | Qt::AlignTop);
        Element* v = s.addText(QString::fromLatin1(r.val), {601, 0, 112, 16}, QString(), arial(10, r.styles),
                               Qt::AlignRight | Qt::AlignTop);
        v->onPrint = [](QString& t) { t = t.trimmed(); }; // lblAPayerPrint
    }
    // the total as wide as 999 999 999.99 with its tax
    s.addRect(QStringLiteral("shpTotal"), {451, 151, 267, 29}, 2, QColor(0xD8, 0xD8, 0xD8), 6);
    s.addText(QStringLiteral("lAPayer"), {376, 156, 199, 18}, QStringLiteral("Total à payer :"), arial(12, Bold),
              Qt::AlignRight | Qt::AlignTop);
    Element* ap = s.addText(QStringLiteral("vAPayer"), {577, 156, 136, 18}, QString(), arial(12, Bold),
                            Qt::AlignRight | Qt::AlignTop);
    ap->onPrint = [](QString& t) { t = t.trimmed(); };
    s.beforePrint = [this](Band& b, bool&) { bdSummaryBeforePrint(b); };
    // Switching the footer off once the summary is out keeps the amount to carry off the last
    // page. The start of the next run switches it on again; without that, a second run would print
    // no footer at all.
    s.afterPrint = [this](Band&) { pgFooter->enabled = false; }; // bdSummaryAfterPrint
}

// The page footer, on every page but the last: the amount to carry.
void TfrmRptFact::buildPageFooter() {
    pgFooter = m_report.addBand(BandKind::PageFooter, 34, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, BandW, 1});
    pgFooter->addText(QStringLiteral("lVersion"), {2, 4, 300, 12}, QString(),
                      ReportFont(QStringLiteral("Verdana"), 7, Italic));
    pgFooter->addSystem(QStringLiteral("lPage"), {343, 9, 51, 16}, SystemData::PageNumber, QString(), arial(10),
                        Qt::AlignHCenter | Qt::AlignTop);
    pgFooter->addRect(QStringLiteral("shpReporter"), {483, 7, 235, 23}, 2, QColor(), 0, Qt::DashLine);
    pgFooter->addText(QStringLiteral("lReporter"), {487, 10, 105, 16}, QStringLiteral("A reporter  : "),
                      arial(10, Bold | Underline));
    // Reads the same carried amount as the header's field, so the figure at the foot of a page and
    // the one at the head of the next come from one source.
    pgFooter->addField(
        QStringLiteral("exReporter"), {594, 9, 119, 16}, [this] { return QVariant::fromValue(m_report.carry()); },
        arial(10, Bold), Qt::AlignRight | Qt::AlignTop, QStringLiteral("### ### ##0.00"));
    pgFooter->beforePrint = [this](Band& b, bool&) { pgFooterBeforePrint(b); };
}

TfrmRptFact::~TfrmRptFact() = default;

// Table names go into the SQL as text, where a parameter cannot stand, so DocumentExists and the
// start of the run both come through here before using them. An unknown pair throws instead of
// counting as a document not found.
void TfrmRptFact::checkTables() const {
    if (!knownTables(HeaderTable, DetailTable))
        throw std::invalid_argument(
            QStringLiteral("Tables de document inconnues : %1 / %2").arg(HeaderTable, DetailTable).toStdString());
}

// Gives the pre-tax road copy its precomputed amount by position: row 2 takes the third entry, so
// m_roadAmounts must follow the order of the detail query. Another document, or a row outside the
// list, has its share worked out from the current line. The carried amount and the detail row both
// rely on this method.
Money TfrmRptFact::lineAmount() const {
    const int row = qDet->recNo();
    if (m_road && row >= 0 && row < int(m_roadAmounts.size())) return m_roadAmounts[size_t(row)];
    return PrintedLineShare(*qDet, DetailTable, m_prices).vatBase;
}

bool TfrmRptFact::DocumentExists() {
    checkTables();
    return DocumentHeaderExists(HeaderTable, IdFact);
}

// Applies one height to the whole set of rules, hidden ones included. A frame already used up
// would give a negative height, which becomes 0.
void TfrmRptFact::sizeRules(double height) {
    for (double x : DetailRules)
        (*DetailBand)[QStringLiteral("dRule%1").arg(int(x))].rect.setHeight(std::max(0.0, height));
}

// Puts back what the previous run changed, so the same object can print again. The order matters:
// tables are checked before their names enter SQL, the price kind is known before the captions are
// chosen, and the lines are counted before the row height is set.
void TfrmRptFact::rptFactBeforePrint() {
    checkTables();
    const WorkingContext& wc = WC();
    // Logo
    m_logo = LoadLogo();
    // Footer and running state
    pgFooter->enabled = true;
    (*pgFooter)[QStringLiteral("lVersion")].text = QStringLiteral("Nardex ") + wc.AppVersion;
    m_lineCounter = 0;
    m_oilTax = Money();
    m_subTotal = Money();
    m_printedLines = Money();
    m_weight = Money();
    m_vat.clear();
    m_headerLeftText.clear();
    // Only FENT is asked how its prices were entered; the road copy is treated as pre-tax.
    m_prices = HeaderTable == QLatin1String("FENT") ? LinePricesOf(DM()->NARDEX, IdFact) : LinePrices::PreTax;
    // The road invoice's lines print what its window counts: read in the
    // order the lines print.
    m_road = HeaderTable == QLatin1String("FENT_XT");
    m_roadLines = m_road ? RoadCopyLines(DM()->NARDEX, IdFact) : std::vector<ReRatedLine>();
    m_roadAmounts = ReRatedLineAmounts(m_roadLines, LineTableTotals(DetailTable));
    // Both captions are written for either price kind, because an earlier run may have left the
    // other wording.
    const bool ttc = m_prices == LinePrices::TaxInclusive;
    (*bdTitle)[QStringLiteral("cPU")].text = ttc ? QStringLiteral("Px Unit. T.T.C") : QStringLiteral("Px Unit. H.T");
    (*bdTitle)[QStringLiteral("cTotal")].text = ttc ? QStringLiteral("Total T.T.C ") : QStringLiteral("Total H.T ");
    // Pack column
    m_packColumn = wc.UsePack && wc.PrintPackOnSlip;
    (*bdTitle)[QStringLiteral("cColis")].visible = m_packColumn;
    (*DetailBand)[QStringLiteral("dbColis")].visible = m_packColumn;
    (*DetailBand)[QStringLiteral("dbDesig")].rect.setWidth(m_packColumn ? 308 : 358);
    (*bdTitle)[QStringLiteral("cDesig")].rect.setWidth(m_packColumn ? 308 : 358);
    // Column rules
    for (double x : HeaderRules)
        (*bdTitle)[QStringLiteral("hRule%1").arg(int(x))].visible =
            wc.PrintVertLines && (x != PackRuleX || m_packColumn);
    // Without packs the designation spreads over the rule at 340: it starts at 30 and is 358 wide,
    // ending at 388, before the rule at 401.
    for (double x : DetailRules)
        (*DetailBand)[QStringLiteral("dRule%1").arg(int(x))].visible =
            wc.PrintVertLines && (x != PackRuleX || m_packColumn);
    // Summary height, row height by line count
    bdSummary->height = 190;
    // The left join keeps a line whose article is not in FART, with the article's fields null.
    // Both tables have a DESIG, hence the two aliases: the detail handler prefers the line's own
    // text and falls back on the article's.
    qDet->query().SetSQL(
        QStringLiteral("SELECT ID_FACT, A.ID_ART,  NUM, A.DESIG AS DESIG_DET, QTE, "
                       "       STK_AL, P_UNIT, A.TVA, REMISE, CTL, COND, EMBALLAGE, "
                       "       B.DESIG AS DESIG_ART, ID_EMBALLAGE, IS_PERISSABLE, UM, "
                       "       B.P_HA, QT_ST, PV1, PV2, PV3, PV4, A.TX_HUILE, POIDS FROM ") +
        DetailTable + QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART  WHERE ID_FACT=:ID_FACT ORDER BY ") +
        // A line number is unique within an invoice (the key of its lines): the
        // lines come down that key in order, the first at once, instead of all
        // of them being sorted first. The road copy's lines take the article
        // as well, as its index does.
        (DetailTable == QLatin1String("FDET") ? QStringLiteral("A.NUM") : QStringLiteral("NUM, ID_ART")));
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    // The row height needs the count of lines only: the lines themselves are
    // read as the pages are laid out, so the preview shows page 1 at once.
    CountLinesBeforeReading(*qDet, DetailTable, IdFact);
    qDet->load();
    // Set once for the run from the number of lines; the detail handler starts from this height
    // before a sub-total or a wrapped name changes it.
    m_rowHeight = InvoiceRowHeight(qDet->rowCount());
    // Header and customer
    qEnt->query().SetSQL(
        QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT,        MP, BNQ, CHQ, REMISE, MTHT, "
                       "MTTVA, MTREMISE,        DELAI_PMT, DATE_ECH, MT_VERSE, AVOIR, MTTMB, NB, ID_CHAUF") +
        // how the discount is given: the invoices' own column
        (HeaderKeepsDiscountKind(HeaderTable) ? QStringLiteral(", TYPE_REM") : QString()) + QStringLiteral(" FROM ") +
        HeaderTable + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    qEnt->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qEnt->first();
    // Cleared before the header is tested, so a missing header or customer does not leave the
    // previous run's customer on the paper.
    m_client = ClientData();
    if (!qEnt->eof()) {
        // The left join still returns a customer whose ID_WIL has no match in FWIL, so the name
        // and tax numbers print without a LIBELLE.
        fb::Query qClient(DM()->NARDEX,
                          QStringLiteral("SELECT ID_CLIENT, NOM, ADR, A.ID_WIL,        MF, RC, AI, NIS, LIBELLE, "
                                         "ACTIVITE FROM FCL A LEFT JOIN FWIL B ON A.ID_WIL=B.ID_WIL WHERE "
                                         "ID_CLIENT=:ID_CLIENT"));
        qClient.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(qEnt->integer(QStringLiteral("ID_CLIENT")));
        qClient.Open();
        if (!qClient.Eof()) {
            auto f = [&](const char* n) { return qClient.FieldByName(QString::fromLatin1(n)).AsString().trimmed(); };
            m_client.found = true;
            m_client.name = f("NOM");
            m_client.address = f("ADR") + QLatin1Char(' ') + f("LIBELLE");
            m_client.activity = f("ACTIVITE");
            m_client.rc = f("RC");
            m_client.nis = f("NIS");
            m_client.mf = f("MF");
            m_client.ai = f("AI");
        }
        qClient.Close();
    }
    // The lines are the detail's rows
    m_report.source = qDet.get();
}

// Fills the letterhead, document cells and customer box from the header row, and starts the frame
// of the first page. Line numbers restart here as well.
void TfrmRptFact::bdTitleBeforePrint(Band& b) {
    m_lineCounter = 0;
    FillLetterhead(b, m_logo);
    // An AVOIR of -1 marks a credit note and changes the title, the number's caption, the
    // customer's caption and the document name together.
    const bool credit = qEnt->integer(QStringLiteral("AVOIR")) == -1;
    b[QStringLiteral("lTitre")].text = credit ? QStringLiteral("FACTURE D'AVOIR") : QStringLiteral("F A C T U R E");
    b[QStringLiteral("lNo")].text = credit ? QStringLiteral("Avoir N° :") : QStringLiteral("N°");
    // A credit note owes the customer: he "doit" nothing.
    b[QStringLiteral("lDoit")].text = credit ? QStringLiteral("CLIENT :") : QStringLiteral("DOIT :");
    b[QStringLiteral("lDate")].text = QStringLiteral("Date");
    b[QStringLiteral("lReglement")].text = QStringLiteral("Règlement");
    b[QStringLiteral("vNo")].text = PlainNumberOnPaper(qEnt->str(QStringLiteral("NOFACT")));
    m_report.documentName = (credit ? QStringLiteral("Avoir ") : QStringLiteral("Facture ")) +
        qEnt->str(QStringLiteral("NOFACT")).trimmed();
    b[QStringLiteral("vDate")].text = FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate());
    const QVariant mp = qEnt->field(QStringLiteral("MP"));
    b[QStringLiteral("vReglement")].text = PaymentModeText(mp);
    bool isNum = false;
    // A null or non-numeric MP leaves isNum false, which hides the payment reference; its text is
    // composed either way.
    const int mpValue = mp.toString().toInt(&isNum);
    Element& ref = b[QStringLiteral("lRefPaiement")];
    // Only modes 1 and 3 show the bank and cheque fields.
    ref.visible = isNum && (mpValue == 1 || mpValue == 3);
    ref.text = qEnt->str(QStringLiteral("BNQ")).trimmed() + QStringLiteral("  -  N° : ") +
        qEnt->str(QStringLiteral("CHQ")).trimmed();
    Element& nb = b[QStringLiteral("lNB")];
    nb.text = qEnt->str(QStringLiteral("NB")).trimmed();
    nb.visible = !nb.text.isEmpty();
    FillClientBlock(b, m_client);
    // The first page has less room for lines than the 950 given to later pages, because the title
    // band stands above them. The detail handler takes the height of each row off this figure.
    m_frameHeight = 715;
    sizeRules(m_frameHeight);
}

// One band object serves for all lines, so whatever a sub-total or a long name changed on the line
// before is put back first: height, fonts, alignment and position. The kind of line then decides
// what shows, and article lines feed the sums that the summary reads. It must therefore run once
// per printed line; a second call would count the line twice.
void TfrmRptFact::DetailBandBeforePrint(Band& b) {
    Element& no = b[QStringLiteral("dbNo")];
    Element& desig = b[QStringLiteral("dbDesig")];
    Element& colis = b[QStringLiteral("dbColis")];
    Element& qte = b[QStringLiteral("dbQte")];
    Element& pu = b[QStringLiteral("dbPU")];
    Element& rem = b[QStringLiteral("dbRem")];
    Element& tva = b[QStringLiteral("dbTVA")];
    Element& total = b[QStringLiteral("dbTotal")];
    colis.text.clear();
    b.height = m_rowHeight;
    desig.rect.moveTop(qte.rect.top());
    total.rect.moveTop(qte.rect.top());
    desig.font.setBold(false);
    desig.font.setUnderline(false);
    total.font.setBold(false);
    total.font.setUnderline(false);
    desig.align = Qt::AlignLeft | Qt::AlignTop;
    // QRectF::setLeft keeps the right edge and so changes the width, which is why the width is set
    // after it.
    desig.rect.setLeft(30);
    desig.rect.setWidth(m_packColumn ? 308 : 358);
    // Visibility by line kind
    const QString ctl = qDet->str(QStringLiteral("CTL")).trimmed();
    // CTL 1 is an article, 2 free text and 5 a sub-total. Another value prints an empty row that
    // still takes its height and carries the column rules.
    const bool article = ctl == QLatin1String("1");
    const bool textLine = ctl == QLatin1String("2");
    const bool subTotal = ctl == QLatin1String("5");
    desig.visible = article || textLine || subTotal;
    total.visible = article || subTotal;
    no.visible = qte.visible = pu.visible = rem.visible = tva.visible = article;
    colis.visible = article && m_packColumn;
    desig.text.clear();
    total.text.clear();
    if (subTotal) {
        desig.text = qDet->str(QStringLiteral("DESIG_DET")).trimmed();
        total.text = MoneyText(m_subTotal); // the printed amounts since the previous sub-total
        // Restarting here makes the next sub-total cover only what follows: lines of 100 and 50
        // give 150, and a later line of 30 gives 30, not 180.
        m_subTotal = Money();
        // Name and amount are both pushed to the right, so the caption ends close to the figures;
        // the top of 4 goes with the taller row of 30.
        for (Element* e : {&desig, &total}) {
            e->font.setBold(true);
            e->font.setUnderline(true);
            e->align = Qt::AlignRight | Qt::AlignTop;
            e->rect.moveTop(4);
        }
        b.height = 30;
    } else if (textLine) {
        desig.text = qDet->str(QStringLiteral("DESIG_DET")).trimmed();
        desig.font.setBold(true);
    } else if (article) {
        QString d = qDet->str(QStringLiteral("DESIG_DET")).trimmed();
        if (d.isEmpty()) d = qDet->str(QStringLiteral("DESIG_ART")).trimmed();
        desig.text = d;
        // The size is set again here because a long name earlier may have left it at 8. A name 310
        // wide at 9 points drops to 8, and what still does not fit is wrapped further down.
        desig.font.setPointSizeF(9);
        if (ReportTextWidth(desig.font, d) > 300) desig.font.setPointSizeF(8);
        // Stands when no pack count can be given: the pack size is not a number, or the quantity
        // is below one pack.
        colis.text = QStringLiteral("--");
        // This local hides the method of the same name, which is why the method is called through
        // this.
        Money lineAmount;
        // A null quantity differs from zero: the line keeps its number, price and VAT rate and
        // prints a zero total, but adds nothing to the sums, the weight or the VAT table.
        if (!qDet->isNull(QStringLiteral("QTE"))) {
            const Money q = qDet->money(QStringLiteral("QTE"));
            const Money p = qDet->money(QStringLiteral("P_UNIT"));
            const Money r = qDet->money(QStringLiteral("REMISE"));
            // the line's part of the invoice's HT, and its VAT base
            lineAmount = this->lineAmount();
            m_subTotal += lineAmount;
            // Unlike m_subTotal this runs over the whole invoice; the summary compares it with the
            // header's amounts.
            m_printedLines += lineAmount;
            rem.text = MoneyText(r);
            // The tax is an amount per unit: 2.50 on a quantity of 4 adds 10.00. The summary takes
            // the oil tax from this sum, as the header query has no column for it.
            m_oilTax += qDet->money(QStringLiteral("TX_HUILE")) * q;
            const QString cond = qDet->str(QStringLiteral("COND")).trimmed();
            if (m_packColumn && IsNumber(cond)) {
                Money size = Money::fromString(cond);
                // A zero pack size would divide by zero, so it counts as packs of one.
                if (size.isZero()) size = Money(1);
                // With packs of 12, a quantity of 24 shows 2 packs of 12, while 8 keeps the
                // dashes. A negative quantity is below a positive pack size and keeps them too.
                if (q >= size) colis.text = (q / size).toString() + QLatin1Char('x') + size.toString();
            }
            // A line with no quantity or no price is left out, so its rate does not take up one of
            // the five places in the VAT table.
            if (!(q * p).isZero()) m_vat.add(qDet->money(QStringLiteral("TVA")), lineAmount, lineAmount);
            ++m_lineCounter;
            no.text = QString::number(m_lineCounter);
            qte.text = QuantityText(q);
            tva.text = MoneyText(qDet->money(QStringLiteral("TVA")));
            pu.text = MoneyText(p);
            total.text = MoneyText(lineAmount);
            m_weight += q * qDet->money(QStringLiteral("POIDS"));
        } else {
            // The line is still numbered, so the sequence on paper has no gap.
            ++m_lineCounter;
            no.text = QString::number(m_lineCounter);
            qte.text.clear();
            pu.text = MoneyText(qDet->money(QStringLiteral("P_UNIT")));
            rem.text.clear();
            tva.text = MoneyText(qDet->money(QStringLiteral("TVA")));
            total.text = MoneyText(Money());
        }
    }
    // A designation wider than its column takes the lines it needs.
    paper::WrapInBand(b, desig, 16);
    // Frame fill
    m_frameHeight -= b.height;
    // Done last, when the row's height is final. Rules start at the row's top, so they all end at
    // the same depth: with rows of 22 on the first page, the first row's rules are 693 long, and
    // the second's, 22 lower, are 671 long, ending at 693 too.
    sizeRules(m_frameHeight);
}

// Prepares the next page: the reference its header will show and a fresh frame for its lines. The
// rows of the current page have already taken their rule heights.
void TfrmRptFact::pgFooterBeforePrint(Band&) {
    m_headerLeftText = QStringLiteral("Fact. no : ") + PlainNumberOnPaper(qEnt->str(QStringLiteral("NOFACT"))) +
        QStringLiteral("  du ") + FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate());
    m_frameHeight = 950;
    sizeRules(m_frameHeight);
}

// Turns the header's stored amounts and the sums gathered from the lines into the printed totals,
// then hides the rows that are zero and closes the gaps between the others.
void TfrmRptFact::bdSummaryBeforePrint(Band& s) {
    Money mtht = qEnt->money(QStringLiteral("MTHT"));
    Money mtremise = qEnt->money(QStringLiteral("MTREMISE"));
    // Pre-tax lines print after their own discount: "Total H.T" is what they
    // add up to, the discount row the invoice's own.
    if (m_prices == LinePrices::PreTax && !m_road) {
        // The two amounts are replaced together, because the net row and the amount to pay below
        // subtract one from the other.
        const RowsOverNetLines rows = OverNetLines(m_printedLines, mtht, mtremise);
        mtht = rows.ht;
        mtremise = rows.discount;
    }
    const Money mttva = qEnt->money(QStringLiteral("MTTVA"));
    const Money mttmb = qEnt->money(QStringLiteral("MTTMB"));
    const QString mask = QStringLiteral("### ### ##0.00");
    s[QStringLiteral("vHT")].text = FormatMask(QVariant::fromValue(mtht), mask);
    // The discount prints with its sign turned, so a discount of 50 reads as minus 50.
    s[QStringLiteral("vRemise")].text = FormatMask(QVariant::fromValue(-mtremise), mask);
    s[QStringLiteral("vNet")].text = FormatMask(QVariant::fromValue(mtht - mtremise), mask);
    s[QStringLiteral("vTVA")].text = FormatMask(QVariant::fromValue(mttva), mask);
    s[QStringLiteral("vHuiles")].text = FormatMask(QVariant::fromValue(m_oilTax), mask);
    s[QStringLiteral("vTimbre")].text = FormatMask(QVariant::fromValue(mttmb), mask);
    // For example, 1000 before tax, 190 VAT, 10 stamp duty, 100 discount and 5 oil tax give 1000 +
    // 190 + 10 - 100 + 5 = 1105.
    const Money toPay = mtht + mttva + mttmb - mtremise + m_oilTax;
    // A credit note's total is what the customer receives: its own caption,
    // the amount without the sign its lines are stored with.
    const AmountToPay pay = ToPayOnPaper(toPay, CreditSignOf(HeaderTable, qEnt->integer(QStringLiteral("AVOIR"))));
    s[QStringLiteral("lAPayer")].text = pay.caption;
    s[QStringLiteral("vAPayer")].text = MoneyText(pay.amount);
    // Words and figures are taken from the same amount, so they agree on a credit note as well.
    s[QStringLiteral("lLettres")].text = AmountInWords(pay.amount);
    s[QStringLiteral("lArretee")].text = CreditSignOf(HeaderTable, qEnt->integer(QStringLiteral("AVOIR"))) == 0
        ? QStringLiteral("Arrêtée la présente facture à la somme de :")
        : CreditNoteInWordsCaption();
    // Due date
    Element& lEch = s[QStringLiteral("lEcheance")];
    Element& vEch = s[QStringLiteral("vEcheance")];
    const QVariant dateEch = qEnt->field(QStringLiteral("DATE_ECH"));
    vEch.text = dateEch.isNull() ? QString() : FormatDate(dateEch.toDate()).trimmed();
    lEch.text = QStringLiteral("Date d'Echeance");
    // A payment delay takes the place of the due date: with 30 days the caption changes and "30
    // jours" overwrites the date. With neither, the text is empty and the caption is hidden.
    const qint64 delai = qEnt->integer(QStringLiteral("DELAI_PMT"));
    if (delai > 0) {
        lEch.text = QStringLiteral("Délai de paiement");
        vEch.text = QString::number(delai) + QStringLiteral(" jours");
    }
    lEch.visible = !vEch.text.isEmpty();
    // Visibility: the discount rows print whenever the discount is not zero
    const bool discount = !mtremise.isZero();
    const bool stamp = !mttmb.isZero();
    const bool oil = !m_oilTax.isZero();
    for (const char* n : {"lTimbre", "vTimbre"}) s[QString::fromLatin1(n)].visible = stamp;
    for (const char* n : {"lHuiles", "vHuiles"}) s[QString::fromLatin1(n)].visible = oil;
    // The net row goes with the discount, since without one it would repeat the pre-tax total.
    for (const char* n : {"lRemise", "vRemise", "lNet", "vNet"}) s[QString::fromLatin1(n)].visible = discount;
    // Rows of the right column
    auto row = [&](const char* cap, const char* val, double y) {
        s[QString::fromLatin1(cap)].rect.moveTop(y);
        s[QString::fromLatin1(val)].rect.moveTop(y);
    };
    // The oil tax row comes 19 below the VAT row in both layouts: 75 + 19 = 94 with a discount, 36
    // + 19 = 55 without.
    double oilRow;
    if (discount) {
        row("lHT", "vHT", 11);
        row("lRemise", "vRemise", 36);
        row("lNet", "vNet", 56);
        row("lTVA", "vTVA", 75);
        oilRow = 94;
    } else {
        row("lHT", "vHT", 16);
        row("lTVA", "vTVA", 36);
        oilRow = 55;
    }
    row("lHuiles", "vHuiles", oilRow);
    // T is the top of the total's text: 113 with neither oil tax nor stamp duty, and 132 with one
    // of them.
    double T = 113;
    if (oil != stamp) T = 132;
    // With a discount the oil row is at 94, so T is 94 + 19 + 25 = 138 and the stamp row lands at
    // 113. Without a discount the sum is only 99, and 132 holds.
    if (oil && stamp) T = std::max(132.0, oilRow + 19 + 25); // oil tax, stamp duty, total in that order
    // Placed 25 above the total even when hidden, so the caller of this layout need not treat that
    // case apart.
    row("lTimbre", "vTimbre", T - 25);
    s[QStringLiteral("shpTotal")].rect.moveTop(T - 5);
    row("lAPayer", "vAPayer", T);
    printVatRows(s);
    // Weight
    const bool weight = !m_weight.isZero();
    for (const char* n : {"shpPoids", "lPoids", "vPoids"}) s[QString::fromLatin1(n)].visible = weight;
    s[QStringLiteral("vPoids")].text = MoneyText(m_weight) + QStringLiteral("KG");
}

// The VAT breakdown: the slots sorted by rate, each base less the header's
// discount and its VAT taken again on it. The road invoice's are its window's:
// the rates of the copy, each on the net pre-tax amount it carries.
void TfrmRptFact::printVatRows(Band& s) {
    // Both kinds of document end up in this one list, so the filling of the table below does not
    // depend on where the figures came from.
    std::vector<VatSlot> rows;
    bool tooMany = m_vat.tooManyRates();
    if (m_road) {
        TotalsInput in;
        in.discount = qEnt->money(QStringLiteral("REMISE"));
        in.discountAsAmount = DiscountIsAmount(qEnt->str(QStringLiteral("TYPE_REM")));
        // Reduced to -1 for a credit note and 1 for anything else, whatever other value the column
        // holds.
        in.sign = int(qEnt->integer(QStringLiteral("AVOIR"))) == -1 ? -1 : 1;
        in.paymentMode = int(qEnt->integer(QStringLiteral("MP")));
        in.stamp = WC().Stamp();
        const DocTotalsValue t = ReRatedTotals(m_roadLines, in);
        // Only the first slotCount entries are in use; the rest of the array must not reach the
        // table.
        rows.assign(t.slots.begin(), t.slots.begin() + t.slotCount);
        std::stable_sort(rows.begin(), rows.end(), [](const VatSlot& a, const VatSlot& b) { return a.rate < b.rate; });
        tooMany = t.vatOverflow;
    } else {
        // A copy is finished, because finishing applies the discount: m_vat keeps the plain sums
        // of the lines, and printing the summary again would not discount them twice.
        VatTable vat = m_vat;
        vat.finish(DiscountRateOfBases(*qEnt), m_prices);
        for (const auto& slot : vat.slots())
            if (slot.used()) rows.push_back(VatSlot{slot.rate, slot.base, slot.vat});
    }
    // The message does not stop the printing; the table below is still filled, with five rows at
    // most.
    if (tooMany)
        ErrorBox(QStringLiteral(
            "Le Nombre de taux de TVA dépasse le maximum de 5 !\rLa récap. de la TVA ne devrait pas être correcte."));
    // Goes through the five rows rather than the rates found, so that a row shown by an earlier
    // run is emptied and hidden again.
    for (int r = 0; r < 5; ++r) {
        const bool used = r < int(rows.size());
        // The order is that of the three captions: base, rate, VAT amount. Unused rows take zeros,
        // which are not printed.
        const Money values[3] = {used ? rows[size_t(r)].base : Money(), used ? rows[size_t(r)].rate : Money(),
                                 used ? rows[size_t(r)].vat : Money()};
        for (int i = 0; i < 3; ++i) {
            s[QStringLiteral("shpVat%1_%2").arg(r + 1).arg(i)].visible = used;
            Element& v = s[QStringLiteral("vVat%1_%2").arg(r + 1).arg(i)];
            v.visible = used;
            v.text = used ? MoneyText(values[i]) : QString();
        }
    }
}

// Works on the finished pages, because the detail handler sizes the rules without knowing where
// the summary will stand.
void TfrmRptFact::clipFrameAtSummary(ReportPages& pages) {
    // The column rules of the last rows run down to the frame's bottom: on the
    // summary's page they stop at the summary's top rule.
    for (Page& p : pages.pages) {
        const Item* top = p.findNamed(QStringLiteral("ruleSummary"));
        const Item* words = p.findNamed(QStringLiteral("lArretee"));
        // A page lacking either element has no summary, and its rules keep their full length.
        if (!top || !words) continue;
        const double limit = top->rect.top();
        // With the summary's top at 900, a rule from 700 to 1000 is cut to end at 900. One that
        // starts at 910 shrinks to nothing at 910, as its bottom may not rise above its top. The
        // title's rules have another name prefix and are left alone.
        for (Item& it : p.items)
            if (it.name.startsWith(QLatin1String("dRule")) && it.rect.bottom() > limit)
                it.rect.setBottom(std::max(it.rect.top(), limit));
    }
}
