/*
 * Prints purchases of a period by family, for one supplier or all, with optional article rows and
 * totals. Prepare settles the options and sums the purchase lines into m_amounts by family key;
 * Open then lists the families, and each listed row looks its amount up there. For a printed
 * family, openArticles fills m_articles with the rows beneath it. The callbacks share m_grand,
 * m_famQty and the other m_fam members, so they depend on the family row being handled before its
 * articles and footer. Prepare must come before Shape, which takes the pointer to m_articles.
 */
#include "reports/URptAchatFam.h"
#include "reports/CatalogueReport.h"

#include <QLabel>
#include <QProgressBar>
#include "core/UInfos.h"
#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "printing/QueryRows.h"
#include "reports/FamilyRows.h"
#include "reports/SalesFigures.h"
#include "ui/UMsgBox.h"

// Adds the tax to the discounted line amount: a net of 180 whose VAT is 36 gives 216. openArticles
// computes the same amount in SQL, so a change here must be made there too.
Money PurchaseFamilyLineAmount(Money qte, Money pUnit, Money remise, Money tva) {
    const Money net = PurchaseLineAmount(qte, pUnit, remise);
    return net + VatOfBase(LinePrices::PreTax, net, tva);
}

namespace {
// The family key of the purchases of an article that is gone.
constexpr qint64 kGoneArticle = -3;
// These keys share the map m_amounts with the real families. Two equal ones would merge their
// sums, and purchases of missing articles would then print under another row.
static_assert(kGoneArticle != famrows::kAdjustments && kGoneArticle != famrows::kNoFamily);
} // namespace

// The names bound here are those the catalogue entry at the end of the file fills in, so they must
// match. The handlers already set on m_report are copied and called from the new ones, since
// assigning alone would drop them.
TfrmRptAchatFam::TfrmRptAchatFam(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    bindInteger(QStringLiteral("IdFour"), &IdFour);
    bind(QStringLiteral("SupplierName"), &SupplierName, Text::Trimmed);
    TakesPeriod(&DateD, &DateF);
    bind(QStringLiteral("ShowDetail"), &ShowDetail);
    bind(QStringLiteral("ShowTotals"), &ShowTotals);
    auto built = m_report.onPrepare;
    // finishBands looks bands up by name, so it has to follow the handler that was there before.
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
    auto start = m_report.onStart;
    // The sums are cleared at each start; a second run of the same report would otherwise add to
    // the totals of the first.
    m_report.onStart = [this, start] {
        m_grand = m_famQty = Money();
        m_famPrinted = false;
        start();
    };
}

TfrmRptAchatFam::~TfrmRptAchatFam() = default;

