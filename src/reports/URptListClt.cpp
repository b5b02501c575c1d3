#include "reports/URptListClt.h"

#include "printing/QueryRows.h"

TfrmRptListClt::TfrmRptListClt(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
}

TfrmRptListClt::~TfrmRptListClt() = default;

void TfrmRptListClt::Open(QueryRows& rows) {
    m_line = 0; // the shading starts again with every output
    rows.query().SetSQL(QStringLiteral("SELECT ID_CLIENT, NOM, ADR, TEL FROM FCL ORDER BY NOM, ID_CLIENT"));
}

ListingShape TfrmRptListClt::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Clients");
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.rowHeight = 17;
    s.columns = {
        {.field = QStringLiteral("ID_CLIENT"),
         .title = QStringLiteral("Code"),
         .x = 0,
         .width = 55,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("NOM"), .title = QStringLiteral("Nom/Raison sociale"), .x = 55, .width = 250},
        {.field = QStringLiteral("ADR"), .title = QStringLiteral("Adresse"), .x = 305, .width = w - 305 - 120},
        {.field = QStringLiteral("TEL"), .title = QStringLiteral("Téléphone"), .x = w - 120, .width = 120},
    };
    return s;
}

void TfrmRptListClt::finishBands() {
    m_report.documentName = QStringLiteral("Listing des clients");
    report::Band* det = m_report.find(QStringLiteral("bdDetail"));
    if (!det) return;
    auto printRow = det->beforePrint;
    det->beforePrint = [this, printRow](report::Band& b, bool& print) {
        if (printRow) printRow(b, print);
        if (!print) return;
        ++m_line;
        b.color = m_line % 2 == 0 ? EvenRowColor() : QColor(Qt::white);
    };
}

void RegisterListClt() {
    RegisterListing(QStringLiteral("TfrmRptListClt"), [] { return std::make_unique<TfrmRptListClt>(); });
}
