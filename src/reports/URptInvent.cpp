/*
 * Prints the stock statement from a table of ready-made quantity texts keyed by article code,
 * either handed over through SetGridRows or computed in Prepare. Open queries only the articles;
 * the quantity columns and the row filter built in Shape then look up the current article in that
 * table. The table must therefore be filled before the first row prints.
 */
#include "reports/URptInvent.h"

#include "core/WorkingContext.h"
#include "printing/QueryRows.h"
#include "reports/StockStatement.h"
#include "ui/UMsgBox.h"

TfrmRptInvent::TfrmRptInvent(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bind(QStringLiteral("DateFinText"), &DateFinText, Text::Trimmed);
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    bindInteger(QStringLiteral("IdDepot"), &IdDepot);
    bind(QStringLiteral("DepotName"), &DepotName, Text::Trimmed);
    bind(QStringLiteral("PrintZero"), &PrintZero);
}

TfrmRptInvent::~TfrmRptInvent() = default;

void TfrmRptInvent::SetGridRows(const QHash<QString, QStringList>& rows) { m_grid = rows; }

void TfrmRptInvent::Prepare() {
    // This tests whether an answer was given, not what it was: a false set beforehand is kept and
    // no question appears. With Unattended the condition stops before the message box can open.
    if (!PrintZero)
        PrintZero = !Unattended &&
            MsgBox(QStringLiteral("Voulez-vous imprimer les valeurs nulles ?"), mtConfirmation, mbYes | mbNo) == mrYes;
    // Rows handed over win even when the set is empty, because the optional then holds a value.
    if (m_grid) return;
    // No window: the statement of the period given (the year to date by default).
    const int year = WC().ExerciseYear;
    StockStatementRequest r;
    r.from = DateD.isValid() ? DateD : QDate(year, 1, 1);
    r.to = DateF.isValid() ? DateF : QDate(year, 12, 31);
    r.depot = IdDepot;
    r.family = IdFam;
    r.exerciseYear = year;
    // Taken from the request after its fallback, so the caption names the end date really used, 31
    // December of the exercise year when none was given.
    if (DateFinText.isEmpty()) DateFinText = listing::DateText(r.to);
    const StockStatement st(Connection(), r);
    QHash<QString, QStringList> rows;
    for (int i = 0; i < st.size(); ++i) {
        const StockStatementLine l = st.line(i);
        const QStringList t = StatementTexts(l);
        if (StatementRowKept(t, r.depot)) rows.insert(QString::number(l.idArt), t);
    }
    m_grid = rows;
}

void TfrmRptInvent::Open(QueryRows& rows) {
    rows.query().SetSQL(StatementArticlesSql(IdFam));
    // With IdFam at -1 no value is bound, so this test and the SQL text must agree on when ID_FAM
    // is a parameter.
    if (IdFam != -1) rows.query().ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
}

// The key is the article code as decimal text, the same form Prepare inserts. An empty list means
// no figures, which callers detect by testing for exactly four texts.
QStringList TfrmRptInvent::texts() {
    const auto it = m_grid->constFind(QString::number(Rows().integer(QStringLiteral("ID_ART"))));
    return it == m_grid->constEnd() ? QStringList() : *it;
}

ListingShape TfrmRptInvent::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Inventaire Général");
    s.caption = QStringLiteral("Au ") + DateFinText;
    if (IdDepot > 0) s.subtitle = DepotName;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    // The inner lambda runs row by row after this call has returned, hence its own copy of i.
    auto quantity = [this](int i) {
        return [this, i]() -> QVariant {
            const QStringList t = texts();
            return t.size() == 4 ? t[i] : QString();
        };
    };
    // The quantities take 4 x 90 from the right edge: a width of 700 gives x0 = 340 and leaves 240
    // for the designation.
    const double q = 90, x0 = w - 4 * q;
    const auto right = std::optional<Qt::Alignment>(Qt::AlignRight | Qt::AlignVCenter);
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("ID_ART"), .title = QStringLiteral("Code"), .x = 40, .width = 60},
        {.field = QStringLiteral("DESIG"), .title = QStringLiteral("Libellé"), .x = 100, .width = x0 - 100},
        {.field = QStringLiteral("SI"),
         .title = QStringLiteral("Stock Initial"),
         .x = x0,
         .width = q,
         .value = quantity(0),
         .align = right},
        {.field = QStringLiteral("QIN"),
         .title = QStringLiteral("Entrées"),
         .x = x0 + q,
         .width = q,
         .value = quantity(1),
         .align = right},
        {.field = QStringLiteral("QOUT"),
         .title = QStringLiteral("Sorties"),
         .x = x0 + 2 * q,
         .width = q,
         .value = quantity(2),
         .align = right},
        {.field = QStringLiteral("SF"),
         .title = QStringLiteral("Stock Final"),
         .x = x0 + 3 * q,
         .width = q,
         .value = quantity(3),
         .align = right},
    };
    // Every article takes its number, printed or not.
    s.skippedRowsTakeNumber = true;
    // The size test comes first because it guards t[3].
    s.printRow = [this] {
        const QStringList t = texts();
        if (t.size() != 4) return false;
        return !t[3].isEmpty() || PrintZero.value_or(false);
    };
    return s;
}

void RegisterRptInvent() {
    RegisterListing(QStringLiteral("TfrmRptInvent"), [] { return std::make_unique<TfrmRptInvent>(); });
}
