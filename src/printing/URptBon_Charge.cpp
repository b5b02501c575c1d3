/*
 * Builds three papers for one sales invoice: a loading note grouped by depot on a sheet, the same
 * note as a plain list on a roll, and a delivery list with serial numbers. Each constructor binds
 * the caller's fields by name, lays out bands with blank texts and attaches callbacks; nothing is
 * queried for the rows until reportStart runs through the report's onStart. reportStart completes
 * the fields, settles SQL and page, and resets the line counters. The bands' beforePrint callbacks
 * then fill their texts from the current row, so they depend on reportStart having run first.
 */
#include "printing/URptBon_Charge.h"
#include "core/UDossier.h"
#include <stdexcept>
#include "core/UDM.h"
#include "core/global.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/DocNote.h"
#include "printing/GrowingText.h"
#include "printing/PaperStyle.h"

using namespace report;
using namespace paper;

namespace {


// Shared by the existence checks of the three layouts, so that they agree on FENT as the table
// that decides.
bool invoiceExists(qint64 id) { return DocumentHeaderExists(QStringLiteral("FENT"), id); }
} // namespace

// The leading :: reaches the helper above; without it the name would resolve to this member, which
// takes no argument.
bool LoadingNoteFields::invoiceExists() const { return ::invoiceExists(IdFact); }

void LoadingNoteFields::fillFromInvoice() {
    // Presence is what counts: an optional holding an empty text is a given value and is kept. The
    // query is skipped when all five fields are given.
    if (NoFact && DFact && HFact && IdClient && ClientName) return;
    // The left join keeps the invoice's row even when its customer is absent from FCL, so number,
    // date and time still arrive.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT E.NOFACT, E.NOFACT1, E.DFACT, E.HFACT, E.ID_CLIENT, C.NOM FROM "
                               "FENT E LEFT JOIN FCL C ON C.ID_CLIENT=E.ID_CLIENT WHERE E.ID_FACT=:ID"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(IdFact);
    q.Open();
    // With an unknown id the fields stay unset, and the readers of this struct fall back on their
    // own value_or defaults.
    if (q.Eof()) return;
    auto s = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString().trimmed(); };
    if (!NoFact) NoFact = WC().DocNumberFormat == 1 ? s("NOFACT1") : s("NOFACT");
    if (!DFact) DFact = q.FieldByName(QStringLiteral("DFACT")).AsDate();
    if (!HFact) HFact = q.FieldByName(QStringLiteral("HFACT")).AsTime();
    if (!IdClient) IdClient = q.FieldByName(QStringLiteral("ID_CLIENT")).AsInteger();
    if (!ClientName) ClientName = s("NOM");
}

// ---------------------------------------------------------------- A4 / A5

