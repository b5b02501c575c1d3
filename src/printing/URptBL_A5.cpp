/*
 * Prints the A5 delivery note of one FENT invoice, with tax-inclusive line amounts and a total
 * that can be left out. The constructor lays out the bands and hooks handlers on the title, detail
 * and summary; the prepare step settles PrintTotals, then the start step fills the header values
 * still unset, finds how the prices are stored and loads the lines. As the rows are laid out, the
 * detail handler adds their amounts to m_lineSum, which the summary handler sets against the
 * document's total. The start step must therefore come before the bands, and the lines before the
 * summary.
 */
#include "printing/URptBL_A5.h"
#include <tuple>
#include <algorithm>
#include "core/UDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "platform/Format.h"
#include "printing/A5Rows.h"
#include "printing/DocBlocks.h"
#include "printing/DocNote.h"
#include "printing/PaperStyle.h"
#include "ui/UMsgBox.h"

using namespace report;
using namespace paper;

namespace {
// Band width in layout units. Frames and horizontal rules run to W - 2 = 527, where the last
// vertical rule of BlA5Rules stands, so the two must change together.
constexpr double W = 529;
// The quantity holds 99 999.99 and the price column its caption: the
// designation, which wraps, gives them their room.
const double BlA5Rules[] = {0, 34, 239, 299, 365, 436, 527};
} // namespace

TfrmRptBL_A5::TfrmRptBL_A5(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("IdFact"), &IdFact);
    bind(QStringLiteral("NoFact"), &NoFact, Text::Trimmed);
    bind(QStringLiteral("DFact"), &DFact);
    bind(QStringLiteral("HFact"), &HFact);
    bind(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("ClientName"), &ClientName);
    bind(QStringLiteral("MtHT"), &MtHT);
    bind(QStringLiteral("MtTVA"), &MtTVA);
    bind(QStringLiteral("MtRemise"), &MtRemise);
    bind(QStringLiteral("MtTmb"), &MtTmb);
    bind(QStringLiteral("MtTH"), &MtTH);
    bind(QStringLiteral("PrintTotals"), &PrintTotals);

    m_report.title = QStringLiteral("Bon de Livraison");
    m_report.page = PageSetup::A5().margins(3, 5, 5, 5);
    qDet = std::make_unique<QueryRows>(DM()->NARDEX);
    buildTitle();
    buildDetail();
    buildSummary();

    pgFooter = m_report.addBand(BandKind::PageFooter, 24, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, W - 2, 1});
    pgFooter->addSystem(QStringLiteral("lPage"), {W / 2 - 40, 5, 80, 14}, SystemData::PageNumber,
                        QStringLiteral("Page : "), arial(8), Qt::AlignHCenter | Qt::AlignTop);

    // A value handed in for PrintTotals is kept. Otherwise Unattended is tested first, so an
    // unattended run answers yes without opening the box, and the answer stays in the field for
    // later runs of the same object.
    m_report.onPrepare = [this] {
        if (!PrintTotals.has_value())
            PrintTotals = Unattended ||
                MsgBox(QStringLiteral("Voulez-vous imprimer les totaux ?"), mtConfirmation, MsgButtons(mbYes | mbNo)) ==
                    mrYes;
    };
    m_report.onStart = [this] { reportStart(); };
}

