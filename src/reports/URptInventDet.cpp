/*
 * Prints the stock movements held in the work table W_INVENT, closing with the final stock. When
 * an article is given, Prepare builds its card before anything is read; otherwise the rows already
 * in the table are printed. Open reads the two totals ahead of the detail query, and the summary
 * line from Shape subtracts them. finishBands adds the row colour on top of the handler already on
 * the detail band.
 */
#include "reports/URptInventDet.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/UInventDet.h"

TFrmrptInventDet::TFrmrptInventDet(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bind(QStringLiteral("ProductText"), &ProductText, Text::Trimmed);
    bind(QStringLiteral("PeriodText"), &PeriodText, Text::Trimmed);
    bindInteger(QStringLiteral("IdArt"), &IdArt);
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bindInteger(QStringLiteral("IdDepot"), &IdDepot);
    // finishBands looks a band up by name, so it runs after the handler already installed. That
    // handler is copied first because the assignment replaces it.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
}

TFrmrptInventDet::~TFrmrptInventDet() = default;

void TFrmrptInventDet::Prepare() {
    // Leaving here also keeps both captions exactly as they were set, empty ones included.
    if (IdArt == -1) return;
    const auto year = listing::YearBounds(WC().ExerciseYear);
    StockCardRequest r;
    r.idArt = IdArt;
    // Each bound falls back on its own: a start date alone runs to the end bound of the exercise
    // year.
    r.from = DateD.isValid() ? DateD : year.first;
    r.to = DateF.isValid() ? DateF : year.second;
    r.depot = IdDepot;
    BuildStockCard(Connection(), r, true);
    if (PeriodText.isEmpty()) PeriodText = listing::PeriodCaption(r.from, r.to);
    if (ProductText.isEmpty()) {
        fb::Query q(Connection(), QStringLiteral("SELECT DESIG FROM FART WHERE ID_ART = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(IdArt);
        q.Open();
        // An article that is not found still gives a caption, with its code and no designation: 12
        // becomes "12 : ".
        ProductText =
            QString::number(IdArt) + QStringLiteral(" : ") + (q.Eof() ? QString() : q.FieldByIndex(0).AsString());
        q.Close();
    }
}

void TFrmrptInventDet::Open(QueryRows& rows) {
    // An aggregate without GROUP BY returns one row even over an empty table, so the fields are
    // read without an Eof test.
    fb::Query sums(Connection(), QStringLiteral("SELECT SUM(QT_DB), SUM(QT_CR) FROM W_INVENT"));
    sums.Open();
    m_in = sums.FieldByIndex(0).AsDecimal();
    m_out = sums.FieldByIndex(1).AsDecimal();
    sums.Close();
    rows.query().SetSQL(
        QStringLiteral("SELECT DATE_INV, NO_PIECE, LIBELLE, QT_DB, QT_CR FROM W_INVENT "
                       "ORDER BY DATE_INV, TIME_INV, ID_INV"));
}

ListingShape TFrmrptInventDet::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Inventaire détaillé");
    s.caption = PeriodText;
    s.subtitle = ProductText;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    // Only the pointer to the field name is kept, and it is read later for each row. Pass string
    // literals, which live as long as the program.
    auto quantity = [this](const char* field) {
        return [this, field]() -> QVariant {
            const Money q = Rows().money(QLatin1String(field));
            return q.isZero() ? QStringLiteral("-") : listing::MoneyText(q);
        };
    };
    const auto right = std::optional<Qt::Alignment>(Qt::AlignRight | Qt::AlignVCenter);
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 35,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("DATE_INV"),
         .title = QStringLiteral("Date "),
         .x = 35,
         .width = 70,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NO_PIECE"), .title = QStringLiteral("No Pièce"), .x = 105, .width = 75},
        {.field = QStringLiteral("LIBELLE"),
         .title = QStringLiteral("Libellé"),
         .x = 180,
         .width = w - 180 - 180,
         .wrap = true},
        {.field = QStringLiteral("QT_DB"),
         .title = QStringLiteral("Entrées"),
         .x = w - 180,
         .width = 90,
         .value = quantity("QT_DB"),
         .align = right},
        {.field = QStringLiteral("QT_CR"),
         .title = QStringLiteral("Sorties"),
         .x = w - 90,
         .width = 90,
         .value = quantity("QT_CR"),
         .align = right},
    };
    // The totals are read when the line is evaluated, not when the shape is made. With 12 in and 5
    // out it shows 7.
    s.summaryLines = {{QStringLiteral("Stock final :   "), [this] { return listing::MoneyText(m_in - m_out); }}};
    return s;
}

void TFrmrptInventDet::finishBands() {
    report::Band* det = m_report.find(QStringLiteral("bdDetail"));
    if (!det) return;
    // The handler found on the band may be empty, so it is tested before the call.
    auto printRow = det->beforePrint;
    det->beforePrint = [this, printRow](report::Band& b, bool& print) {
        if (printRow) printRow(b, print);
        // Both colours are assigned because the same band serves row after row; without the white
        // branch, rows after a shaded one would stay shaded. The test ignores leading blanks but
        // not case: " S15" is shaded, "s15" is not.
        b.color = Rows().str(QStringLiteral("NO_PIECE")).trimmed().startsWith(QLatin1Char('S'))
            ? OutgoingTransferColor()
            : QColor(Qt::white);
    };
}

void RegisterRptInventDet() {
    RegisterListing(QStringLiteral("TFrmrptInventDet"), [] { return std::make_unique<TFrmrptInventDet>(); });
}