TfrmRptBon_Charge::TfrmRptBon_Charge(bool a5, QObject* owner) : TRptLayout(owner), m_a5(a5) {
    // The names by which a caller sets the header. They point into Fields, so fillFromInvoice can
    // tell what was given from what it must read.
    bind(QStringLiteral("IdFact"), &Fields.IdFact);
    bind(QStringLiteral("NoFact"), &Fields.NoFact, Text::Trimmed);
    bind(QStringLiteral("DFact"), &Fields.DFact);
    bind(QStringLiteral("HFact"), &Fields.HFact);
    bind(QStringLiteral("IdClient"), &Fields.IdClient);
    bind(QStringLiteral("ClientName"), &Fields.ClientName);

    m_report.title = QStringLiteral("Bon de chargement");
    // The margins go left, top, right, bottom. W and the column positions are worked out from this
    // page, here and once; for the sheet layout reportStart may change the paper later, but it
    // keeps these margins.
    m_report.page = a5 ? PageSetup::A5().margins(10, 10, 5, 10) : PageSetup::A4().margins(10, 10, 10, 10);
    const double W = m_report.page.printableWidth();
    fb::Connection& conn = DM()->NARDEX;
    // The row sources must exist before the bands, because the detail band takes a raw pointer to
    // qDet below. They stay owned by the layout and receive their SQL in reportStart.
    qDepot = std::make_unique<QueryRows>(conn);
    qDet = std::make_unique<QueryRows>(conn);

    bdTitle = m_report.addBand(BandKind::Title, 95, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    t.addText(QStringLiteral("lStatut"), {0, 0, W, 16}, QString(), verdana(10, Bold | Underline));
    t.addText(QStringLiteral("lTitre"), {0, 22, W, 24}, QStringLiteral("BON DE CHARGEMENT"),
              arial(14, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lNo"), {0, 52, 40, 16}, QStringLiteral("N° : "), arial(10, Bold));
    t.addText(QStringLiteral("vNo"), {40, 52, 150, 16}, QString(), arial(10, Bold));
    t.addText(QStringLiteral("lDate"), {0, 70, 50, 16}, QStringLiteral("Date : "), arial(10));
    t.addText(QStringLiteral("vDate"), {50, 70, 200, 16}, QString(), arial(10));
    Element* cl = t.addText(QStringLiteral("lClient"), {W / 2, 52, W / 2, 40}, QString(), arial(12, Bold | Underline),
                            Qt::AlignHCenter | Qt::AlignTop);
    cl->wrap = true;
    // Runs after reportStart has completed Fields; the value_or defaults cover an invoice that was
    // not found.
    t.beforePrint = [this](Band& b, bool&) {
        const QString no = Fields.NoFact.value_or(QString());
        const QDate d = Fields.DFact.value_or(QDate());
        // The year of the invoice follows its number: number 125 dated in 2024 prints as 125/2024.
        b[QStringLiteral("vNo")].text = no + QLatin1Char('/') + QString::number(d.year());
        b[QStringLiteral("vDate")].text =
            FormatDate(d) + QStringLiteral(" à ") + Fields.HFact.value_or(QTime()).toString(QStringLiteral("hh:mm:ss"));
        b[QStringLiteral("lClient")].text = QString::number(Fields.IdClient.value_or(0)) + QStringLiteral(" : ") +
            Fields.ClientName.value_or(QString());
        // a name longer than its two lines takes a third, the band growing with it
        b.height = 95 + GrowToText(b[QStringLiteral("lClient")], 40, true);
    };

    // columns: caption, left, width (A4 / A5)
    struct LoadCol {
        // The name is a stem: "Qte" gives the heading cQte and the row cell dbQte. A renamed stem
        // must be followed in the row's beforePrint, which looks the cells up by their full names.
        const char *name, *caption;
        // Heading and row cell share this position and width, which keeps them in line with each
        // other.
        double x, w;
        Qt::Alignment a;
    };
    // The A5 set has no Stock entry, so no dbStock cell is created there; the row callback and the
    // SQL in reportStart both take account of that.
    std::vector<LoadCol> cols = a5 ? std::vector<LoadCol>{{"No", "No", 4, 25, Qt::AlignHCenter},
                                                          {"Colis", "Colis", 71, 85, Qt::AlignLeft},
                                                          {"Desig", "Désignation", 165, 253, Qt::AlignLeft},
                                                          {"Qte", "Qté ", 425, 69, Qt::AlignRight}}
                                   : std::vector<LoadCol>{{"No", "No", 4, 23, Qt::AlignHCenter},
                                                          {"Colis", "Colis", 69, 95, Qt::AlignLeft},
                                                          {"Desig", "Désignation", 175, 355, Qt::AlignLeft},
                                                          {"Qte", "Qté à livrer ", 536, 73, Qt::AlignRight},
                                                          {"Stock", "Qté en stock", 636, 73, Qt::AlignRight}};
    const double rowW = a5 ? 498 : 712;
    // The rules stand in the gaps between columns. On A5 the designation ends at 165 + 253 = 418
    // and the quantity starts at 425, with a rule at 421. The last rule is one unit wide and ends
    // on the row's edge: 497 + 1 = 498, or 711 + 1 = 712.
    std::vector<double> rules =
        a5 ? std::vector<double>{0, 32, 67, 160, 421, 497} : std::vector<double>{0, 30, 65, 170, 532, 632, 711};

    // The report's own source is the list of depots, so this band prints once for each depot and
    // repeats the column headings above its lines.
    bdGroup = m_report.addBand(BandKind::Detail, 66, QStringLiteral("bdGroup"));
    bdGroup->addText(QStringLiteral("lDepot"), {4, 12, 80, 18}, QStringLiteral("DEPOT : "), arial(11, Bold));
    bdGroup->addText(QStringLiteral("vDepot"), {84, 12, 400, 18}, QString(), arial(11, Bold));
    bdGroup->addRect(QStringLiteral("shpColumns"), {0, 40, rowW, 26}, 1, Shade);
    for (const LoadCol& c : cols)
        bdGroup->addText(QStringLiteral("c") + QLatin1String(c.name), {c.x, 45, c.w, 15}, QString::fromUtf8(c.caption),
                         arial(9, Bold), c.a | Qt::AlignTop);
    bdGroup->beforePrint = [this](Band& b, bool&) {
        b[QStringLiteral("vDepot")].text = qDepot->str(QStringLiteral("ID_DEPOT")).trimmed() + QStringLiteral(" - ") +
            qDepot->str(QStringLiteral("LIBELLE")).trimmed();
    };

    // The row callback works this height out again from m_a5, since it runs long after this local
    // is gone; change both together.
    const double rowH = a5 ? 25 : 26;
    QRSubDetail1 = m_report.addBand(BandKind::SubDetail, rowH, QStringLiteral("QRSubDetail1"));
    Band& r = *QRSubDetail1;
    for (const LoadCol& c : cols) {
        // The row number is in regular type to set it apart from the bold data.
        Element* e =
            r.addText(QStringLiteral("db") + QLatin1String(c.name), {c.x, 5, c.w, 16}, QString(),
                      arial(10, QLatin1String(c.name) == QLatin1String("No") ? Regular : Bold), c.a | Qt::AlignTop);
        // The designation is the one cell allowed to wrap, which is why the row's height is
        // derived from it alone.
        e->wrap = QLatin1String(c.name) == QLatin1String("Desig");
    }
    // The box to tick by hand sits between the second and third rules: 36 to 63 within 32 to 67 on
    // A5, 34 to 61 within 30 to 65 on A4.
    r.addRect(QStringLiteral("shpTick"), {a5 ? 36.0 : 34.0, 2, 27, 21}, 2);
    // The position makes each name unique (dRule0, dRule32), and the dRule prefix is how the row
    // callback finds the uprights to lengthen.
    for (double x : rules) r.addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, rowH});
    Element* bottom = r.addLine(QStringLiteral("dRuleBottom"), {0, rowH - 1, rowW, 1});
    bottom->penColor = Qt::lightGray;
    r.source = qDet.get();
    // Ties the lines to the depot being printed. ID_FACT and CTL are bound once in reportStart and
    // stay the same from depot to depot.
    r.openForMaster = [this] {
        qDet->query().ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(qDepot->integer(QStringLiteral("ID_DEPOT")));
    };
    r.beforePrint = [this](Band& b, bool&) {
        // The counter is not reset at a new depot, so the numbering runs through the whole note:
        // after three lines for the first depot, the second starts at 4.
        ++m_lineCounter;
        const Money q = qDet->money(QStringLiteral("QTE"));
        b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
        b[QStringLiteral("dbDesig")].text = qDet->str(QStringLiteral("DESIG")).trimmed();
        b[QStringLiteral("dbColis")].text = PackText(q, qDet->str(QStringLiteral("COND")));
        b[QStringLiteral("dbQte")].text = QuantityText(q);
        // find gives null on the A5 layout, which has no such cell; the cells fetched with b[...]
        // exist in both layouts.
        if (Element* st = b.find(QStringLiteral("dbStock")))
            st->text = QuantityText(qDet->money(QStringLiteral("QT_ST")));
        // a designation wider than its column takes more lines: the row grows,
        // its rules with it
        const double rowH = m_a5 ? 25 : 26;
        // The same band object serves row after row, so its height is rebuilt from the base height
        // each time. Adding to the current height would leave later rows as tall as an earlier
        // long one.
        const double grow = GrowToText(b[QStringLiteral("dbDesig")], 16, true);
        b.height = rowH + grow;
        // With a growth of 16 on A4 the row is 26 + 16 = 42 high, the bottom rule moves to 41 and
        // the uprights become 42 long. dRuleBottom also starts with dRule, so it has to be tested
        // first or it would be stretched like an upright.
        for (const auto& e : b.elements()) {
            if (e->name == QLatin1String("dRuleBottom"))
                e->rect.moveTop(b.height - 1);
            else if (e->name.startsWith(QLatin1String("dRule")))
                e->rect.setHeight(b.height);
        }
    };

    pgFooter = m_report.addBand(BandKind::PageFooter, 29, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, rowW, 2}, 2);
    pgFooter->addText(QStringLiteral("lVersion"), {2, 8, 250, 12}, QString(), verdana(7, Italic));
    pgFooter->addSystem(QStringLiteral("lPage"), {rowW / 2 - 40, 8, 80, 14}, SystemData::PageNumber,
                        QStringLiteral("Page : "), arial(8), Qt::AlignHCenter | Qt::AlignTop);

    // Fields and settings can change between construction and printing, so what depends on them
    // waits for the start of the run.
    m_report.onStart = [this] { reportStart(); };
}