// The company, the number, the date and the customer above the columns' captions.
void TfrmRptBL_A5::buildTitle() {
    bdTitle = m_report.addBand(BandKind::Title, 108, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    t.addText(QStringLiteral("lStatut"), {2, 2, W - 4, 18}, QString(), arial(10, Bold | Underline));
    t.addText(QStringLiteral("lTitre"), {0, 20, W, 20}, QStringLiteral("BON DE LIVRAISON"), arial(12, Bold),
              Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lBon"), {2, 42, 62, 16}, QStringLiteral("Bon N° : "), arial(10, Bold));
    t.addText(QStringLiteral("vBon"), {64, 42, 150, 16}, QString(), arial(10, Bold));
    t.addText(QStringLiteral("lDate"), {2, 60, 50, 16}, QStringLiteral("Date : "), arial(10));
    t.addText(QStringLiteral("vDate"), {52, 60, 180, 16}, QString(), arial(10));
    Element* cl = t.addText(QStringLiteral("lClient"), {228, 44, 297, 34}, QString(), arial(10, Bold | Underline),
                            Qt::AlignHCenter | Qt::AlignTop);
    cl->wrap = true;
    t.addRect(QStringLiteral("shpColumns"), {0, 86, W - 2, 22}, 1, QColor(0xD8, 0xD8, 0xD8));
    // Each caption has the x and width of its detail column, two units inside the vertical rules:
    // the quantity runs from 301 to 363 between the rules at 299 and 365. Moving a column means
    // changing this table, the one in buildDetail and BlA5Rules.
    struct Cap {
        const char *name, *text;
        double x, w;
        Qt::Alignment a;
    } caps[] = {{"cNo", "No", 4, 28, Qt::AlignHCenter},           {"cDesig", "Désignation", 36, 201, Qt::AlignLeft},
                {"cColis", "Colis", 241, 56, Qt::AlignHCenter},   {"cQte", "Qté ", 301, 62, Qt::AlignRight},
                {"cPU", "Px Unit. TTC", 367, 67, Qt::AlignRight}, {"cTotal", "Total ", 438, 85, Qt::AlignRight}};
    for (const Cap& c : caps)
        t.addText(QString::fromLatin1(c.name), {c.x, 90, c.w, 14}, QString::fromUtf8(c.text), arial(8, Bold),
                  c.a | Qt::AlignTop);
    t.beforePrint = [this](Band& b, bool&) { titleBeforePrint(b); };
}

void TfrmRptBL_A5::titleBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    m_lineCounter = 0;
    QString company = wc.PrintSlipHeader ? PrintedCompanyName() : QString();
    if (wc.PrintPhoneOnSlip) company += QStringLiteral("   TéL.: ") + wc.CompanyPhone;
    b[QStringLiteral("lStatut")].text = company;
    const QString no = NoFact.value_or(QString()).trimmed();
    // Format 1 prints the number alone; any other adds the year of the document's date, so number
    // 125 of 2024 reads 125/2024.
    b[QStringLiteral("vBon")].text =
        wc.DocNumberFormat == 1 ? no : no + QLatin1Char('/') + QString::number(DFact.value_or(QDate()).year());
    b[QStringLiteral("vDate")].text = FormatDate(DFact.value_or(QDate())) + QStringLiteral(" à ") +
        HFact.value_or(QTime()).toString(QStringLiteral("hh:mm:ss"));
    b[QStringLiteral("lClient")].text =
        QString::number(IdClient.value_or(0)) + QStringLiteral(" : ") + ClientName.value_or(QString());
}

// A row per article line; the designation wraps when it has not the room.
void TfrmRptBL_A5::buildDetail() {
    DetailBand = m_report.addBand(BandKind::Detail, 20, QStringLiteral("DetailBand"));
    struct BlA5Col {
        const char* name;
        double x, w;
        Qt::Alignment a;
    } cols[] = {{"dbNo", 4, 28, Qt::AlignHCenter},      {"dbDesig", 36, 201, Qt::AlignLeft},
                {"dbColis", 241, 56, Qt::AlignHCenter}, {"dbQte", 301, 62, Qt::AlignRight},
                {"dbPU", 367, 67, Qt::AlignRight},      {"dbTotal", 438, 85, Qt::AlignRight}};
    for (const BlA5Col& c : cols)
        DetailBand->addText(QString::fromLatin1(c.name), {c.x, 3, c.w, 15}, QString(), arial(10), c.a | Qt::AlignTop);
    // The rules are named after their whole-number x (dRule239) and detailBeforePrint finds them
    // by the same expression, so two rules must not share an integer part.
    for (double x : BlA5Rules) DetailBand->addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 20});
    DetailBand->addLine(QStringLiteral("dRuleBottom"), {0, 19, W - 2, 1});
    DetailBand->beforePrint = [this](Band& b, bool&) { detailBeforePrint(b); };
}

