/*
 * Turns a table view into a printed listing. The constructor lays out the fixed header, summary
 * and footer; the columns are added when the first generation starts, from the grid as it stands
 * then. Each start refreshes the title, the version line and the row source, while the columns are
 * measured, scaled and added once. Grid must therefore be set before the first generation. The
 * value fields read through m_rows at print time, so they go on working when the row source is
 * replaced.
 */
#include "printing/URptDyn_List.h"
#include "core/UDossier.h"
#include <algorithm>
#include <vector>
#include <QHeaderView>
#include "core/WorkingContext.h"
#include "ui/UDBGrid.h"

using namespace report;

namespace {
constexpr double BandWidth = 737; // at 100 %, A4 portrait between the margins
constexpr double StripTop = 78;
constexpr double ColumnsLeft = 12; // where the first column starts
constexpr double ColumnGap = 10; // between two columns
// Applied only when the columns are scaled down; past this point widths go on shrinking but
// letters don't, and values wrap onto more lines.
constexpr double SmallestPoints = 5; // the type never gets smaller than this

// A QFont set in pixels reports a point size of -1, so its pixels are converted at 96 per inch: 16
// px gives 12 pt. If neither size is positive, 8 pt is used.
QFont reportFontOf(const QFont& f) {
    int styles = Regular;
    if (f.bold()) styles |= Bold;
    if (f.italic()) styles |= Italic;
    if (f.underline()) styles |= Underline;
    double pt = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
    return ReportFont(f.family(), pt > 0 ? pt : 8, styles);
}
} // namespace