void TfrmRptAchatFam::Prepare() {
    // An unattended run shows no question and counts as answering yes.
    auto ask = [this](const QString& question) {
        return Unattended || MsgBox(question, mtConfirmation, MsgButtons(mbYes | mbNo)) == mrYes;
    };
    // A value set beforehand is respected and not asked again. Totals are offered only with the
    // detail: when the detail is refused, ShowTotals becomes false without a question, unless it
    // was already set.
    if (!ShowDetail) ShowDetail = ask(QStringLiteral("Voulez-vous imprimer le détail ?"));
    if (!ShowTotals) ShowTotals = *ShowDetail && ask(QStringLiteral("Voulez-vous imprimer les totaux ?"));

    // The family amounts, from every purchase line of the period in one pass.
    BusyCursor busy;
    // The notice closes by itself when info leaves scope at the end of Prepare. It needs
    // ProcessMessages to get painted, as the loop below does not return to the event loop.
    std::unique_ptr<TfrmInfos> info;
    if (!Unattended) {
        info = std::make_unique<TfrmInfos>();
        info->lInfos->setText(QStringLiteral("Traitements en cours  ... Patientez SVP"));
        info->show();
        ProcessMessages(UserInput::Held);
    }
    // Amounts are added with +=, so those of an earlier Prepare must go first.
    m_amounts.clear();
    // The left join keeps lines whose article no longer exists; FOUND is then NULL. The supplier
    // condition is inserted only for a single supplier, and its parameter is bound under the same
    // test. BETWEEN includes both the first and the last day.
    fb::Query q(Connection(),
                QStringLiteral("SELECT A.QTE, A.P_UNIT, A.REMISE, A.TVA, C.ID_ART AS FOUND, %2 AS ID_FAM "
                               "FROM FENT_H B JOIN FDET_H A ON A.ID_FACT = B.ID_FACT "
                               "LEFT JOIN FART C ON C.ID_ART = A.ID_ART "
                               "WHERE A.ID_ART IS NOT NULL AND %1 B.DFACT BETWEEN :DATE_D AND :DATE_F")
                    .arg(oneSupplier() ? QStringLiteral("B.ID_FOUR = :ID_FOUR AND") : QString(),
                         famrows::ListedFamily(QStringLiteral("C"))));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    if (oneSupplier()) q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(IdFour);
    for (q.Open(); !q.Eof(); q.Next()) {
        // An article without a family row counts under "(sans famille)"; one
        // that is gone under no family, which prints none.
        const qint64 family = q.FieldByName(QStringLiteral("FOUND")).IsNull()
            ? kGoneArticle
            : q.FieldByName(QStringLiteral("ID_FAM")).AsInteger();
        // A family seen for the first time starts from zero. Sums under kGoneArticle stay out of
        // the grand total too, because printRow adds only families that are listed.
        m_amounts[family] += PurchaseFamilyLineAmount(
            q.FieldByName(QStringLiteral("QTE")).AsDecimal(), q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal(),
            q.FieldByName(QStringLiteral("REMISE")).AsDecimal(), q.FieldByName(QStringLiteral("TVA")).AsDecimal());
    }
    // Every family listed: the purchases' own discounts and roundings in a
    // row of their own, last, so that the total is what the purchases count.
    if (IdFam == -1)
        m_amounts[famrows::kAdjustments] =
            PurchaseAdjustments(Connection(), FirstDay(), LastDay(), oneSupplier() ? IdFour : -1);
    // Shape hands out a raw pointer to this object, so it must be created first, and a shape built
    // before a new Prepare must not be used afterwards.
    m_articles = std::make_unique<QueryRows>(Connection());
}

// The query returns families only, without amounts. An IdFam of -1 means all of them, and the
// parameter is bound only when the SQL was built for a single family.
void TfrmRptAchatFam::Open(QueryRows& rows) {
    fb::Query& q = rows.query();
    q.SetSQL(famrows::ListedFamilies(IdFam != -1, SalesAdjustmentCaption()));
    if (IdFam != -1) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
}

// A family without purchases in the period has no entry and yields zero, which makes printRow skip
// it.
Money TfrmRptAchatFam::familyAmount() const {
    auto it = m_amounts.find(Rows().integer(QStringLiteral("ID_FAM")));
    return it == m_amounts.end() ? Money() : it->second;
}

// The family's articles, one row per article and net unit price including tax;
// its amount the sum of its lines' (PurchaseFamilyLineAmount), so that the rows
// add up to their family's amount.
void TfrmRptAchatFam::openArticles() {
    fb::Query& q = m_articles->query();
    // SQL text for the arguments of TtcOf; the last one plays the part that LinePrices::PreTax has
    // in PurchaseFamilyLineAmount.
    const QString a = QStringLiteral("A"), rate = QStringLiteral("A.TVA"), preTax = QStringLiteral("FALSE");
    q.SetSQL(QStringLiteral("SELECT A.ID_ART, COALESCE(MAX(C.DESIG), '\?\?\?\?') AS DESIG, %3 AS PUTTC, "
                            "SUM(A.QTE) AS TOT_QTE, SUM(%4) AS TOTAL "
                            "FROM FENT_H B JOIN FDET_H A ON A.ID_FACT = B.ID_FACT "
                            "LEFT JOIN FART C ON C.ID_ART = A.ID_ART "
                            "WHERE A.ID_ART IS NOT NULL AND %1 B.DFACT BETWEEN :DATE_D AND :DATE_F "
                            "AND A.ID_ART IN (SELECT X.ID_ART FROM FART X WHERE %2) "
                            "GROUP BY 1, 3 ORDER BY 2, 1, 3 DESC")
                 .arg(oneSupplier() ? QStringLiteral("B.ID_FOUR = :ID_FOUR AND") : QString(),
                      famrows::InListedFamily(QStringLiteral("X"), Rows().integer(QStringLiteral("ID_FAM"))),
                      sales_line_sql::TtcOf(sales_line_sql::NetUnitPrice(a), rate, preTax),
                      sales_line_sql::TtcOf(PurchaseLineAmountSql(a), rate, preTax)));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    if (oneSupplier()) q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(IdFour);
    // This is the family of the row being printed, not the IdFam option, which may be -1.
    q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(Rows().integer(QStringLiteral("ID_FAM")));
}

