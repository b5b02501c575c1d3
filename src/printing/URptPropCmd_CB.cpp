/*
 * Prints an order proposal from one header record and its lines. The constructor builds the bands
 * once; reportStart then loads both queries for IdFact and resets what an earlier generation left
 * behind. While pages are laid out, the band callbacks fill in the texts and share m_ruleHeight,
 * the depth left for the column rules: the title sets it for page 1, each line takes its height
 * off, and the footer sets it for the next page. The summary turns the footer off, so reportStart
 * has to turn it on again.
 */
#include "printing/URptPropCmd_CB.h"

#include <algorithm>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"
#include "printing/URptBC_Client.h"

using namespace report;
using namespace paper;

namespace {
constexpr double kProposalWidth = 717;

const std::initializer_list<FormColumn> kProposalColumns = {{"dbNo", "No", 1, 33, Qt::AlignHCenter},
                                                            {"dbCodeB", "Code à barre", 43, 100, Qt::AlignLeft},
                                                            {"dbDesig", "Désignation", 163, 304, Qt::AlignLeft},
                                                            {"dbQte", "Quantité", 488, 80, Qt::AlignHCenter},
                                                            {"dbUM", "U.M", 589, 65, Qt::AlignHCenter}};
// Left edges of the vertical rules, set in the gaps between cells: the code cell ends at 43 + 100
// = 143 and the designation starts at 163, with the rule at 155 between them.
const double kProposalRules[] = {0, 35, 155, 472, 577, 715};

// The customer's box, right of the number.
constexpr double kBoxX = 388, kBoxW = 320, kNameTop = 200;
constexpr double kTitleHeight = 372;

} // namespace

// Goes down from 12 points one at a time until the name, wrapped to 320 - 8 = 312, fits the limit.
// The limits of 42 and 74 stay just under the heights of 44 and 75 that titleBeforePrint gives the
// name. The loop stops at 1 point even if the name still does not fit.
int ProposalNameFontSize(const QString& name, bool withIdentifiers) {
    const double limit = withIdentifiers ? 42 : 74;
    int pt = 12;
    QFont f = arial(pt, Bold);
    while (pt > 1 && ReportTextHeight(f, name, kBoxW - 8) > limit) {
        --pt;
        f.setPointSizeF(pt);
    }
    return pt;
}

TfrmRptPropCmd_CB::TfrmRptPropCmd_CB(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("IdFact"), &IdFact);

    m_report.title = QStringLiteral("Bon de Livraison");
    m_report.page = CentredA4(kProposalWidth);
    m_report.firstPageHeader = false;
    fb::Connection& conn = DM()->NARDEX;
    qEnt = std::make_unique<QueryRows>(conn);
    qDet = std::make_unique<QueryRows>(conn);
    buildPageHeader();
    buildTitle();
    buildDetail();
    buildSummary();
    buildFooter();
    m_report.onStart = [this] { reportStart(); };
    m_report.onFinish = [](ReportPages& p) { ClipColumnRules(p); };
}

TfrmRptPropCmd_CB::~TfrmRptPropCmd_CB() = default;

bool TfrmRptPropCmd_CB::DocumentExists() { return DocumentHeaderExists(QStringLiteral("FENT_PC"), IdFact); }

void TfrmRptPropCmd_CB::buildPageHeader() {
    pgHeader = m_report.addBand(BandKind::PageHeader, 40, QStringLiteral("pgHeader"));
    pgHeader->addLine(QStringLiteral("ruleHeader"), {0, 38, kProposalWidth, 2});
    // Page 1 carries the title band instead, so the header's rule starts on page 2.
    pgHeader->beforePrint = [this](Band&, bool& print) { print = m_report.pageNumber() > 1; };
}

