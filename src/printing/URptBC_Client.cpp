/*
 * Lays out the customer order form, either for a recorded order or as an empty form. The
 * constructor binds the parameters and builds the four bands once; each run then starts in
 * reportStart, which reads the header, the customer and the lines, in that order, and chooses the
 * heights from the line count. The beforePrint handlers fill the bands from that state.
 * m_ruleHeight changes during a run: the fit table sets it for page 1 and the first footer call
 * raises it for the pages after.
 */
#include "printing/URptBC_Client.h"
#include "core/UDossier.h"

#include <algorithm>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"

using namespace report;
using namespace paper;

namespace {
constexpr double kWidth = 707;

// The two numbers are x and width, and each column must stay between two neighbours of kRules:
// Désignation runs from 112 to 469, between the rules at 103 and 479. Change the two tables
// together.
const std::initializer_list<FormColumn> kColumns = {{"dbNo", "No", 4, 27, Qt::AlignHCenter},
                                                    {"dbCode", "Code", 40, 57, Qt::AlignLeft},
                                                    {"dbDesig", "Désignation", 112, 357, Qt::AlignLeft},
                                                    {"dbQte", "Quantité", 485, 96, Qt::AlignHCenter},
                                                    {"dbUM", "U.M", 595, 90, Qt::AlignHCenter}};
const double kRules[] = {0, 35, 103, 479, 587, 703};

// The rows of the form by line count: up to `last` lines, these heights.
struct FitRow {
    int last;
    int rule, row;
};
// The first row whose `last` is not below n wins, so the rows must stay in rising order. An order
// of 26 lines passes 23 and 25 and takes {27, 704, 19}.
const FitRow kFit[] = {{23, 572, 22}, {25, 704, 20}, {27, 704, 19}, {28, 704, 18}, {30, 572, 25}, {32, 572, 23}};
// Beyond 32 lines: rule 722, the row by r = (n - 32) mod 42.
struct FitBeyond {
    int from, to, row;
};
const FitBeyond kBeyond[] = {{0, 0, 20}, {1, 3, 23}, {37, 38, 21}, {39, 41, 20}};

} // namespace

OrderFormFit OrderFormFitFor(int n) {
    for (const FitRow& f : kFit)
        if (n <= f.last) return {f.rule, f.row};
    // Reached only with n above 32, so r is never negative. 33 lines give r = 1 and rows of 23; 70
    // give r = 38 and rows of 21; 74 come back to r = 0 and rows of 20.
    const int r = (n - 32) % 42;
    for (const FitBeyond& b : kBeyond)
        if (r >= b.from && r <= b.to) return {722, b.row};
    // The remainders 4 to 36 are in no range and end here: 50 lines give r = 18 and rows of 22.
    return {722, 22};
}

TfrmRptBC_Client::TfrmRptBC_Client(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("IdFact"), &IdFact);
    // After trimming, anything but "0" counts as filled, the empty text and "false" included. The
    // setter refuses nothing, since the comma expression ends in true.
    bind(
        QStringLiteral("Filled"),
        [this](const QString& v) { return Filled = v.trimmed() == QLatin1String("0") ? 0 : 1, true; },
        [this] { return QString::number(Filled); }, &Filled);

    m_report.title = QStringLiteral("Bon de Commande");
    m_report.page = CentredA4(kWidth);
    fb::Connection& conn = DM()->NARDEX;
    qEnt = std::make_unique<QueryRows>(conn);
    qDet = std::make_unique<QueryRows>(conn);
    buildTitle();
    buildDetail();
    buildSummary();
    buildFooter();
    m_report.onStart = [this] { reportStart(); };
    // Each line carries rules of m_ruleHeight, far taller than its own row, so the overhang is
    // left to ClipColumnRules once the pages are finished.
    m_report.onFinish = [](ReportPages& p) { ClipColumnRules(p); };
}

TfrmRptBC_Client::~TfrmRptBC_Client() = default;

bool TfrmRptBC_Client::DocumentExists() { return DocumentHeaderExists(QStringLiteral("FENT_C_CLT"), IdFact); }

