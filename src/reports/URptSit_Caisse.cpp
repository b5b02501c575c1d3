#include "reports/URptSit_Caisse.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "money/TillFigures.h"
#include "platform/Format.h"
#include "printing/QueryRows.h"
#include "reports/WorkTable.h"

namespace {

using report::ReportFont;

QString tillDate(const QDate& d) { return listing::DateText(d); }

// The amount of a movement in the column its sign gives: `inWhenPositive`
// puts a positive amount under receipts (MT_R), else under expenses (MT_D);
// 0 goes to the other side, as a zero.
std::pair<Money, Money> placed(Money amount, bool inWhenPositive) {
    const Money zero;
    const bool positive = amount > zero;
    const Money a = positive ? amount : zero - amount;
    const bool receipt = inWhenPositive ? positive : !positive;
    return receipt ? std::make_pair(zero, a) : std::make_pair(a, zero); // (MT_D, MT_R)
}

} // namespace

QString FrenchDayName(const QDate& d) { return d.isValid() ? DayNames[d.dayOfWeek() % 7 + 1] : QString(); }

QString TillPeriodCaption(const QDate& first, const QDate& last) {
    if (first == last) return QStringLiteral("Journée du ") + tillDate(first);
    return QStringLiteral("Période du ") + tillDate(first) + QStringLiteral(" au ") + tillDate(last);
}

// ---------------------------------------------------------------- the cash book

TRptCashBook::TRptCashBook(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        report::Band* det = m_report.find(QStringLiteral("bdDetail"));
        report::Band* sum = m_report.find(QStringLiteral("bdSummary"));
        if (!det || !sum) return;
        // The closing balance under "Solde", its caption before the totals.
        const report::Element* solde = det->find(QStringLiteral("dbSOLDE"));
        if (solde)
            sum->addField(
                   QStringLiteral("totSOLDE"), QRectF(solde->rect.x(), 3, solde->rect.width(), 16),
                   [this] { return QVariant(listing::MoneyText(m_balance)); },
                   ReportFont(QStringLiteral("Arial"), 9, report::Bold), Qt::AlignRight | Qt::AlignVCenter)
                ->onPrint = [](QString& t) { t = t.trimmed(); };
        if (!styledRows()) return;
        auto base = det->beforePrint;
        det->beforePrint = [this, base](report::Band& b, bool& print) {
            if (base) base(b, print);
            if (!print) return;
            const QString kind = Rows().str(QStringLiteral("TYPE_SIT")).trimmed();
            const int style = kind == QLatin1String("I") ? report::Bold
                : kind == QLatin1String("D")             ? report::Italic
                                                         : 0;
            const QString amounts = kind == QLatin1String("I") ? QStringLiteral("Arial") : QStringLiteral("Verdana");
            for (const char* f : {"dbDATE_SIT", "dbLIBELLE"})
                if (report::Element* e = b.find(QLatin1String(f)))
                    e->font = ReportFont(QStringLiteral("Arial"), 9, style);
            for (const char* f : {"dbMT_R", "dbMT_D", "dbSOLDE"})
                if (report::Element* e = b.find(QLatin1String(f))) e->font = ReportFont(amounts, 8, style);
        };
    };
}

TRptCashBook::~TRptCashBook() = default;

QDate TRptCashBook::FirstDay() const { return DateD.isValid() ? DateD : listing::YearBounds(WC().ExerciseYear).first; }

QDate TRptCashBook::LastDay() const { return DateF.isValid() ? DateF : listing::YearBounds(WC().ExerciseYear).second; }

QString TRptCashBook::Check() const {
    return FirstDay() > LastDay() ? QStringLiteral("La date de début est postérieure à la date de fin !") : QString();
}

void TRptCashBook::Prepare() {
    FillOptions o;
    o.message = message();
    o.quiet = Unattended;
    FillWorkTable(Connection(), table(), o, [&](WorkTableFill& f) {
        int num = 0;
        fill([&](const QVariantList& row) {
            QVariantList r = row;
            r << ++num;
            return f.add(r);
        });
    });
}

void TRptCashBook::Open(QueryRows& rows) {
    m_balance = Money();
    // The opening row has no date: it comes first. Rows of one date keep the
    // order they were written in.
    rows.query().SetSQL(QStringLiteral("SELECT TYPE_SIT, DATE_SIT, LIBELLE, MT_D, MT_R FROM %1 "
                                       "ORDER BY DATE_SIT NULLS FIRST, NUM")
                            .arg(table().name));
}

