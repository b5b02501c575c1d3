/*
 * Lists the suppliers from whom one article was bought, with code, address and name. The article
 * must be chosen first: Check gives a message while IdArt still holds -1, and Open passes that
 * number to the query. ArticleName goes into the subtitle as given and takes no part in the
 * selection.
 */
#include "reports/URptArtFour.h"
#include "reports/CatalogueReport.h"

#include "printing/QueryRows.h"

// ---------------------------------------------------------------- suppliers of an article

TfrmRptArtFour::TfrmRptArtFour(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdArt"), &IdArt);
    bind(QStringLiteral("ArticleName"), &ArticleName, Text::Trimmed);
}

TfrmRptArtFour::~TfrmRptArtFour() = default;

QString TfrmRptArtFour::Check() const {
    return IdArt == -1 ? QStringLiteral("Veuillez seléctionner un article SVP !") : QString();
}

// The EXISTS tests a document without multiplying it by its lines, and DISTINCT then leaves one
// row for a supplier with several documents. The left join keeps a supplier number that FFR does
// not hold, with a NULL name and address.
void TfrmRptArtFour::Open(QueryRows& rows) {
    // Every supplier of a purchase document holding the article, by name.
    rows.query().SetSQL(
        QStringLiteral("SELECT DISTINCT E.ID_FOUR, F.NOM, F.ADR FROM FENT_H E LEFT JOIN FFR F ON F.ID_FOUR = E.ID_FOUR "
                       "WHERE EXISTS (SELECT 1 FROM FDET_H L WHERE L.ID_FACT = E.ID_FACT AND L.ID_ART = :ID_ART) "
                       "ORDER BY F.NOM, E.ID_FOUR"));
    rows.query().ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
}

ListingShape TfrmRptArtFour::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Fournisseurs par Article");
    s.subtitle = QStringLiteral("Article : ") + QString::number(IdArt) + QStringLiteral(" - ") + ArticleName;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    // The code takes 60, and address and name share the rest equally: with a width of 760 each
    // gets (760 - 60) / 2 = 350, and the name starts at 410.
    s.columns = {
        {.field = QStringLiteral("ID_FOUR"), .title = QStringLiteral("Code"), .x = 0, .width = 60},
        {.field = QStringLiteral("ADR"),
         .title = QStringLiteral("Adresse"),
         .x = 60,
         .width = (w - 60) / 2,
         .wrap = true},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Nom"),
         .x = 60 + (w - 60) / 2,
         .width = (w - 60) / 2,
         .wrap = true},
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ArtFourCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back({.number = 35,
                 .rows = {{.id = 38,
                           .code = "RPT_ART_FOUR",
                           .title = "Listing des Fournisseurs/Article",
                           .group = 5,
                           .order = 820,
                           .page = 6,
                           .paper = 1,
                           .period = 0,
                           .hides = PalmFamily}},
                 .variants = {one(listingOf<TfrmRptArtFour>("TfrmRptArtFour"),
                                  {give("IdArt", articleIdOrAll), give("ArticleName", articleName)},
                                  {{articleNotNumber, SelectArticle2, "edCodeArt"}})}});
    return r;
}