// Fills one row from the current line of qDet. It also advances m_lineCounter and m_lineSum, so it
// has to run exactly once per printed line.
void TfrmRptBL_A5::detailBeforePrint(Band& b) {
    const bool totals = PrintTotals.value_or(true);
    b.height = m_rowHeight;
    for (double x : BlA5Rules) b[QStringLiteral("dRule%1").arg(int(x))].rect.setHeight(m_rowHeight);
    b[QStringLiteral("dRuleBottom")].rect.moveTop(m_rowHeight - 1);
    ++m_lineCounter;
    const Money q = qDet->money(QStringLiteral("QTE"));
    const Money p = qDet->money(QStringLiteral("P_UNIT"));
    b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
    // Without packs the column only loses its text; its rules and the other columns stay in place.
    // reportStart hides the caption by the same flag.
    Element& colis = b[QStringLiteral("dbColis")];
    colis.visible = m_pack;
    colis.text = PackText(q, qDet->str(QStringLiteral("COND")));
    b[QStringLiteral("dbQte")].text = QuantityText(q);
    // the columns are captioned tax-inclusive: the stored pre-tax prices get
    // their VAT, a counter sale's prices are printed as they are
    const Money rate = qDet->money(QStringLiteral("TVA"));
    const bool ttc = m_prices == LinePrices::TaxInclusive;
    // no discount column: the price after the line's discount
    const Money r = qDet->money(QStringLiteral("REMISE"));
    // With no discount, a stored price of 100 at 19 % VAT prints as 119 when the lines are pre-tax
    // and as 100 when they are tax-inclusive.
    b[QStringLiteral("dbPU")].text = PriceText(ttc ? NetUnitPrice(p, r) : TaxInclusiveNetUnitPrice(p, r, rate));
    b[QStringLiteral("dbPU")].visible = totals;
    // the line's amount after its discount, with its VAT: the quantity times
    // its tax-inclusive price (a counter sale's lines hold it already)
    const Money amount = ttc ? PrintedLineShare(*qDet, QStringLiteral("FDET"), m_prices).vatBase
                             : TaxInclusiveLineOf(q, p, qDet->money(QStringLiteral("REMISE")), rate);
    // Summed even when the amounts are hidden: summaryBeforePrint compares the sum of exactly
    // these amounts with the document's total.
    m_lineSum += amount;
    b[QStringLiteral("dbTotal")].text = MoneyText(amount);
    b[QStringLiteral("dbTotal")].visible = totals;
    Element& d = b[QStringLiteral("dbDesig")];
    QString text = qDet->str(QStringLiteral("DESIG")).trimmed();
    if (text.isEmpty()) text = DM()->ArticleName(qDet->integer(QStringLiteral("ID_ART")));
    d.text = text;
    // The same element serves every row, so the size is put back to 10 before measuring; otherwise
    // one long designation would leave the following rows small.
    d.font.setPointSizeF(10);
    // Tries 10, 9, then 8 points and stops at the first that fits the 201 units: a text 220 wide
    // at 10 points and 198 at 9 prints at 9.
    while (d.font.pointSizeF() > 8 && ReportTextWidth(d.font, text) > d.rect.width())
        d.font.setPointSizeF(d.font.pointSizeF() - 1);
    // still too wide at 8 points: it takes more lines, the row and its
    // rules growing with it
    d.wrap = true;
    // The box is built 15 high for one line, and the floor at 0 keeps it from shrinking. A text 27
    // high gives a growth of 12: a 20-unit row becomes 32 high, with its bottom rule at 31.
    const double grow = std::max(0.0, ReportTextHeight(d.font, text, d.rect.width()) - 15);
    d.rect.setHeight(15 + grow);
    // Starts from m_rowHeight and not from the band's present height, so growth does not pile up
    // from row to row.
    b.height = m_rowHeight + grow;
    for (double x : BlA5Rules) b[QStringLiteral("dRule%1").arg(int(x))].rect.setHeight(b.height);
    b[QStringLiteral("dRuleBottom")].rect.moveTop(b.height - 1);
}