// Describes the layout and supplies callbacks. The callbacks run during printing, when Rows() and
// m_articles stand on the row concerned, so they must not be evaluated here.
ListingShape TfrmRptAchatFam::Shape() {
    const bool totals = ShowTotals.value_or(false);
    ListingShape s;
    s.title = QStringLiteral("Etat des Achats par fournisseur et par famille");
    s.caption = PeriodCaption();
    if (oneSupplier())
        s.subtitle = QStringLiteral("Fournis.: ") + QString::number(IdFour) + QStringLiteral(" - ") + SupplierName;
    const double w = s.page.printableWidth();
    // The columns are measured from the right edge and touch each other. With a width of 700,
    // quantity starts at 330 (100 wide), price at 430 (120 wide) and total at 550 (150 wide),
    // ending at 700.
    const double qx = w - 370, px = w - 270, tx = w - 150;
    s.columns = {{.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Désignation"), .x = 0, .width = qx}};
    if (totals)
        s.columns.push_back({.field = QStringLiteral("TOT_FAM"),
                             .title = QString(),
                             .x = tx,
                             .width = 150,
                             .format = ColumnFormat::Money,
                             .blankZero = false,
                             .value = [this] { return QVariant::fromValue(familyAmount()); }});
    // A family whose amount is 0 prints nothing, neither its articles nor its footer.
    s.printRow = [this] {
        // Prepares the state for one family: the quantity restarts at zero for its articles, and
        // the name and flags are kept for its footer. A negative amount is not zero, so it prints
        // and lowers the grand total.
        const Money amount = familyAmount();
        m_grand += amount;
        m_famQty = Money();
        m_famPrinted = !amount.isZero();
        m_famAdjustments = Rows().integer(QStringLiteral("ID_FAM")) == famrows::kAdjustments;
        m_famName = Rows().str(QStringLiteral("LIBELLE")).trimmed();
        return m_famPrinted;
    };
    s.skippedRowsTakeNumber = false;
    // These values come from m_articles, the rows under the family, whereas the columns above read
    // the family row.
    std::vector<ListingColumn> articleColumns = {
        {.field = QStringLiteral("DESIG"), .title = QStringLiteral("Désignation"), .x = 20, .width = qx - 20},
        {.field = QStringLiteral("TOT_QTE"),
         .title = QStringLiteral("Quantité"),
         .x = qx,
         .width = 100,
         .format = ColumnFormat::Quantity,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(m_articles->money(QStringLiteral("TOT_QTE"))); }},
    };
    if (totals) {
        articleColumns.push_back(
            {.field = QStringLiteral("PUTTC"),
             .title = QStringLiteral("Px Unitaire "),
             .x = px,
             .width = 120,
             .format = ColumnFormat::Money,
             .blankZero = false,
             .value = [this] { return QVariant::fromValue(m_articles->money(QStringLiteral("PUTTC"))); }});
        articleColumns.push_back(
            {.field = QStringLiteral("TOTAL"),
             .title = QStringLiteral("Total "),
             .x = tx,
             .width = 150,
             .format = ColumnFormat::Money,
             .blankZero = false,
             .value = [this] { return QVariant::fromValue(m_articles->money(QStringLiteral("TOTAL"))); }});
    }
    // The pointer is borrowed; m_articles stays the owner and is reloaded by openArticles for the
    // current family.
    s.subDetail =
        ListingSubDetail{.rows = m_articles.get(), .open = [this] { openArticles(); }, .columns = articleColumns};
    s.group = ListingGroup{.key = [this] { return QVariant(Rows().integer(QStringLiteral("ID_FAM"))); },
                           .totalLabel = QStringLiteral(" ")};
    s.totalLabel = QString();
    // m_grand is read when the line prints. Reading it here would give the value from before the
    // families were added.
    if (totals) s.summaryLines = {{QStringLiteral("Total Général : "), [this] { return listing::MoneyText(m_grand); }}};
    s.documentTitle = QStringLiteral("Etat des Achats par fournisseur et par famille");
    return s;
}

// Article rows counted always, printed with the detail; the titles of the
// article columns in the heading; each family's footer with its quantity.
void TfrmRptAchatFam::finishBands() {
    // Prepare has normally set both options by now; the fallbacks cover options still unset, with
    // the detail on and the totals off.
    const bool detail = ShowDetail.value_or(true);
    const double w = m_report.page.printableWidth();
    const QFont bold = report::ReportFont(QStringLiteral("Arial"), 9, report::Bold);
    if (report::Band* sub = m_report.find(QStringLiteral("bdSubDetail"))) {
        auto base = sub->beforePrint;
        // The quantity is added before the print decision, so rows of 10 and 5 give 15 in the
        // footer even when the detail is hidden. A refusal by the earlier handler is kept, since
        // print is only narrowed.
        sub->beforePrint = [this, base, detail](report::Band& b, bool& print) {
            if (base) base(b, print);
            m_famQty += m_articles->money(QStringLiteral("TOT_QTE"));
            print = print && detail;
        };
    }
    if (report::Band* head = m_report.find(QStringLiteral("bdPageHeader"))) {
        // The titles of the article columns in the strip of the heading.
        if (const report::Element* strip = head->find(QStringLiteral("shpTitles"))) {
            // Each title sits 2 inside its column and is 4 narrower: quantity starts at w - 370,
            // so its title starts at w - 368 and is 96 wide instead of 100. Changing the offsets
            // in Shape means changing these as well.
            const double y = strip->rect.y() + 2;
            const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
            head->addText(QStringLiteral("lQte"), {w - 368, y, 96, 16}, QStringLiteral("Quantité"), bold, right);
            if (ShowTotals.value_or(false)) {
                head->addText(QStringLiteral("lPU"), {w - 268, y, 116, 16}, QStringLiteral("Px Unitaire "), bold,
                              right);
                head->addText(QStringLiteral("lTot"), {w - 148, y, 146, 16}, QStringLiteral("Total "), bold, right);
            }
        }
    }
    if (report::Band* group = m_report.find(QStringLiteral("bdGroupHeader"))) {
        auto base = group->beforePrint;
        // The earlier handler still runs for its effects, but the band itself stays hidden, as the
        // family row already shows the name.
        group->beforePrint = [base](report::Band& b, bool& print) {
            if (base) base(b, print);
            print = false;
        };
    }
    if (report::Band* footer = m_report.find(QStringLiteral("bdGroupFooter"))) {
        // Takes out the standard label and rule to make room for the family's name and quantity
        // below.
        footer->removeElement(QStringLiteral("lGroupTotal"));
        footer->removeElement(QStringLiteral("shpTotalRule"));
        const double qx = w - 370;
        // The name is read when the footer prints. With the detail it reads "TOTAL : " and the
        // name, set against the quantity; without it, the name stands alone and centred.
        footer->addField(
            QStringLiteral("lFam_1"), {0, 3, qx - 8, 16},
            [this, detail] { return QVariant(detail ? QStringLiteral("TOTAL : ") + m_famName : m_famName); }, bold,
            detail ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignVCenter);
        footer->addField(
            QStringLiteral("lFamQte"), {qx + 2, 3, 96, 16},
            [this] { return QVariant(listing::QuantityText(m_famQty, WC().PrintIntegerQty)); }, bold,
            Qt::AlignRight | Qt::AlignVCenter);
        // Replaces the band's handler instead of extending it. The flags are those printRow set
        // for this family: a skipped family gets no footer, nor does the adjustments row.
        footer->beforePrint = [this](report::Band&, bool& print) { print = m_famPrinted && !m_famAdjustments; };
    }
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> AchatFamCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // IdFour, SupplierName and IdFam are filled under the names bound in the constructor.
    // ShowDetail and ShowTotals are not named here, and Prepare asks for whichever is still unset.
    r.push_back({.number = 44,
                 .rows = {{.id = 50,
                           .code = "RPT_HA_FAM",
                           .title = "Etat des Achats par fournisseur et par famille",
                           .group = 4,
                           .order = 645,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .shows = Family | Supplier}},
                 .variants = {one(listingOf<TfrmRptAchatFam>("TfrmRptAchatFam"),
                                  Fields{give("IdFour", supplierIdOrAll), give("SupplierName", supplierNameIfId),
                                         give("IdFam", familyNw)} +
                                      periodB(),
                                  {kSupplierGiven})}});
    return r;
}