TfrmRptBon_Charge::~TfrmRptBon_Charge() = default;

// Setting 1 gives the A5 layout; any other value gives the sheet layout, whose reportStart then
// takes A4 for 0 and Letter for the rest. The caller owns the result.
std::unique_ptr<TfrmRptBon_Charge> LoadingNoteForPaper() {
    if (WC().LoadingNotePaper == 1) return std::make_unique<TfrmRptBon_Charge_A5>();
    return std::make_unique<TfrmRptBon_Charge>();
}

void TfrmRptBon_Charge::reportStart() {
    const WorkingContext& wc = WC();
    // Comes before the bands print, because the title reads its number, date and customer from
    // Fields.
    Fields.fillFromInvoice();
    (*bdTitle)[QStringLiteral("lStatut")].text = PrintedCompanyName();
    (*pgFooter)[QStringLiteral("lVersion")].text = ProgramVersionLine();
    if (!m_a5) {
        // The new page setup would bring its own margins, so those set in the constructor are
        // carried over; the element positions were computed with them.
        const auto margins = m_report.page.marginsMm;
        m_report.page = wc.LoadingNotePaper == 0 ? PageSetup::A4() : PageSetup::Letter();
        m_report.page.marginsMm = margins;
    }
    // Lets the same object print again with its numbering back at 1.
    m_lineCounter = 0;
    // QT_ST is selected for the sheet layout alone, as the A5 one has no stock cell to fill. The
    // parameter ID_DEPOT is left open here and is given by openForMaster.
    qDet->query().SetSQL(m_a5 ? QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, QTE, B.COND, B.DESIG FROM FDET A LEFT "
                                               "JOIN FART B ON A.ID_ART=B.ID_ART WHERE (ID_FACT=:ID_FACT) AND "
                                               "(ID_DEPOT=:ID_DEPOT) AND (CTL=:CTL) ORDER BY ID_DEPOT, B.DESIG")
                              : QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, QTE, B.COND, B.DESIG, QT_ST FROM FDET "
                                               "A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE (ID_FACT=:ID_FACT) AND "
                                               "(ID_DEPOT=:ID_DEPOT) AND (CTL=:CTL) ORDER BY ID_DEPOT, B.DESIG"));
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(Fields.IdFact);
    qDet->query().ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
    // the depots of the article lines only: title, text, sub-total and blank
    // lines (imported ones keep any depot) load nothing
    qDepot->query().SetSQL(
        QStringLiteral("SELECT DISTINCT A.ID_DEPOT, LIBELLE FROM FDET A LEFT JOIN FDEPOT B ON "
                       "A.ID_DEPOT=B.ID_DEPOT WHERE (ID_FACT=:ID_FACT) AND (CTL=:CTL) ORDER BY LIBELLE"));
    // Keep this condition in step with the one on the lines: a wider one here would print depot
    // headings with nothing beneath them.
    qDepot->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(Fields.IdFact);
    qDepot->query().ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
    // Depots drive the report; the lines hang below them through the sub-detail band's own source.
    m_report.source = qDepot.get();
}