// The total, and above it the rows that lead from the lines to it.
void TfrmRptBL_A5::buildSummary() {
    bdSummary = m_report.addBand(BandKind::Summary, 42, QStringLiteral("bdSummary"));
    // when the document's total is not what its lines add up to, the rows
    // that lead from them to it stand above it: the lines' total, the
    // document's discount and its stamp duty
    for (const auto& [cap, val, text] :
         {std::tuple{"lBrut", "vBrut", "Total brut : "}, std::tuple{"lArrondi", "vArrondi", "Arrondi T.V.A : "},
          std::tuple{"lRemise", "vRemise", "Remise : "}, std::tuple{"lTimbre", "vTimbre", "Timbre : "}}) {
        // The four rows are all created at the same height; their final places come from
        // PlaceLinesToTotalRows in summaryBeforePrint.
        bdSummary->addText(QString::fromLatin1(cap), {W - 246, 8, 100, 16}, QString::fromUtf8(text), arial(10));
        bdSummary->addText(QString::fromLatin1(val), {W - 146, 8, 138, 16}, QString(), arial(10),
                           Qt::AlignRight | Qt::AlignTop);
    }
    bdSummary->addRect(QStringLiteral("shpTotal"), {W - 250, 8, 246, 26}, 1);
    bdSummary->addText(QStringLiteral("lTotal"), {W - 246, 12, 100, 18}, QStringLiteral("Total TTC : "),
                       arial(11, Bold));
    bdSummary->addText(QStringLiteral("vTotal"), {W - 146, 12, 138, 18}, QString(), arial(11, Bold),
                       Qt::AlignRight | Qt::AlignTop);
    bdSummary->beforePrint = [this](Band& s, bool&) { summaryBeforePrint(s); };
}

void TfrmRptBL_A5::summaryBeforePrint(Band& s) {
    const bool totals = PrintTotals.value_or(true);
    const Money stamp = MtTmb.value_or(Money());
    // Unset amounts count as zero. With 1000 pre-tax, 190 VAT, 12 stamp duty, no MtTH and a
    // discount of 50, the total is 1152.
    const Money total =
        MtHT.value_or(Money()) + MtTVA.value_or(Money()) + stamp + MtTH.value_or(Money()) - MtRemise.value_or(Money());
    // a credit note's: what it gives, under its own caption
    const AmountToPay pay = ToPayOnPaper(total, m_creditSign, QStringLiteral("Total TTC :"));
    s[QStringLiteral("lTotal")].text = pay.caption + QLatin1Char(' ');
    s[QStringLiteral("vTotal")].text = MoneyText(pay.amount).trimmed();
    for (const char* n : {"shpTotal", "lTotal", "vTotal"}) s[QString::fromLatin1(n)].visible = totals;
    // m_lineSum is complete by now, the lines being printed before the summary. The result is
    // where the total's box goes: at 44, its texts stand at 48 and the band ends at 78; at 8, the
    // band has the 42 units it was built with.
    const double y = PlaceLinesToTotalRows(
        s, totals, m_lineSum, total, stamp, {.top = 8, .step = 18}, [](Money m) { return MoneyText(m).trimmed(); },
        Money(), Money(), m_rounding);
    s[QStringLiteral("shpTotal")].rect.moveTop(y);
    s[QStringLiteral("lTotal")].rect.moveTop(y + 4);
    s[QStringLiteral("vTotal")].rect.moveTop(y + 4);
    s.height = y + 34;
}