void TfrmRptBC_Client::buildTitle() {
    bdTitle = m_report.addBand(BandKind::Title, 331, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    AddLetterhead(t);
    for (const char* n : {"rule1", "rule2"}) t[QString::fromLatin1(n)].rect.setWidth(kWidth);
    t[QStringLiteral("lNIS")].visible = false;
    const struct {
        const char* name;
        double y;
    } right[] = {{"lMF", 91}, {"lAI", 107}, {"lRC", 124}, {"lRIB", 140}};
    for (const auto& r : right) t[QString::fromLatin1(r.name)].rect = QRectF(468, r.y, 230, 15);
    t.addText(QStringLiteral("lTitre"), {12, 183, 245, 25}, QStringLiteral("BON  DE  COMMANDE"), arial(16, Bold));
    AddNumberDateBoxes(t, 108, 120);
    // The company, to whom the customer orders.
    AddSupplierBox(t);
    t.addRect(QStringLiteral("shpColumns"), {1, 309, kWidth - 3, 22}, 1, Shade);
    AddColumnCaptions(t, kColumns, 312);
    for (double x : kRules) {
        // The shaded frame already closes both ends, so the outer rules are skipped: with kWidth
        // 707 the limit is 702, which drops 703 and keeps 35, 103, 479 and 587.
        if (x == 0 || x >= kWidth - 5) continue;
        t.addLine(QStringLiteral("hRule%1").arg(int(x)), {x, 309, 1, 22});
    }
    t.beforePrint = [this](Band& b, bool&) { titleBeforePrint(b); };
}

void TfrmRptBC_Client::buildDetail() {
    DetailBand = m_report.addBand(BandKind::Detail, 22, QStringLiteral("DetailBand"));
    Band& d = *DetailBand;
    AddColumnCells(d, kColumns);
    // The outer rules are drawn here too, as the lines add no frame of their own. The height 22 is
    // provisional: sizeRules finds these elements by their "dRule" prefix and resets it.
    for (double x : kRules) d.addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 22});
    d.beforePrint = [this](Band& b, bool&) { detailBeforePrint(b); };
}

void TfrmRptBC_Client::buildSummary() {
    bdSummary = AddNoteSummary(m_report, kWidth);
    bdSummary->beforePrint = [this](Band& b, bool&) { summaryBeforePrint(b); };
}

void TfrmRptBC_Client::buildFooter() {
    pgFooter = m_report.addBand(BandKind::PageFooter, 24, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, kWidth, 1});
    pgFooter->addSystem(QStringLiteral("lPage"), {kWidth / 2 - 40, 5, 80, 16}, SystemData::PageNumber, QString(),
                        arial(10), Qt::AlignHCenter | Qt::AlignTop);
    pgFooter->beforePrint = [this](Band&, bool& print) { footerBeforePrint(print); };
}

void TfrmRptBC_Client::reportStart() {
    const WorkingContext& wc = WC();
    m_logo = LoadLogo();
    pgFooter->enabled = true;
    m_lineCounter = 0;
    for (const auto& e : bdTitle->elements())
        if (e->name.startsWith(QLatin1String("hRule"))) e->visible = wc.PrintVertLines;
    for (const auto& e : DetailBand->elements())
        if (e->name.startsWith(QLatin1String("dRule"))) e->visible = wc.PrintVertLines;
    // The header is read for both forms: the empty one still carries the
    // customer and the note.
    qEnt->query().SetSQL(
        QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MTHT, MTTVA, NB FROM FENT_C_CLT "
                       "WHERE ID_FACT=:ID_FACT"));
    qEnt->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qEnt->load();
    // Emptied at each start, so that an order without a header or a matching customer does not
    // print the customer of the run before.
    m_customer = Customer{};
    if (!qEnt->eof()) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_CLIENT, NOM, ADR, A.ID_WIL, MF, RC, AI, LIBELLE, TEL, ACTIVITE "
                                   "FROM FCL A LEFT JOIN FWIL B ON A.ID_WIL=B.ID_WIL WHERE ID_CLIENT=:ID_CLIENT"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(qEnt->integer(QStringLiteral("ID_CLIENT")));
        q.Open();
        if (!q.Eof()) {
            auto s = [&q](const char* f) { return q.FieldByName(QLatin1String(f)).AsString().trimmed(); };
            m_customer.found = true;
            m_customer.name = s("NOM");
            m_customer.activity = s("ACTIVITE");
            m_customer.rc = s("RC");
            m_customer.mf = s("MF");
            m_customer.ai = s("AI");
            m_customer.address = s("ADR") + QLatin1Char(' ') + s("LIBELLE");
            m_customer.phone = s("TEL");
        }
    }
    qDet->query().SetSQL(
        QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, A.DESIG AS DESIG_DET, QTE, P_UNIT, A.TVA, CTL, "
                       "B.DESIG AS DESIG_ART, UM FROM FDET_C_CLT A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
                       "WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART"));
    // The empty form asks for id -1 in place of the order's, and a count of 0 then gives rules of
    // 572 and rows of 22. The counting call below must receive the same id as this query.
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(Filled ? IdFact : -1);
    // Only their count is needed before page 1: the lines are read as the
    // pages are laid out.
    CountLinesBeforeReading(*qDet, QStringLiteral("FDET_C_CLT"), Filled ? IdFact : -1);
    qDet->load();
    m_lineCount = qDet->rowCount();
    const OrderFormFit fit = OrderFormFitFor(m_lineCount);
    m_rowHeight = fit.rowHeight;
    m_ruleHeight = fit.ruleHeight;
    sizeRules(m_ruleHeight);
    m_report.source = qDet.get();
}