// ---------------------------------------------------------------- 80 mm roll

QString TicketQuantity(const QString& qte) {
    QString t = qte.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    // A text without a point, the empty one included, comes back trimmed and otherwise as it was.
    // A decimal comma is not looked for.
    if (dot < 0) return t;
    // Works on the characters, so nothing is rounded. For "12." the decimals are empty, the loop
    // finds nothing to object to and the result is "12".
    const QString decimals = t.mid(dot + 1);
    for (QChar c : decimals)
        if (c != QLatin1Char('0')) return t;
    return t.left(dot);
}

namespace {
// These heights serve twice, for the bands and for the page length summed in reportStart, so both
// have to use the same constants.
constexpr double TktTitle = 159, TktRow = 24, TktSummary = 51;
// Used for the page margins and again in the computation of the roll's length.
constexpr double TktTopMm = 5, TktBottomMm = 10;
} // namespace

// Lays out the roll with a provisional length, since the rows are not known yet; reportStart
// replaces the page once it can measure them. The report takes its rows from m_rows through
// moreData and not from a query source.
TfrmRptBon_Chrg_Tkt::TfrmRptBon_Chrg_Tkt(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("IdFact"), &IdFact);
    bind(QStringLiteral("NoFact"), &NoFact, Text::Trimmed);
    // Date and time arrive as ready text and are printed as given; reportStart formats the
    // invoice's own values when they are missing.
    bind(QStringLiteral("DateText"), &DateText, Text::Trimmed);
    bind(QStringLiteral("TimeText"), &TimeText, Text::Trimmed);
    bind(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("ClientName"), &ClientName);

    m_report.title = QStringLiteral("Bon de chargement"); // a loading note, not a till ticket
    m_report.page = PageSetup::Roll80(100).margins(0, TktTopMm, 0, TktBottomMm);
    const double W = m_report.page.printableWidth();
    bdTitle = m_report.addBand(BandKind::Title, TktTitle, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    t.addText(QStringLiteral("lStatut"), {4, 2, W - 8, 18}, QString(), arial(10, Bold),
              Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lTitre"), {4, 24, W - 8, 18}, QStringLiteral("BON DE CHARGEMENT"),
              arial(10, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lNo"), {4, 48, 70, 15}, QStringLiteral("N° Bon : "), arial(9));
    t.addText(QStringLiteral("vNo"), {74, 48, W - 80, 15}, QString(), arial(9, Bold));
    t.addText(QStringLiteral("lDate"), {4, 64, 70, 15}, QStringLiteral("Date : "), arial(9));
    t.addText(QStringLiteral("vDate"), {74, 64, W - 80, 15}, QString(), arial(9));
    t.addText(QStringLiteral("lClient"), {4, 80, 70, 15}, QStringLiteral("Client : "), arial(9));
    Element* cl = t.addText(QStringLiteral("vClient"), {74, 80, W - 80, 34}, QString(), arial(10, Bold));
    cl->wrap = true;
    t.addRect(QStringLiteral("shpColumns"), {2, 134, W - 4, 22}, 1);
    t.addText(QStringLiteral("cNo"), {4, 138, 24, 14}, QStringLiteral("No"), arial(8, Bold));
    t.addText(QStringLiteral("cDesig"), {48, 138, 170, 14}, QStringLiteral("Désignation"), arial(8, Bold));
    t.addText(QStringLiteral("cQte"), {W - 70, 138, 64, 14}, QStringLiteral("Qté "), arial(8, Bold),
              Qt::AlignRight | Qt::AlignTop);
    // a long company name takes a second line, a long customer's name a third
    // (into the room above the columns' heads first), what follows moving down
    for (const auto& e : t.elements()) {
        // This loop must stay after the last title element, or a later one would not be moved down
        // with the rest. The customer's box ends at 80 + 34 = 114 and the headings' frame starts
        // at 134, hence the 20 units it may use before pushing anything.
        const bool client = e->name == QLatin1String("vClient");
        m_titleColumn.add(e.get(), client || e->name == QLatin1String("lStatut"), client ? 20 : 0);
    }
    // Also called by hand from reportStart to measure the title, so it runs more than once in a
    // print. It has to give the same result each time: the height is set from the constant, not
    // added to.
    t.beforePrint = [this](Band& b, bool&) {
        b[QStringLiteral("lStatut")].text = PrintedCompanyName();
        b[QStringLiteral("vNo")].text = NoFact.value_or(QString());
        b[QStringLiteral("vDate")].text =
            DateText.value_or(QString()) + QStringLiteral(" - ") + TimeText.value_or(QString());
        b[QStringLiteral("vClient")].text = ClientName.value_or(QString());
        b.height = TktTitle + m_titleColumn.place();
    };

    bdDetail = m_report.addBand(BandKind::Detail, TktRow, QStringLiteral("bdDetail"));
    bdDetail->addText(QStringLiteral("dbNo"), {4, 4, 24, 14}, QString(), arial(8), Qt::AlignHCenter | Qt::AlignTop);
    bdDetail->addRect(QStringLiteral("shpTick"), {30, 3, 15, 16}, 2);
    bdDetail->addText(QStringLiteral("dbDesig"), {48, 4, W - 122, 14}, QString(), arial(8));
    // a designation wider than its column takes more lines, the row with it
    bdDetail->addText(QStringLiteral("dbQte"), {W - 70, 4, 64, 14}, QString(), arial(9, Bold),
                      Qt::AlignRight | Qt::AlignTop);
    // Stops on the next article line without consuming it, so asking twice changes nothing. The
    // index advances past that line in the band's beforePrint.
    m_report.moreData = [this] {
        // only article lines print; the others are passed over and not counted
        while (m_index < m_rows.size() && m_rows[m_index].ctl.trimmed() != QLatin1String("1")) ++m_index;
        return m_index < m_rows.size();
    };
    bdDetail->beforePrint = [this](Band& b, bool&) {
        // Relies on moreData having just returned true: m_index is then within m_rows and on an
        // article line.
        const Row& r = m_rows[m_index++];
        b[QStringLiteral("dbNo")].text = QString::number(++m_lineNo);
        b[QStringLiteral("dbDesig")].text = DM()->ArticleName(r.idArt);
        b[QStringLiteral("dbQte")].text = TicketQuantity(r.qte);
        // The same sum is made for each line in reportStart; if the two differ, the page no longer
        // matches its content.
        b.height = TktRow + GrowToText(b[QStringLiteral("dbDesig")], 14);
        ++m_printed;
    };

    bdSummary = m_report.addBand(BandKind::Summary, TktSummary, QStringLiteral("bdSummary"));
    bdSummary->addLine(QStringLiteral("ruleTop"), {2, 2, W - 4, 2}, 2);
    bdSummary->addText(QStringLiteral("lCount"), {4, 12, W - 8, 16}, QString(), arial(10, Bold));
    // Printed after the lines, when m_printed has reached its final count.
    bdSummary->beforePrint = [this](Band& b, bool&) {
        b[QStringLiteral("lCount")].text = QString::number(m_printed) + QStringLiteral(" Lignes");
    };
    m_report.onStart = [this] { reportStart(); };
}

TfrmRptBon_Chrg_Tkt::~TfrmRptBon_Chrg_Tkt() = default;

// Rows handed over count as a document without asking the database, even when the list is empty.
bool TfrmRptBon_Chrg_Tkt::DocumentExists() { return Rows.has_value() || invoiceExists(IdFact); }

// Prepares a run in a fixed order: rows, then header fields, then counters, then the page length,
// which needs both the rows and the completed title.
void TfrmRptBon_Chrg_Tkt::reportStart() {
    // An empty list that was handed over prints no lines; it does not fall back on the stored
    // invoice.
    if (Rows) {
        // A copy, so Rows stays as the caller gave it and is there for another run.
        m_rows = *Rows;
    } else {
        m_rows.clear();
        // Reads all kinds of line, as the editor's list may hold them too; moreData and the
        // measuring loop below apply one filter to both origins. A null quantity becomes an empty
        // text.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT CTL, ID_ART, QTE FROM FDET WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.Open();
        for (; !q.Eof(); q.Next())
            m_rows.push_back({q.FieldByName(QStringLiteral("CTL")).AsString(),
                              q.FieldByName(QStringLiteral("ID_ART")).AsInteger(),
                              q.FieldByName(QStringLiteral("QTE")).IsNull()
                                  ? QString()
                                  : q.FieldByName(QStringLiteral("QTE")).AsDecimal().toString()});
    }
    // Without a positive id there is no invoice to read. IdClient is not part of the test because
    // the roll prints the customer's name and not the number.
    if (!(NoFact && DateText && TimeText && ClientName) && IdFact > 0) {
        LoadingNoteFields f;
        f.IdFact = IdFact;
        f.fillFromInvoice();
        // The values are stored in the layout's own fields, empty ones included, so a later run of
        // the same object takes them as given.
        if (!NoFact) NoFact = f.NoFact.value_or(QString());
        if (!DateText) DateText = FormatDate(f.DFact.value_or(QDate()));
        if (!TimeText) TimeText = f.HFact.value_or(QTime()).toString(QStringLiteral("hh:mm:ss"));
        if (!ClientName) ClientName = f.ClientName.value_or(QString());
        if (!IdClient) IdClient = f.IdClient;
    }
    m_index = 0;
    m_lineNo = 0;
    m_printed = 0;
    // the page is as long as the lines that print, not as the rows handed over
    bool print = true;
    // Fills the title and works out its grown height ahead of printing. The header fields must be
    // complete by now, since long names decide that height.
    bdTitle->beforePrint(*bdTitle, print);
    // With a title that did not grow this is 159 + 51 + 30 = 240; three one-line rows then add 3 x
    // 24 and bring it to 312.
    double content = bdTitle->height + TktSummary + 30;
    // A copy of the cell, with its font and width, so that measuring leaves the band's own cell
    // alone.
    Element desig = (*bdDetail)[QStringLiteral("dbDesig")];
    for (const Row& r : m_rows)
        if (r.ctl.trimmed() == QLatin1String("1")) {
            desig.text = DM()->ArticleName(r.idArt);
            content += TktRow + GrowToText(desig, 14);
        }
    // The page is replaced to get its final length; the margins are carried over, being the ones
    // the length was computed with.
    const auto margins = m_report.page.marginsMm;
    m_report.page = PageSetup::Roll80(RollLengthMm(content, TktTopMm, TktBottomMm));
    m_report.page.marginsMm = margins;
}

// ---------------------------------------------------------------- serial numbers

TfrmRptList_Serie::TfrmRptList_Serie(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("IdFact"), &IdFact);
    // Put in upper case because reportStart compares the names exactly with FENT and FDET.
    bind(QStringLiteral("HeaderTable"), &HeaderTable, Text::Upper);
    bind(QStringLiteral("DetailTable"), &DetailTable, Text::Upper);

    m_report.title = QStringLiteral("Bon de Livraison");
    m_report.page = PageSetup::A4().margins(13, 10, 10, 5);
    const double W = m_report.page.printableWidth();
    fb::Connection& conn = DM()->NARDEX;
    // qEnt holds the invoice header for the title; qDet holds its lines and drives the detail
    // band.
    qEnt = std::make_unique<QueryRows>(conn);
    qDet = std::make_unique<QueryRows>(conn);

    bdTitle = m_report.addBand(BandKind::Title, 195, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    t.addPicture(QStringLiteral("imgLogo"), {0, 1, 92, 80}, QImage());
    t.addText(QStringLiteral("lStatut"), {4, 3, W - 8, 28}, QString(),
              ReportFont(QStringLiteral("Times New Roman"), 18, Bold), Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lCapital"), {4, 32, W - 8, 16}, QString(), arial(10), Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lActivite"), {4, 48, W - 8, 26}, QString(),
              ReportFont(QStringLiteral("Comic Sans MS"), 14, Bold), Qt::AlignHCenter | Qt::AlignTop);
    t.addLine(QStringLiteral("rule1"), {0, 81, W, 3}, 1);
    t.addLine(QStringLiteral("rule2"), {0, 85, W, 5}, 4);
    t.addText(QStringLiteral("lTitre"), {12, 96, 300, 26}, QStringLiteral("BON  DE  LIVRAISON"), arial(16, Bold));
    t.addRect(QStringLiteral("shpH0"), {12, 124, 108, 22}, 1, Shade);
    t.addText(QStringLiteral("lNo"), {12, 127, 108, 16}, QStringLiteral("N°"), arial(10, Bold),
              Qt::AlignHCenter | Qt::AlignTop);
    t.addRect(QStringLiteral("shpH1"), {120, 124, 101, 22}, 1, Shade);
    t.addText(QStringLiteral("lDate"), {120, 127, 101, 16}, QStringLiteral("Date"), arial(10, Bold),
              Qt::AlignHCenter | Qt::AlignTop);
    t.addRect(QStringLiteral("shpV0"), {12, 146, 108, 24}, 1);
    t.addText(QStringLiteral("vNo"), {12, 150, 108, 18}, QString(), arial(12, Bold), Qt::AlignHCenter | Qt::AlignTop);
    t.addRect(QStringLiteral("shpV1"), {120, 146, 101, 24}, 1);
    t.addText(QStringLiteral("vDate"), {120, 150, 101, 18}, QString(), arial(11, Bold),
              Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lClient"), {340, 100, 60, 16}, QStringLiteral("Client : "), arial(10, Bold));
    // The shadow: a black box of the same size, three units right of and below the white one. It
    // comes first so that the white box covers it except along the right and bottom edges.
    t.addRect(QStringLiteral("shpClientShadow"), {343, 123, 340, 44}, 0, Qt::black);
    t.addRect(QStringLiteral("shpClient"), {340, 120, 340, 44}, 1, Qt::white);
    Element* nom = t.addText(QStringLiteral("vClient"), {344, 124, 332, 38}, QString(), arial(10, Bold),
                             Qt::AlignHCenter | Qt::AlignTop);
    nom->wrap = true;
    t.addRect(QStringLiteral("shpColumns"), {0, 175, W, 20}, 1, Shade);
    t.addText(QStringLiteral("cNo"), {4, 178, 30, 14}, QStringLiteral("No"), arial(9, Bold));
    t.addText(QStringLiteral("cDesig"), {41, 178, 300, 14}, QStringLiteral("Désignation"), arial(9, Bold));
    t.addText(QStringLiteral("cQte"), {480, 178, 100, 14}, QStringLiteral("Quantité"), arial(9, Bold),
              Qt::AlignHCenter | Qt::AlignTop);
    t.beforePrint = [this](Band& b, bool&) {
        const WorkingContext& wc = WC();
        m_lineCounter = 0;
        b[QStringLiteral("lStatut")].text = PrintedCompanyName();
        b[QStringLiteral("lCapital")].text = wc.CompanyCapital;
        b[QStringLiteral("lActivite")].text = wc.CompanyActivity;
        Element& img = b[QStringLiteral("imgLogo")];
        img.picture = m_logo;
        // Without a logo the picture is hidden and the texts below take its room.
        img.visible = !m_logo.isNull();
        for (const char* n : {"lStatut", "lActivite"}) {
            Element& e = b[QString::fromLatin1(n)];
            // The right edge stays at 703 either way: 4 + 699 or 92 + 611. The width is set after
            // the left edge, since moving the left edge of a rectangle changes its width.
            e.rect.setLeft(m_logo.isNull() ? 4 : 92);
            e.rect.setWidth(m_logo.isNull() ? 699 : 611);
        }
        b[QStringLiteral("vNo")].text = NumberOnPaper(qEnt->str(QStringLiteral("NOFACT")));
        b[QStringLiteral("vDate")].text = FormatDate(qEnt->field(QStringLiteral("DFACT")).toDate());
        b[QStringLiteral("vClient")].text = m_clientName;
    };

    DetailBand = m_report.addBand(BandKind::Detail, 21, QStringLiteral("DetailBand"));
    DetailBand->addText(QStringLiteral("dbNo"), {4, 3, 30, 15}, QString(), arial(10, Bold),
                        Qt::AlignHCenter | Qt::AlignTop);
    Element* d = DetailBand->addText(QStringLiteral("dbDesig"), {41, 3, 432, 15}, QString(), arial(10, Bold));
    d->wrap = d->stretch = true;
    DetailBand->addText(QStringLiteral("dbQte"), {480, 3, 100, 15}, QString(), arial(10, Bold),
                        Qt::AlignHCenter | Qt::AlignTop);
    DetailBand->beforePrint = [this](Band& b, bool&) {
        ++m_lineCounter;
        b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
        // The wording stored on the invoice line comes first; the article's own is used when that
        // is blank.
        QString desig = qDet->str(QStringLiteral("DESIG_DET")).trimmed();
        if (desig.isEmpty()) desig = qDet->str(QStringLiteral("DESIG_ART")).trimmed();
        b[QStringLiteral("dbDesig")].text = desig;
        const Money q = qDet->money(QStringLiteral("QTE"));
        b[QStringLiteral("dbQte")].text = QuantityText(q);
    };

    bdNoSerie = m_report.addBand(BandKind::Child, 19, QStringLiteral("bdNoSerie"));
    Element* s = bdNoSerie->addText(QStringLiteral("lNoSerie"), {40, 2, 661, 14}, QString(), arial(8));
    s->wrap = s->stretch = true;
    bdNoSerie->beforePrint = [this](Band& b, bool&) {
        // the band holds the line's serial numbers; without any it takes no room
        QString text;
        if (HeaderTable == QLatin1String("FENT")) {
            // Run for each printed line, with the article of qDet's current row. The key is
            // invoice and article, not the line, so two lines of one article show the same
            // numbers.
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("SELECT NO_SERIE FROM T_NO_SERIE WHERE (ID_FACT=:ID_FACT) AND "
                                       "(ID_ART=:ID_ART) AND (TYPE_ID=:TYPE_ID)"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(qDet->integer(QStringLiteral("ID_ART")));
            q.ParamByName(QStringLiteral("TYPE_ID")).AsInteger(1);
            q.Open();
            // A separator follows each number, so the text is empty just when no row was found;
            // visibility and height below rest on that.
            for (; !q.Eof(); q.Next()) text += q.FieldByIndex(0).AsString().trimmed() + QStringLiteral(" - ");
        }
        Element& e = b[QStringLiteral("lNoSerie")];
        e.text = text;
        e.visible = !text.isEmpty();
        // Set in both cases because the band is reused: after a line without serial numbers the
        // height would otherwise stay 0.
        b.height = text.isEmpty() ? 0 : 19;
    };
    // The chain makes the serial numbers follow their line, and the separator, attached below,
    // close the group.
    DetailBand->child = bdNoSerie;
    bdSeparator = m_report.addBand(BandKind::Child, 20, QStringLiteral("bdSeparator"));
    bdSeparator->addLine(QStringLiteral("ruleSeparator"), {0, 0, W, 2}, 2);
    bdNoSerie->child = bdSeparator;

    pgFooter = m_report.addBand(BandKind::PageFooter, 29, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, W, 1});
    pgFooter->addText(QStringLiteral("lVersion"), {2, 8, 250, 12}, QString(), verdana(7, Italic));
    pgFooter->addSystem(QStringLiteral("lPage"), {W / 2 - 26, 8, 51, 14}, SystemData::PageNumber, QString(), arial(9),
                        Qt::AlignHCenter | Qt::AlignTop);
    m_report.onStart = [this] { reportStart(); };
}

TfrmRptList_Serie::~TfrmRptList_Serie() = default;

// Looks in FENT whatever HeaderTable says; other table names are refused by reportStart.
bool TfrmRptList_Serie::DocumentExists() { return invoiceExists(IdFact); }

void TfrmRptList_Serie::reportStart() {
    // The table names are written into the queries below, so other ones could not be honoured.
    // Throwing here stops the run before anything is read.
    if (HeaderTable != QLatin1String("FENT") || DetailTable != QLatin1String("FDET"))
        throw std::invalid_argument(
            QStringLiteral("Tables de document inconnues : %1 / %2").arg(HeaderTable, DetailTable).toStdString());
    (*pgFooter)[QStringLiteral("lVersion")].text = QStringLiteral("Nardex ") + WC().AppVersion;
    m_logo = LoadLogo();
    m_lineCounter = 0;
    qEnt->query().SetSQL(
        QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, ID_CHAUF, MTHT, MTTVA, "
                       "MT_TH, NB FROM FENT WHERE ID_FACT=:ID_FACT"));
    qEnt->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    // No band has qEnt as its source, so its row is fetched by hand, before ID_CLIENT is needed
    // here and the number and date in the title.
    qEnt->first();
    // Stays on the paper when the customer is not found.
    m_clientName = QStringLiteral("???");
    fb::Query qc(DM()->NARDEX, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
    qc.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(qEnt->integer(QStringLiteral("ID_CLIENT")));
    qc.Open();
    if (!qc.Eof()) m_clientName = qc.FieldByIndex(0).AsString().trimmed();
    // Both tables have a DESIG column, so each gets an alias for the detail band to choose from.
    // The left join keeps lines whose article is absent from FART.
    qDet->query().SetSQL(
        QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, A.DESIG AS DESIG_DET, QTE, P_UNIT, A.TVA, "
                       "CTL, B.DESIG AS DESIG_ART, UM FROM FDET A LEFT JOIN FART B ON "
                       "A.ID_ART=B.ID_ART WHERE (CTL=:CTL) AND (ID_FACT=:ID_FACT) ORDER BY NUM, ID_ART"));
    qDet->query().ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    m_report.source = qDet.get();
}