TfrmRptBL_A5::~TfrmRptBL_A5() = default;

bool TfrmRptBL_A5::DocumentExists() {
    // COUNT(*) yields one row even when no invoice matches, so the first field can be read without
    // testing Eof.
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    return q.FieldByIndex(0).AsInteger() > 0;
}

void TfrmRptBL_A5::fillFromDocument() {
    if (NoFact && DFact && HFact && IdClient && ClientName && MtHT && MtTVA && MtRemise && MtTmb && MtTH) return;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT E.NOFACT, E.DFACT, E.HFACT, E.ID_CLIENT, C.NOM, E.MTHT, E.MTTVA, "
                               "E.MTREMISE, E.MTTMB, E.MT_TH FROM FENT E LEFT JOIN FCL C ON "
                               "C.ID_CLIENT=E.ID_CLIENT WHERE E.ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    // With no such invoice the fields stay unset and the band handlers print their value_or
    // defaults.
    if (q.Eof()) return;
    auto m = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsDecimal(); };
    // Only gaps are filled, so a value from the caller wins over the stored one. What is read
    // stays in the fields, and a later start of the same object keeps it.
    if (!NoFact) NoFact = q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed();
    if (!DFact) DFact = q.FieldByName(QStringLiteral("DFACT")).AsDate();
    if (!HFact) HFact = q.FieldByName(QStringLiteral("HFACT")).AsTime();
    if (!IdClient) IdClient = q.FieldByName(QStringLiteral("ID_CLIENT")).AsInteger();
    if (!ClientName) ClientName = q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
    if (!MtHT) MtHT = m("MTHT");
    if (!MtTVA) MtTVA = m("MTTVA");
    if (!MtRemise) MtRemise = m("MTREMISE");
    if (!MtTmb) MtTmb = m("MTTMB");
    if (!MtTH) MtTH = m("MT_TH");
}

void TfrmRptBL_A5::reportStart() {
    const WorkingContext& wc = WC();
    const bool totals = PrintTotals.value_or(true);
    fillFromDocument();
    // m_prices comes first: the rounding is worked out from it, and the detail handler chooses its
    // price formulas by it.
    m_prices = LinePricesOf(DM()->NARDEX, IdFact);
    m_rounding = TaxInclusiveRounding(QStringLiteral("FDET"), IdFact, m_prices);
    m_creditSign = InvoiceCreditSign(IdFact);
    m_lineCounter = 0;
    // Back to zero at each start; otherwise a second run would add its lines to those of the
    // first.
    m_lineSum = Money();
    m_pack = wc.UsePack && wc.PrintPackOnSlip;
    (*bdTitle)[QStringLiteral("cColis")].visible = m_pack;
    for (const char* n : {"cPU", "cTotal"}) (*bdTitle)[QString::fromLatin1(n)].visible = totals;
    // The outer join keeps lines whose article has no FART record, and the CTL condition restricts
    // the rows to the article lines.
    qDet->query().SetSQL(
        QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, QTE, P_UNIT, A.TVA, REMISE, CTL, COND, A.DESIG FROM FDET A "
                       "LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT AND CTL=:CTL ORDER BY ") +
        // in number order the lines come down their key, the first at once
        (wc.SortSlipByLocation ? QStringLiteral("RAYON, ID_ART") : QStringLiteral("A.NUM")));
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qDet->query().ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
    // Only their count is needed before page 1 (the row height follows it):
    // the lines are read as the pages are laid out.
    CountArticleLinesForA5Height(*qDet, QStringLiteral("FDET"), IdFact);
    qDet->load();
    m_rowHeight = A5RowHeight(qDet->rowCount());
    // The report gets a bare pointer: qDet stays owned by this object, which must outlive the run.
    m_report.source = qDet.get();
}
