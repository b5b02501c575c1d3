#include "reports/URptTmb.h"

#include "core/USession.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/QueryRows.h"

TfrmRptTmb::TfrmRptTmb(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    bind(QStringLiteral("PeriodText"), &PeriodText);
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
}

TfrmRptTmb::~TfrmRptTmb() = default;

QDate TfrmRptTmb::firstDay() const { return DateD.isValid() ? DateD : listing::YearBounds(WC().ExerciseYear).first; }

QDate TfrmRptTmb::lastDay() const { return DateF.isValid() ? DateF : listing::YearBounds(WC().ExerciseYear).second; }

QString TfrmRptTmb::Check() const {
    if (firstDay() > lastDay()) return QStringLiteral("La date de début est postérieure à la date de fin !");
    return QString();
}

void TfrmRptTmb::Open(QueryRows& rows) {
    // Cash invoices only; credit notes paid in cash come with their stored amounts.
    fb::Query& q = rows.query();
    q.SetSQL(
        QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, MTHT, MTTVA, MTTMB, MTREMISE FROM FENT "
                       "WHERE MP = 0 AND DFACT BETWEEN :DATE_D AND :DATE_F ORDER BY NOFACT, ID_FACT"));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(firstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(lastDay());
}

ListingShape TfrmRptTmb::Shape() {
    ListingShape s;
    s.title = QStringLiteral("ETAT DES TIMBRES PAYES SUR ETAT");
    s.caption = PeriodText.isEmpty() ? listing::PeriodCaption(firstDay(), lastDay()) : PeriodText;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.totalLabel = QStringLiteral("TOTAUX ");
    s.columns = {
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date Facture"),
         .x = 0,
         .width = 95,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOFACT"),
         .title = QStringLiteral("No Facture"),
         .x = 95,
         .width = 85,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        // the amount including tax, stamp duty excluded
        {.field = QStringLiteral("TTC"),
         .title = QStringLiteral("Montant T.T.C"),
         .x = 180,
         .width = 140,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value =
             [this] {
                 const QueryRows& r = Rows();
                 return QVariant::fromValue(r.money(QStringLiteral("MTHT")) + r.money(QStringLiteral("MTTVA")) -
                                            r.money(QStringLiteral("MTREMISE")));
             }},
        {.field = QStringLiteral("MTTMB"),
         .title = QStringLiteral("T. Fiscal"),
         .x = 320,
         .width = 110,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
        // left empty for notes written by hand
        {.field = QStringLiteral("OBS"), .title = QStringLiteral("Observations"), .x = 430, .width = w - 430},
    };
    return s;
}

// The company's address under its name; under the totals, the place and date,
// and the stamp-duty total in words.
void TfrmRptTmb::finishBands() {
    const WorkingContext& wc = WC();
    m_report.documentName = QStringLiteral("Etat des timbres");
    const double w = m_report.page.printableWidth();
    if (report::Band* head = m_report.find(QStringLiteral("bdPageHeader"))) {
        constexpr double shift = 16;
        for (const auto& e : head->elements())
            if (e->rect.y() >= 20) e->rect.translate(0, shift);
        head->addText(QStringLiteral("lAdr"), {0, 17, w * 0.6, 15}, wc.CompanyAddress,
                      report::ReportFont(QStringLiteral("Arial"), 9));
        head->height += shift;
    }
    report::Band* sum = m_report.find(QStringLiteral("bdSummary"));
    if (!sum) return;
    const double top = sum->height + 10;
    sum->addText(QStringLiteral("lblDate"), {w - 300, top, 300, 16},
                 wc.CompanyCity + QStringLiteral(", le  ") + FormatDate(SessionToday()),
                 report::ReportFont(QStringLiteral("Arial"), 10), Qt::AlignRight | Qt::AlignVCenter);
    sum->addText(QStringLiteral("lArrete"), {0, top + 26, w, 16},
                 QStringLiteral("Arrêté le présent état à la somme de :"),
                 report::ReportFont(QStringLiteral("Arial"), 10, report::Bold | report::Underline));
    report::Element* words = sum->addField(
        QStringLiteral("lblToLetter"), {20, top + 46, w - 20, 18},
        [this] { return QVariant(AmountInWords(Total(QStringLiteral("MTTMB")))); },
        report::ReportFont(QStringLiteral("Arial"), 10, report::Italic));
    words->wrap = true;
    words->stretch = true;
    sum->height = top + 70;
}

void RegisterRptTmb() {
    RegisterListing(QStringLiteral("TfrmRptTmb"), [] { return std::make_unique<TfrmRptTmb>(); });
}
