/*
 * Prints one shelf board as a single landscape page of small framed tags. The constructor draws
 * every frame with an empty, hidden text in it; ReportStart reads the board's articles into
 * m_cells, and the band's callback then shows, sizes and places the text of the cells that have
 * one. Cell numbers run from 1 in the database, in the element names and in CellFrame alike.
 */
#include "printing/URptSmall_Gondole.h"
#include "core/UDM.h"

using namespace report;

namespace {
const double CellLefts[7] = {8, 156, 305, 454, 602, 751, 900};
const double CellTops[8] = {12, 100, 188, 276, 364, 452, 540, 628};
constexpr double FrameW = 140, FrameH = 77, TextW = 134, TextH = 72;
QFont cellFont(int pt) { return ReportFont(QStringLiteral("Arial"), pt, Bold); }
} // namespace

// Cell 10 has i = 9, so column 9 % 7 = 2 and row 9 / 7 = 1: its frame starts at 305, 100. A number
// outside 1 to 56 would index past the two tables.
QRectF TfrmRptSmall_Gondole::CellFrame(int n) {
    const int i = n - 1;
    return QRectF(CellLefts[i % Columns], CellTops[i / Columns], FrameW, FrameH);
}

TfrmRptSmall_Gondole::TfrmRptSmall_Gondole(QObject* owner) : TRptLabel(owner) {
    bind(QStringLiteral("IdGond"), &IdGond);
    bind(QStringLiteral("Id"), &IdGond);

    m_report.page = PageSetup::A4().margins(10, 10, 10, 10);
    m_report.page.landscape = true;
    QRBand1 = m_report.addBand(BandKind::Detail, 714, QStringLiteral("QRBand1"));
    for (int n = 1; n <= Cells; ++n) {
        const QRectF f = CellFrame(n);
        QRBand1->addRect(QStringLiteral("shpCell%1").arg(n), f, 1, QColor(), 8);
        Element* t = QRBand1->addText(QStringLiteral("lCell%1").arg(n), {f.left() + 3, f.top() + 2, TextW, TextH},
                                      QString(), cellFont(24), Qt::AlignHCenter | Qt::AlignTop);
        t->wrap = true;
        t->visible = false;
    }
    QRBand1->beforePrint = [this](Band& b, bool&) { QRBand1BeforePrint(b); };
    printCopies(QRBand1, [] { return 1; }); // one page
}

bool TfrmRptSmall_Gondole::DocumentExists() {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT 1 FROM T_SMALL_GOND WHERE ID_GOND=:ID_GOND ROWS 1"));
    q.ParamByName(QStringLiteral("ID_GOND")).AsInteger(IdGond);
    q.Open();
    return !q.Eof();
}

void TfrmRptSmall_Gondole::ReportStart() {
    m_cells.clear();
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_GOND, NUM, ID_ART FROM T_SMALL_GOND WHERE ID_GOND=:ID_GOND ORDER BY NUM"));
    q.ParamByName(QStringLiteral("ID_GOND")).AsInteger(IdGond);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int num = int(q.FieldByName(QStringLiteral("NUM")).AsInteger());
        // A NUM outside the page is skipped, as it has no element to go to. When two rows share a
        // NUM the first one read keeps the cell.
        if (num >= 1 && num <= Cells && !m_cells.contains(num))
            m_cells.insert(num, q.FieldByName(QStringLiteral("ID_ART")).AsInteger());
    }
}

void TfrmRptSmall_Gondole::QRBand1BeforePrint(Band& b) {
    TextFitter fit;
    for (int n = 1; n <= Cells; ++n) {
        Element& t = b[QStringLiteral("lCell%1").arg(n)];
        auto it = m_cells.constFind(n);
        t.visible = it != m_cells.constEnd();
        if (!t.visible) continue;
        t.text = DM()->ArticleName(it.value()).trimmed(); // "????" for an article that no longer exists
        // the height of the lines the words really wrap into (a length cut into
        // widths counts too few lines when a word moves down whole)
        int size = 24;
        // Starts at 24 pt for each cell and goes down a point at a time until the wrapped text is
        // no higher than the frame; at 1 pt it stops whatever the height.
        double est = fit.wrappedHeight(cellFont(size), t.text, TextW);
        while (size > 1 && est > FrameH) est = fit.wrappedHeight(cellFont(--size), t.text, TextW);
        t.font = cellFont(size);
        const QRectF f = CellFrame(n);
        // A text 50 high starts floor((77 - 50) / 2) + 2 = 15 below the frame's top.
        t.rect = QRectF(f.left() + 3, f.top() + std::floor((FrameH - est) / 2) + 2, TextW, est);
    }
}
