/*
 * Lays out the list of article keys, with a database query feeding a two-column detail band. The
 * constructor does all the wiring, and the cell callbacks read whichever row the report stands on,
 * so m_rows must live as long as the report uses them. The row counter restarts with each
 * generation, which keeps the shading the same from one run to the next.
 */
#include "printing/URptListRacc.h"
#include "core/UDossier.h"

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "printing/QueryRows.h"

using namespace report;

// Letters count from 0: 2 gives 65 + 2 = 67, "C", and 25 gives "Z". A number outside 0 to 25
// leaves the prefix alone.
QString TfrmRptListRacc::Combination(qint64 ctrl, qint64 letter) {
    const QString letterText = letter >= 0 && letter < 26 ? QString(QChar(char16_t(65 + letter))) : QString();
    return (ctrl != 0 ? QStringLiteral("SHIFT - ") : QStringLiteral("CTRL - ")) + letterText;
}

TfrmRptListRacc::TfrmRptListRacc(QObject* owner) : TRptLayout(owner) {
    m_report.title = QStringLiteral("RACCOURCIS");
    m_report.page = PageSetup::A4().margins(10, 10, 10, 10);
    m_report.columns = 2;
    m_report.columnSpacing = 20;
    m_report.columnsAcross = false;
    // The left join keeps a key whose article is gone, and ID_RACC settles the order of equal
    // designations.
    m_rows = std::make_unique<QueryRows>(
        DM()->NARDEX,
        QStringLiteral("SELECT DESIG, T_CTRL, T_LETTER FROM T_RACCOURCIS A LEFT JOIN FART B ON "
                       "A.ID_ART=B.ID_ART ORDER BY DESIG, ID_RACC"));
    m_report.source = m_rows.get();
    m_report.onStart = [this] { m_row = 0; };

    const double full = 710;
    PageHeader = m_report.addBand(BandKind::PageHeader, 40, QStringLiteral("PageHeader"));
    // a long company name takes a second line, left of the centred title
    PageHeader
        ->addText(QStringLiteral("lStatut"), {0, 4, 300, 34}, PrintedCompanyName(),
                  ReportFont(QStringLiteral("Arial"), 10, Bold))
        ->wrap = true;
    PageHeader->addText(QStringLiteral("lTitle"), {0, 4, full, 20}, QStringLiteral("RACCOURCIS"),
                        ReportFont(QStringLiteral("Arial"), 12, Bold), Qt::AlignHCenter | Qt::AlignTop);

    // One column's share of the width: (710 - 20) / 2 = 345.
    const double w = 345;
    Detail = m_report.addBand(BandKind::Detail, 18, QStringLiteral("Detail"));
    QueryRows* rows = m_rows.get();
    Detail->addField(
        QStringLiteral("dbDesig"), {4, 2, 240, 14}, [rows] { return rows->str(QStringLiteral("DESIG")); },
        ReportFont(QStringLiteral("Arial"), 9, Bold));
    // a long designation takes more lines, its row growing
    Detail->find(QStringLiteral("dbDesig"))->onPrint = [d = Detail->find(QStringLiteral("dbDesig"))](QString& text) {
        d->wrap = d->stretch = ReportTextWidth(d->font, text.trimmed()) > d->rect.width() + 0.5;
    };
    Detail->addField(
        QStringLiteral("lCombination"), {250, 2, w - 254, 14},
        [rows] {
            const qint64 letter =
                rows->isNull(QStringLiteral("T_LETTER")) ? -1 : rows->integer(QStringLiteral("T_LETTER"));
            return Combination(rows->integer(QStringLiteral("T_CTRL")), letter);
        },
        ReportFont(QStringLiteral("Arial"), 9, Bold));
    // Rows counted from 1: odd ones on white, even ones on light grey.
    Detail->beforePrint = [this](Band& b, bool&) {
        ++m_row;
        b.color = m_row % 2 == 0 ? QColor(0xF3, 0xF3, 0xF3) : QColor(Qt::white);
    };

    PageFooter = m_report.addBand(BandKind::PageFooter, 24, QStringLiteral("PageFooter"));
    PageFooter->addText(QStringLiteral("lVersion"), {0, 4, 200, 14}, QStringLiteral("Nardex ") + WC().AppVersion);
    PageFooter->addSystem(QStringLiteral("lPage"), {0, 4, full, 14}, SystemData::PageNumber, QString(), ReportFont(),
                          Qt::AlignHCenter | Qt::AlignTop);
}

TfrmRptListRacc::~TfrmRptListRacc() = default;