// Touches the line rules only; those of the caption row keep their 22. reportStart calls it as
// well as the footer, so a new run does not inherit the 966 of the last one.
void TfrmRptBC_Client::sizeRules(int height) {
    for (const auto& e : DetailBand->elements())
        if (e->name.startsWith(QLatin1String("dRule"))) e->rect.setHeight(height);
}

void TfrmRptBC_Client::titleBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    m_lineCounter = 0;
    for (const char* n : {"lStatut", "lCapital", "lActivite", "lAdresse", "lTel", "lFax", "lMF", "lAI", "lRC", "lRIB"})
        b[QString::fromLatin1(n)].text.clear();
    if (m_customer.found) {
        b[QStringLiteral("lStatut")].text = m_customer.name;
        b[QStringLiteral("lActivite")].text = m_customer.activity;
        b[QStringLiteral("lRC")].text = QStringLiteral("R.C : ") + m_customer.rc;
        b[QStringLiteral("lMF")].text = QStringLiteral("M.F : ") + m_customer.mf;
        b[QStringLiteral("lAI")].text = QStringLiteral("A.I : ") + m_customer.ai;
        b[QStringLiteral("lAdresse")].text = QStringLiteral("Adresse : ") + m_customer.address;
        b[QStringLiteral("lTel")].text = QStringLiteral("Tél. : ") + m_customer.phone;
    }
    // A customer's long name takes the letterhead's smaller sizes, a point at a
    // time down to 12, so that it stands on its one line.
    Element& name = b[QStringLiteral("lStatut")];
    // The element keeps its font between runs, so without this reset a name after a long one would
    // start from the reduced size. At 12 the loop stops even if the name is still too wide.
    name.font.setPointSizeF(18);
    while (name.font.pointSizeF() > 12 && ReportTextWidth(name.font, name.text.trimmed()) > name.rect.width())
        name.font.setPointSizeF(name.font.pointSizeF() - 1);
    Element& img = b[QStringLiteral("imgLogo")];
    img.picture = m_logo;
    img.visible = !m_logo.isNull();
    b[QStringLiteral("vNo")].text.clear();
    b[QStringLiteral("vDate")].text.clear();
    if (Filled && !qEnt->eof()) {
        // The year is cut to two digits and padded: 2007 leaves 7, printed "07", so number 15
        // reads 15/07.
        b[QStringLiteral("vNo")].text = qEnt->str(QStringLiteral("NOFACT")).trimmed() + QLatin1Char('/') +
            QString::number(wc.ExerciseYear % 100).rightJustified(2, QLatin1Char('0'));
        b[QStringLiteral("vDate")].text = FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate());
    }
    b[QStringLiteral("lNomFour")].text = PrintedCompanyName();
    b[QStringLiteral("lAdrFour")].text = wc.CompanyAddress + QStringLiteral(", ") + wc.CompanyCity;
}

void TfrmRptBC_Client::detailBeforePrint(Band& b) {
    FillQuantityLine(b, *qDet, m_rowHeight, m_lineCounter, qDet->str(QStringLiteral("DESIG_ART")).trimmed(), QString());
    // Comes after FillQuantityLine so that, for a line whose CTL is 1, ID_ART has the last word in
    // the code column.
    if (qDet->str(QStringLiteral("CTL")).trimmed() == QLatin1String("1"))
        b[QStringLiteral("dbCode")].text = qDet->str(QStringLiteral("ID_ART"));
}

void TfrmRptBC_Client::summaryBeforePrint(Band& b) {
    ShowNote(b, qEnt->eof() ? QString() : qEnt->str(QStringLiteral("NB")).trimmed());
}

void TfrmRptBC_Client::footerBeforePrint(bool& print) {
    // Page 1 prints no footer, yet this call still matters there: it lengthens the rules for page
    // 2 onwards. The row height stays as reportStart chose it.
    print = m_report.pageNumber() > 1;
    // From here on the rules run down the whole page.
    m_ruleHeight = 966;
    sizeRules(m_ruleHeight);
}

void RegisterOrderFormLayout() {
    RegisterLayout(QStringLiteral("TfrmRptBC_Client"), [] { return std::make_unique<TfrmRptBC_Client>(); });
}