TfrmRptDyn_List::TfrmRptDyn_List(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("lTitle"), &lTitle);
    bind(QStringLiteral("lPeriode"), &lPeriode);

    // FormCreate
    m_report.page = PageSetup::A4().margins(10, 8, 5, 5);
    pgHeader = m_report.addBand(BandKind::PageHeader, 99, QStringLiteral("pgHeader"));
    pgHeader->addText(QStringLiteral("lStatut"), {4, 5, 500, 18}, QString(),
                      ReportFont(QStringLiteral("Arial"), 10, Bold));
    pgHeader->addText(QStringLiteral("lTitle"), {0, 20, BandWidth, 22}, QString(),
                      ReportFont(QStringLiteral("Arial"), 12, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    pgHeader->addText(QStringLiteral("lPeriode"), {162, 48, 413, 18}, QString(),
                      ReportFont(QStringLiteral("Arial"), 10), Qt::AlignHCenter | Qt::AlignTop);
    Element* strip =
        pgHeader->addRect(QStringLiteral("strip"), {0, StripTop, BandWidth, 19}, 0, QColor(0xE0, 0xE0, 0xE0));
    strip->penWidth = 0;
    // The texts are copied when the band prints, so a title or period set after construction still
    // appears.
    pgHeader->beforePrint = [this](Band& b, bool&) {
        // pgHeaderBeforePrint
        b[QStringLiteral("lStatut")].text = PrintedCompanyName();
        b[QStringLiteral("lTitle")].text = lTitle;
        b[QStringLiteral("lPeriode")].text = lPeriode;
    };
    Detail = m_report.addBand(BandKind::Detail, 18, QStringLiteral("Detail"));
    bdSummary = m_report.addBand(BandKind::Summary, 0, QStringLiteral("bdSummary"));
    // The band is created with height 0 and takes SummaryHeight here, so callers can set it up to
    // the moment of printing; at 0 or less the whole band is skipped.
    bdSummary->beforePrint = [this](Band& b, bool& print) {
        b.height = SummaryHeight;
        print = SummaryHeight > 0;
        b[QStringLiteral("vLastDate")].text = dbLastDate;
        b[QStringLiteral("vOldSld")].text = dbOldSld;
        b[QStringLiteral("vCA")].text = dbCA;
        b[QStringLiteral("vVrs")].text = dbVrs;
        b[QStringLiteral("vNwSld")].text = dbNwSld;
    };
    bdSummary->addLine(QStringLiteral("rule"), {0, 0, BandWidth, 1});
    const char* captions[5] = {"Dernière Livraison", "Ancien solde", "Chiffre d'affaire", "Versements",
                               "Nouveau solde "};
    const char* values[5] = {"vLastDate", "vOldSld", "vCA", "vVrs", "vNwSld"};
    for (int i = 0; i < 5; ++i) {
        // Five cells of 140 units, 145 apart, start at 10 and end at 730, inside the 737 of the
        // portrait band.
        const double x = 10 + i * 145;
        bdSummary->addText(QStringLiteral("cap%1").arg(i), {x, 8, 140, 16}, QString::fromUtf8(captions[i]),
                           ReportFont(QStringLiteral("Arial"), 10, Underline));
        bdSummary->addText(QString::fromLatin1(values[i]), {x, 30, 140, 16}, QString(),
                           ReportFont(QStringLiteral("Arial"), 10, Bold));
    }
    pgFooter = m_report.addBand(BandKind::PageFooter, 33, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("rule"), {0, 0, BandWidth, 2}, 2);
    pgFooter->addText(QStringLiteral("lVersion"), {2, 8, 300, 14}, QString(), ReportFont(QStringLiteral("Arial"), 8));
    pgFooter->addSystem(QStringLiteral("lPage"), {BandWidth / 2 - 40, 8, 80, 16}, SystemData::PageNumber, QString(),
                        ReportFont(QStringLiteral("Arial"), 9), Qt::AlignHCenter | Qt::AlignTop);
    // The columns can't be built in the constructor, because Grid is assigned afterwards.
    m_report.onStart = [this] { RptDyn_ListBeforePrint(); };
}

TfrmRptDyn_List::~TfrmRptDyn_List() = default;

void TfrmRptDyn_List::RptDyn_ListBeforePrint() {
    m_report.title = lTitle;
    (*pgFooter)[QStringLiteral("lVersion")].text = ProgramVersionLine();
    // This assignment destroys the previous row source, so m_report.source has to be pointed at
    // the new one straight away. Without a grid the source is made over a null model.
    m_rows = std::make_unique<ModelRows>(Grid ? Grid->model() : nullptr);
    m_report.source = m_rows.get();
    // A second generation of the same report must not add the columns again: they would be
    // appended to the header and detail bands beside the first ones.
    if (!m_built) BuildColumns();
}

void TfrmRptDyn_List::BuildColumns() {
    // Set before the grid is tested, so a run without a grid counts as built too.
    m_built = true;
    if (!Grid) return;
    std::vector<int> shown;
    // Left inset, widths and gaps are summed unscaled: columns of 200, 300 and 400 need 12 + 200 +
    // 10 + 300 + 10 + 400 = 932, more than 737, so the page turns to landscape.
    double needed = ColumnsLeft;
    for (int col : GridColumnsInDisplayOrder(Grid)) {
        if (Grid->isColumnHidden(col)) continue;
        needed += (shown.empty() ? 0 : ColumnGap) + Grid->columnWidth(col);
        shown.push_back(col);
    }
    // Every column on the page: landscape when the portrait band is too
    // narrow for them, then narrower columns and smaller type in the same
    // proportion when even the landscape band is.
    m_report.page.landscape = needed > BandWidth;
    // Read after the orientation is set, as the printable width depends on it.
    const double band = m_report.page.landscape ? m_report.page.printableWidth() : BandWidth;
    // If 1250 units are needed and the band has 1000, everything is multiplied by 0.8.
    Scale = needed > band ? band / needed : 1.0;
    auto smaller = [this](QFont f) {
        // At a scale of 0.5 an 8 pt font would come to 4 pt and is held at 5.
        if (Scale < 1.0) f.setPointSizeF(std::max(SmallestPoints, f.pointSizeF() * Scale));
        return f;
    };
    // The inset and the gaps shrink with the widths; otherwise the scaled columns would still
    // overrun the band.
    double x = ColumnsLeft * Scale;
    double fontHeight = 0;
    for (int col : shown) {
        const double w = Grid->columnWidth(col) * Scale;
        // Only the grid's horizontal alignment is kept. Values stay at the top, so a row's cells
        // start level when one of them wraps.
        const Qt::Alignment align = (GridColumnAlignment(Grid, col) & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        pgHeader->addText(QStringLiteral("QRLabel%1").arg(col), {x, StripTop + 3, w, 14},
                          GridColumnTitle(Grid, col).trimmed(), smaller(ReportFont(QStringLiteral("Arial"), 8, Bold)),
                          align);
        const QFont font = smaller(reportFontOf(GridColumnFont(Grid, col)));
        // Captures the column number and looks up m_rows on each call, never a particular row
        // source, since that object is replaced at every start.
        Element* val = Detail->addField(
            QStringLiteral("QRDBText%1").arg(col), {x, 2, w, 14},
            [this, col] { return m_rows ? m_rows->fieldAt(col) : QVariant(); }, font, align);
        val->wrap = true;
        val->stretch = true;
        const QColor c = GridColumnColor(Grid, col);
        // A column in the grid's base colour needs no rectangle: the detail band itself is painted
        // in that colour further down.
        if (c.isValid() && c != Grid->palette().color(QPalette::Base)) {
            // the column's own background, behind its value
            Element* bg = Detail->addRect(QStringLiteral("QRDBColor%1").arg(col), {x, 0, w, 0}, 0, c);
            bg->penWidth = 0;
            // Its height is still 0: the row height is known only once the largest font of all
            // columns has been found.
            m_colorCells.push_back(bg);
        }
        val->color = Grid->palette().color(QPalette::Text);
        x += w + ColumnGap * Scale;
        fontHeight = std::max(fontHeight, std::abs(font.pointSizeF() * UnitsPerInch / 72.0));
        ++m_columns;
    }
    // The fixed elements were laid out for the portrait width, so they are widened here, and the
    // page number, 80 units wide, is centred again.
    if (m_report.page.landscape) {
        const double w = m_report.page.printableWidth();
        (*pgHeader)[QStringLiteral("lTitle")].rect.setWidth(w);
        (*pgHeader)[QStringLiteral("strip")].rect.setWidth(w);
        (*pgFooter)[QStringLiteral("rule")].rect.setWidth(w);
        (*pgFooter)[QStringLiteral("lPage")].rect.moveLeft(w / 2 - 40);
        (*bdSummary)[QStringLiteral("rule")].rect.setWidth(w);
    }
    Detail->color = Grid->palette().color(QPalette::Base);
    Detail->height = fontHeight + 10;
    // Gives the backgrounds the final row height, so they fill the row from its top edge to its
    // bottom.
    for (Element* bg : m_colorCells) bg->rect.setHeight(Detail->height);
}

// The report lives on the stack and is destroyed when Preview returns.
void PrintGrid(QTableView* grid, const QString& title, const QString& periode, QWidget* owner) {
    TfrmRptDyn_List frm;
    frm.Grid = grid;
    frm.lTitle = title;
    frm.lPeriode = periode;
    frm.Preview(owner);
}
