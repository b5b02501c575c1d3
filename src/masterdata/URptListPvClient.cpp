/*
 * Builds and previews a two-column landscape listing for one customer, either article prices or
 * quota quantities. The constructor does the preparation: it picks the SQL, binds the customer,
 * reads the customer's name and lays out the bands. The rows come later, through the query held in
 * m_rows, which the detail fields read by column name while the report runs. The SQL, the header
 * captions and the detail fields all branch on the same content choice and have to be changed
 * together.
 */
#include "masterdata/URptListPvClient.h"
#include "core/UDossier.h"

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "printing/QueryRows.h"
#include "printing/RunLayout.h"

using namespace report;

TfrmRptListPvClient::TfrmRptListPvClient(int idClient, PriceListContent content, QObject* owner) : TRptLayout(owner) {
    m_report.page = PageSetup::A4().margins(10, 8, 10, 8);
    m_report.page.landscape = true;
    m_report.columns = 2;
    m_report.columnSpacing = 20;
    m_report.columnsAcross = false;
    const bool prices = content == PriceListContent::Prices;
    // The columns selected here are the ones the detail fields ask for by name below: P_VENTE for
    // prices, QTE_C and QTE_P for quotas. ID_ART as second sort key gives articles with the same
    // designation a fixed order.
    m_rows = std::make_unique<QueryRows>(
        DM()->NARDEX,
        prices ? QStringLiteral("SELECT C.ID_ART, A.DESIG, C.P_VENTE FROM PV_CLT C JOIN FART A ON A.ID_ART = C.ID_ART "
                                "WHERE C.ID_CLIENT = :ID_CLIENT ORDER BY A.DESIG, C.ID_ART")
               : QStringLiteral("SELECT Q.ID_ART, A.DESIG, Q.QTE_C, Q.QTE_P FROM T_QUOTA_CLT Q JOIN FART A ON "
                                "A.ID_ART = Q.ID_ART WHERE Q.ID_CLIENT = :ID_CLIENT ORDER BY A.DESIG, Q.ID_ART"));
    m_rows->query().ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idClient);
    // The report keeps a plain pointer; m_rows owns the query and lives as long as the layout.
    m_report.source = m_rows.get();
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT=:ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(idClient);
        q.Open();
        // A customer without a row in FCL still gets a heading: id 12 gives "12 - ".
        lClient = QString::number(idClient) + QStringLiteral(" - ") +
            (q.Eof() ? QString() : q.FieldByIndex(0).AsString().trimmed());
    }

    // Two columns of 490 and the spacing of 20 make 1000 units across. Element positions below are
    // relative to one column.
    const double w = 490; // one column
    ColumnHeader = m_report.addBand(BandKind::ColumnHeader, 96, QStringLiteral("ColumnHeader"));
    ColumnHeader->addText(QStringLiteral("lStatut"), {0, 2, w, 16}, PrintedCompanyName(),
                          ReportFont(QStringLiteral("Arial"), 9, Bold));
    ColumnHeader->addText(QStringLiteral("lTitle"), {0, 20, w, 20},
                          QStringLiteral("Listing des Prix de Vente par Client"),
                          ReportFont(QStringLiteral("Arial"), 12, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    Element* client = ColumnHeader->addText(QStringLiteral("lClient"), {0, 46, w, 16}, QString(),
                                            ReportFont(QStringLiteral("Arial"), 10, Bold));
    // The text is copied when the band prints, so a change to lClient after construction still
    // reaches the paper.
    ColumnHeader->beforePrint = [this, client](Band&, bool&) { client->text = lClient; };
    ColumnHeader->addRect(QStringLiteral("strip"), {0, 72, w, 20}, 1, QColor(0xE0, 0xE0, 0xE0));
    const QFont cap = ReportFont(QStringLiteral("Arial"), 9, Bold);
    ColumnHeader->addText(QStringLiteral("lCode"), {4, 75, 50, 16}, QStringLiteral("Code"), cap);
    ColumnHeader->addText(QStringLiteral("lDesig"), {60, 75, 270, 16}, QStringLiteral("Désignation"), cap);
    const auto right = Qt::AlignRight | Qt::AlignTop;
    if (prices) {
        ColumnHeader->addText(QStringLiteral("lPrix"), {380, 75, 106, 16}, QStringLiteral("Prix H.T "), cap, right);
    } else {
        ColumnHeader->addText(QStringLiteral("lQteC"), {330, 75, 78, 16}, QStringLiteral("Qté Cmdée"), cap, right);
        ColumnHeader->addText(QStringLiteral("lQteP"), {410, 75, 76, 16}, QStringLiteral("Qté prise"), cap, right);
    }

    Detail = m_report.addBand(BandKind::Detail, 17, QStringLiteral("Detail"));
    // The lambdas capture the raw pointer, since the unique_ptr cannot be copied into them.
    QueryRows* rows = m_rows.get();
    Detail->addField(QStringLiteral("dbCode"), {4, 1, 50, 14},
                     [rows] { return rows->field(QStringLiteral("ID_ART")); });
    Detail->addField(QStringLiteral("dbDesig"), {60, 1, 270, 14},
                     [rows] { return rows->field(QStringLiteral("DESIG")); });
    const QString mask = QStringLiteral("### ### ##0.00");
    if (prices) {
        Detail->addField(
            QStringLiteral("dbPrix"), {380, 1, 106, 14}, [rows] { return rows->field(QStringLiteral("P_VENTE")); },
            ReportFont(), right, mask);
    } else {
        Detail->addField(
            QStringLiteral("dbQteC"), {330, 1, 78, 14}, [rows] { return rows->field(QStringLiteral("QTE_C")); },
            ReportFont(), right, mask);
        Detail->addField(
            QStringLiteral("dbQteP"), {410, 1, 76, 14}, [rows] { return rows->field(QStringLiteral("QTE_P")); },
            ReportFont(), right, mask);
    }
}

// Defined here because the header only forward-declares QueryRows, and unique_ptr needs the
// complete type to delete it.
TfrmRptListPvClient::~TfrmRptListPvClient() = default;

void PreviewClientPriceList(QWidget* owner, int idClient, PriceListContent content) {
    TfrmRptListPvClient rpt(idClient, content);
    RunLayout(rpt, owner);
}