ListingShape TRptCashBook::Shape() {
    ListingShape s;
    s.title = title();
    s.caption = TillPeriodCaption(FirstDay(), LastDay());
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    const double amount = 105;
    s.columns = {
        {.field = QStringLiteral("DATE_SIT"),
         .title = QStringLiteral("Date"),
         .x = 0,
         .width = 80,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Libellé"), .x = 80, .width = w - 80 - 3 * amount},
        {.field = QStringLiteral("MT_R"),
         .title = QStringLiteral("Recettes"),
         .x = w - 3 * amount,
         .width = amount,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
        {.field = QStringLiteral("MT_D"),
         .title = QStringLiteral("Dépenses"),
         .x = w - 2 * amount,
         .width = amount,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
        {.field = QStringLiteral("SOLDE"),
         .title = QStringLiteral("Solde"),
         .x = w - amount,
         .width = amount,
         .format = ColumnFormat::Money,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(m_balance); }},
    };
    // The running balance after the row.
    s.printRow = [this] {
        m_balance += Rows().money(QStringLiteral("MT_R")) - Rows().money(QStringLiteral("MT_D"));
        return true;
    };
    s.totalLabel = (QStringLiteral("SOLDE AU  ") + listing::DateText(LastDay()) + QStringLiteral(" :  ")).trimmed();
    return s;
}

// ---------------------------------------------------------------- the till situation

TfrmRptSit_Caisse::TfrmRptSit_Caisse(fb::Connection* conn, QObject* owner) : TRptCashBook(conn, owner) {}

const WorkTableDef& TfrmRptSit_Caisse::table() const { return TillSituationTable(); }

void TfrmRptSit_Caisse::fill(const std::function<bool(const QVariantList&)>& add) {
    const QDate d1 = FirstDay(), d2 = LastDay();
    Figures figures(Connection(), WC().ExerciseYear);
    m_opening = till::TillOpening(figures, d1, WC().ExerciseYear, WC().CompanyStatut, WC().TillNoOpeningWords);
    if (m_opening != Money()) {
        const auto [d, r] = placed(m_opening, true);
        if (!add({QStringLiteral("I"), QVariant(QMetaType::fromType<QDate>()),
                  QStringLiteral("Situation au ") + tillDate(d1.addDays(-1)) + QStringLiteral(" ..."),
                  QVariant::fromValue(d), QVariant::fromValue(r), QVariant()}))
            return;
    }
    struct Source {
        const char* sql;
        const char* kind;
        const char* prefix;
        int nameLength;
        bool inWhenPositive;
    };
    static const Source sources[] = {
        {"SELECT A.DATE_VCR, A.MONTANT, B.NOM FROM FVCR A LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT "
         "WHERE A.CHQ = 0 AND A.DATE_VCR BETWEEN :DATE_D AND :DATE_F ORDER BY A.DATE_VCR, A.TIME_VCR, A.ID_VCR",
         "C", "Client.: ", 31, true},
        {"SELECT A.DATE_VFR, A.MONTANT, B.NOM FROM FVFR A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
         "WHERE A.CHQ = 0 AND A.DATE_VFR BETWEEN :DATE_D AND :DATE_F ORDER BY A.DATE_VFR, A.TIME_VFR, A.ID_VFR",
         "F", "Four.: ", 33, false},
        {"SELECT DATE_DEP, MONTANT, LIBELLE FROM FDEP WHERE DATE_DEP BETWEEN :DATE_D AND :DATE_F "
         "ORDER BY DATE_DEP, TIME_DEP, ID_DEP",
         "D", "", 40, false},
    };
    for (const Source& src : sources) {
        fb::Query q(Connection(), QLatin1String(src.sql));
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(d1);
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(d2);
        for (q.Open(); !q.Eof(); q.Next()) {
            const auto [d, r] = placed(q.FieldByIndex(1).AsDecimal(), src.inWhenPositive);
            const QString text =
                QString::fromUtf8(src.prefix) + q.FieldByIndex(2).AsString().trimmed().left(src.nameLength);
            if (!add({QLatin1String(src.kind), q.FieldByIndex(0).AsDate(), text, QVariant::fromValue(d),
                      QVariant::fromValue(r), QVariant()}))
                return;
        }
    }
}

// ---------------------------------------------------------------- the cheque statement

TfrmRptEtat_Vrs_Chq::TfrmRptEtat_Vrs_Chq(fb::Connection* conn, QObject* owner) : TRptCashBook(conn, owner) {}

const WorkTableDef& TfrmRptEtat_Vrs_Chq::table() const { return ChequeStatementTable(); }

void TfrmRptEtat_Vrs_Chq::fill(const std::function<bool(const QVariantList&)>& add) {
    struct Source {
        const char* sql;
        const char* kind;
        const char* prefix;
        int nameLength, labelLength;
        bool inWhenPositive;
    };
    static const Source sources[] = {
        {"SELECT A.DATE_VCR, A.MONTANT, B.NOM, A.LIBELLE FROM FVCR A LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT "
         "WHERE A.CHQ = 1 AND A.DATE_VCR BETWEEN :DATE_D AND :DATE_F ORDER BY A.DATE_VCR, A.TIME_VCR, A.ID_VCR",
         "C", "CL: ", 50, 40, true},
        {"SELECT A.DATE_VFR, A.MONTANT, B.NOM, A.LIBELLE FROM FVFR A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
         "WHERE A.CHQ = 1 AND A.DATE_VFR BETWEEN :DATE_D AND :DATE_F ORDER BY A.DATE_VFR, A.TIME_VFR, A.ID_VFR",
         "F", "FR: ", 40, 50, false},
    };
    for (const Source& src : sources) {
        fb::Query q(Connection(), QLatin1String(src.sql));
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
        for (q.Open(); !q.Eof(); q.Next()) {
            const auto [d, r] = placed(q.FieldByIndex(1).AsDecimal(), src.inWhenPositive);
            const QString text = QLatin1String(src.prefix) +
                q.FieldByIndex(2).AsString().trimmed().left(src.nameLength) + QStringLiteral(" - ") +
                q.FieldByIndex(3).AsString().trimmed().left(src.labelLength);
            if (!add({QLatin1String(src.kind), q.FieldByIndex(0).AsDate(), text, QVariant::fromValue(d),
                      QVariant::fromValue(r), QVariant()}))
                return;
        }
    }
}

// ---------------------------------------------------------------- the daily till

TfrmRptEtatCaisse::TfrmRptEtatCaisse(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    m_days.setNames({QStringLiteral("JOUR"), QStringLiteral("ENTREES"), QStringLiteral("SORTIES"),
                     QStringLiteral("NET"), QStringLiteral("QUIET")});
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        report::Band* det = m_report.find(QStringLiteral("bdDetail"));
        if (!det) return;
        auto base = det->beforePrint;
        det->beforePrint = [this, base](report::Band& b, bool& print) {
            if (base) base(b, print);
            // A day with neither receipt nor expense prints on light grey.
            b.color = m_days.field(QStringLiteral("QUIET")).toBool() ? QColor(0xEF, 0xEF, 0xEF) : QColor(Qt::white);
        };
    };
}

QDate TfrmRptEtatCaisse::FirstDay() const {
    return DateD.isValid() ? DateD : listing::YearBounds(WC().ExerciseYear).first;
}

QDate TfrmRptEtatCaisse::LastDay() const {
    return DateF.isValid() ? DateF : listing::YearBounds(WC().ExerciseYear).second;
}

QString TfrmRptEtatCaisse::Check() const {
    return FirstDay() > LastDay() ? QStringLiteral("La date de début est postérieure à la date de fin !") : QString();
}

void TfrmRptEtatCaisse::Open(QueryRows&) {
    m_days.clear();
    for (const till::TillDay& d : till::DailyTill(Connection(), FirstDay(), LastDay()))
        m_days.append({FrenchDayName(d.day) + QStringLiteral("  ") + listing::DateText(d.day),
                       QVariant::fromValue(d.in), QVariant::fromValue(d.out), QVariant::fromValue(d.in - d.out),
                       d.in == Money() && d.out == Money()});
}

ListingShape TfrmRptEtatCaisse::Shape() {
    ListingShape s;
    s.title = QStringLiteral("C A I S S E");
    const QDate d1 = FirstDay(), d2 = LastDay();
    s.caption = d1 == d2 ? QStringLiteral("Journée du ") + FrenchDayName(d1) + QStringLiteral("  ") + tillDate(d1)
                         : QStringLiteral("Période du ") + tillDate(d1) + QStringLiteral("  au ") + tillDate(d2);
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    const double amount = 130;
    auto money = [](const char* field, const char* title, double x, double width) {
        return ListingColumn{.field = QLatin1String(field),
                             .title = QString::fromUtf8(title),
                             .x = x,
                             .width = width,
                             .format = ColumnFormat::Money,
                             .total = true,
                             .blankZero = false};
    };
    s.columns = {
        {.field = QStringLiteral("JOUR"), .title = QStringLiteral("Date"), .x = 0, .width = w - 3 * amount},
        money("ENTREES", "Entrées", w - 3 * amount, amount),
        money("SORTIES", "Sorties", w - 2 * amount, amount),
        money("NET", "Total Net", w - amount, amount),
    };
    s.totalLabel = QStringLiteral("T O T A U X ");
    return s;
}

void RegisterTillListings() {
    RegisterListing(QStringLiteral("TfrmRptSit_Caisse"), [] { return std::make_unique<TfrmRptSit_Caisse>(); });
    RegisterListing(QStringLiteral("TfrmRptEtat_Vrs_Chq"), [] { return std::make_unique<TfrmRptEtat_Vrs_Chq>(); });
    RegisterListing(QStringLiteral("TfrmRptEtatCaisse"), [] { return std::make_unique<TfrmRptEtatCaisse>(); });
}