void TfrmRptPropCmd_CB::buildTitle() {
    bdTitle = m_report.addBand(BandKind::Title, kTitleHeight, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    AddLetterhead(t);
    t.addText(QStringLiteral("lTitre"), {12, 172, 360, 25}, QStringLiteral("PROPOSITION DE COMMANDE"), arial(16, Bold));
    AddNumberDateBoxes(t, 130, 142);
    Element* nb = t.addText(QStringLiteral("vNB"), {12, 270, 360, 60}, QString(), arial(9, Bold));
    nb->wrap = true;
    // The customer.
    t.addRect(QStringLiteral("shpClientShadow"), {kBoxX + 2, 174, kBoxW, 160}, 0, Qt::black, 8);
    t.addRect(QStringLiteral("shpClient"), {kBoxX, 172, kBoxW, 160}, 1, Qt::white, 8);
    t.addText(QStringLiteral("lCode"), {kBoxX + 4, 178, kBoxW - 8, 16}, QStringLiteral("CODE : "), arial(9, Bold));
    Element* nom = t.addText(QStringLiteral("lNom"), {kBoxX + 4, kNameTop, kBoxW - 8, 75}, QString(), arial(12, Bold),
                             Qt::AlignHCenter | Qt::AlignTop);
    nom->wrap = true;
    // This is the place for a customer without identifiers. At 275 the address would run into the
    // M.F line at 280, so titleBeforePrint moves it up when an identifier prints.
    Element* adr = t.addText(QStringLiteral("lAdrClient"), {kBoxX + 4, 275, kBoxW - 8, 30}, QString(), arial(9),
                             Qt::AlignHCenter | Qt::AlignTop);
    adr->wrap = true;
    const struct {
        const char* caption;
        const char* value;
        double y;
    } ids[] = {{"lCapMF", "lMFClient", 280}, {"lCapAI", "lAIClient", 296}, {"lCapRC", "lRCClient", 312}};
    const char* captions[] = {"M.F : ", "A.I : ", "R.C : "};
    for (int i = 0; i < 3; ++i) {
        t.addText(QLatin1String(ids[i].caption), {kBoxX + 6, ids[i].y, 40, 14}, QLatin1String(captions[i]),
                  arial(8, Bold));
        t.addText(QLatin1String(ids[i].value), {kBoxX + 46, ids[i].y, kBoxW - 52, 14}, QString(), arial(8));
    }
    // Measured from the band's bottom so that the captions stay just above the first line if the
    // title's height changes: the strip runs from 372 - 24 = 348 to 370.
    t.addRect(QStringLiteral("shpColumns"), {1, kTitleHeight - 24, kProposalWidth - 3, 22}, 1, Shade);
    AddColumnCaptions(t, kProposalColumns, kTitleHeight - 21);
    t.beforePrint = [this](Band& b, bool&) { titleBeforePrint(b); };
}

void TfrmRptPropCmd_CB::buildDetail() {
    DetailBand = m_report.addBand(BandKind::Detail, 22, QStringLiteral("DetailBand"));
    Band& d = *DetailBand;
    AddColumnCells(d, kProposalColumns);
    d[QStringLiteral("dbCodeB")].wrap = true;
    d[QStringLiteral("dbCodeB")].font = arial(9);
    // The rule under each line never prints.
    Element* under = d.addLine(QStringLiteral("dRuleUnder"), {0, 21, kProposalWidth, 1});
    under->visible = false;
    // The "dRule" prefix is how reportStart and sizeRules find these lines, so no other element of
    // this band may start with it unless it is excluded by name, as dRuleUnder is.
    for (double x : kProposalRules) d.addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 22});
    d.beforePrint = [this](Band& b, bool&) { detailBeforePrint(b); };
}

void TfrmRptPropCmd_CB::buildSummary() {
    bdSummary = AddNoteSummary(m_report, kProposalWidth);
    bdSummary->beforePrint = [this](Band& b, bool&) { summaryBeforePrint(b); };
}

void TfrmRptPropCmd_CB::buildFooter() {
    pgFooter = m_report.addBand(BandKind::PageFooter, 24, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, kProposalWidth, 1});
    pgFooter->addText(QStringLiteral("lPC"), {4, 5, 300, 14}, QString(), arial(7, Italic));
    pgFooter->addSystem(QStringLiteral("lPage"), {kProposalWidth / 2 - 40, 5, 80, 16}, SystemData::PageNumber,
                        QString(), arial(10), Qt::AlignHCenter | Qt::AlignTop);
    pgFooter->beforePrint = [this](Band& b, bool&) { footerBeforePrint(b); };
}

void TfrmRptPropCmd_CB::reportStart() {
    const WorkingContext& wc = WC();
    m_logo = LoadLogo();
    // The summary of an earlier generation may have left it disabled.
    pgFooter->enabled = true;
    m_lineCounter = 0;
    // Read at each start, so a changed setting takes effect without rebuilding the layout.
    for (const auto& e : DetailBand->elements())
        if (e->name.startsWith(QLatin1String("dRule")) && e->name != QLatin1String("dRuleUnder"))
            e->visible = wc.PrintVertLines;
    qEnt->query().SetSQL(QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, NB FROM ") + HeaderTable +
                         QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    qEnt->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qEnt->load();
    // The aliases keep the line's designation apart from the article's. The left join keeps a line
    // whose article is missing, and ID_ART settles the order of lines with the same NUM.
    qDet->query().SetSQL(
        QStringLiteral("SELECT A.ID_FACT, A.ID_ART, A.NUM, A.DESIG AS DESIG_DET, A.QTE, A.CTL, B.DESIG AS DESIG_ART, "
                       "B.UM, B.CODE_B FROM ") +
        DetailTable +
        QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID_FACT ORDER BY A.NUM, A.ID_ART"));
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    // Only their count is needed before page 1: the lines are read as the
    // pages are laid out.
    CountLinesBeforeReading(*qDet, DetailTable, IdFact);
    qDet->load();
    m_lineCount = qDet->rowCount();
    m_ruleHeight = 572;
    // One row height is chosen from the number of lines for the whole document, so the count must
    // be known before the first line is laid out.
    m_rowHeight = OrderFormFitFor(m_lineCount).rowHeight;
    // Only the lines drive the report; the header record is read directly by the title, summary
    // and footer callbacks.
    m_report.source = qDet.get();
}

// The depth left can fall below zero when the lines take more than was allotted; the rules then
// get no height instead of a negative one.
void TfrmRptPropCmd_CB::sizeRules(int height) {
    for (const auto& e : DetailBand->elements())
        if (e->name.startsWith(QLatin1String("dRule")) && e->name != QLatin1String("dRuleUnder"))
            e->rect.setHeight(std::max(height, 0));
}

void TfrmRptPropCmd_CB::titleBeforePrint(Band& b) {
    m_lineCounter = 0;
    FillLetterhead(b, m_logo);
    const bool found = !qEnt->eof();
    b[QStringLiteral("vNo")].text = found ? NumberOnPaper(qEnt->str(QStringLiteral("NOFACT")).trimmed()) : QString();
    b[QStringLiteral("vDate")].text = found ? FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate()) : QString();
    const QString nb = found ? qEnt->str(QStringLiteral("NB")).trimmed() : QString();
    b[QStringLiteral("vNB")].text = nb;
    b[QStringLiteral("vNB")].visible = !nb.isEmpty();

    // The customer's box.
    QString code = QStringLiteral("CODE : "), name = QStringLiteral("???"), address, mf, ai, rc;
    if (found) {
        // The left join keeps a customer whose ID_WIL matches no row of FWIL; the address then
        // lacks only that label.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT A.ID_CLIENT, A.NOM, A.ADR, A.ID_WIL, A.MF, A.RC, A.AI, B.LIBELLE "
                                   "FROM FCL A LEFT JOIN FWIL B ON A.ID_WIL=B.ID_WIL WHERE A.ID_CLIENT=:ID_CLIENT"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(qEnt->integer(QStringLiteral("ID_CLIENT")));
        q.Open();
        if (!q.Eof()) {
            auto s = [&q](const char* f) { return q.FieldByName(QLatin1String(f)).AsString().trimmed(); };
            code += s("ID_CLIENT");
            name = s("NOM");
            address = s("ADR") + QLatin1Char(' ') + s("LIBELLE");
            mf = s("MF");
            ai = s("AI");
            rc = s("RC");
        }
    }
    b[QStringLiteral("lCode")].text = code;
    const struct {
        const char* caption;
        const char* value;
        const QString& text;
    } ids[] = {{"lCapMF", "lMFClient", mf}, {"lCapAI", "lAIClient", ai}, {"lCapRC", "lRCClient", rc}};
    bool anyId = false;
    // Caption and value show or hide together, and each pair keeps its fixed place, so an absent
    // identifier leaves its line blank.
    for (const auto& id : ids) {
        const bool on = !id.text.isEmpty();
        anyId = anyId || on;
        b[QLatin1String(id.caption)].visible = on;
        Element& v = b[QLatin1String(id.value)];
        v.text = id.text;
        v.visible = on;
    }
    Element& nom = b[QStringLiteral("lNom")];
    nom.text = name;
    // The name starts at 200. With identifiers it ends at 200 + 44 = 244, just above the address
    // at 245, which is 30 high and ends before the identifiers at 280. Without them it ends at
    // 275, where the address then starts. The height, the font size and the address must therefore
    // all follow the same anyId.
    nom.rect.setHeight(anyId ? 44 : 75);
    nom.font.setPointSizeF(ProposalNameFontSize(name, anyId));
    Element& adr = b[QStringLiteral("lAdrClient")];
    adr.text = address;
    adr.rect.moveTop(anyId ? 245 : 275);

    // Set here, before the first line, and less than the 990 of later pages because the tall title
    // takes up part of page 1.
    m_ruleHeight = 715;
}

void TfrmRptPropCmd_CB::detailBeforePrint(Band& b) {
    // An article line prints its own designation, else the article's.
    const QString typed = qDet->str(QStringLiteral("DESIG_DET")).trimmed();
    FillQuantityLine(b, *qDet, m_rowHeight, m_lineCounter,
                     typed.isEmpty() ? qDet->str(QStringLiteral("DESIG_ART")).trimmed() : typed, typed);
    // Comes after FillQuantityLine so that this code is the last text written to the cell.
    if (qDet->str(QStringLiteral("CTL")).trimmed() == QLatin1String("1"))
        b[QStringLiteral("dbCodeB")].text = qDet->str(QStringLiteral("CODE_B")).trimmed();
    // The column rules of every line end at the same depth of the page: each
    // line's rules run the depth left, which its own height then shortens.
    sizeRules(m_ruleHeight);
    m_ruleHeight -= int(b.height);
}

void TfrmRptPropCmd_CB::summaryBeforePrint(Band& b) {
    ShowNote(b, qEnt->eof() ? QString() : qEnt->str(QStringLiteral("NB")).trimmed());
    // The last page prints no footer.
    pgFooter->enabled = false;
}

// Runs once the page's lines are done, which lets it prepare the depth for the next page. The year
// keeps two digits: 2005 % 100 is 5, padded to "05", so number 12 reads "P.C No : 12/05" before
// the date.
void TfrmRptPropCmd_CB::footerBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    const QString no = qEnt->eof() ? QString() : qEnt->str(QStringLiteral("NOFACT")).trimmed();
    const QString date = qEnt->eof() ? QString() : FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate());
    b[QStringLiteral("lPC")].text = QStringLiteral("P.C No : ") + no + QLatin1Char('/') +
        QString::number(wc.ExerciseYear % 100).rightJustified(2, QLatin1Char('0')) + QStringLiteral("  du ") + date;
    // The next page's rules run down from its header.
    m_ruleHeight = 990;
}

void RegisterProposalLayout() {
    // The factory makes a new layout at each call, so two reports share no counters or rows.
    RegisterLayout(QStringLiteral("TfrmRptPropCmd_CB"), [] { return std::make_unique<TfrmRptPropCmd_CB>(); });
}
