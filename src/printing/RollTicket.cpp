/*
 * Prints tickets on paper rolls, whose page is as long as its content, and collects what they
 * show. A layout calls setLength() when its report starts generating, and PrintTicket() then gives
 * the printer a page of that length. ReadTicketLines() turns the stored lines of one document into
 * rows with tax-inclusive prices and, on request, reads its amounts and number.
 * PrintedInvoiceNumber() chooses which of two numbers appears on paper.
 */
#include "printing/RollTicket.h"
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "report/Outputs.h"
#include "ui/UMsgBox.h"

using namespace report;

// Both steps that touch the print system are replaceable functions, so a caller can put its own in
// their place before PrintTicket() runs.
TRollTicket::TRollTicket(double widthMm, QObject* owner) : TRptLayout(owner), m_widthMm(widthMm) {
    PrinterKnown = [](const QString& name) { return !QPrinterInfo::printerInfo(name).isNull(); };
    PrintSink = [](QPrinter& printer, const QString&, const ReportPages& pages, int copies) {
        return report::PrintPages(pages, printer, 0, 0, copies);
    };
}

void TRollTicket::setLength(double contentUnits, double extraMm, double minMm) {
    // The minimum applies after the extra length is added. With a minimum of 100 mm and 10 mm
    // extra, content of 120 mm gives 130 mm, and content of 60 mm gives 100 mm.
    m_lengthMm = std::max(minMm, UnitsToMm(contentUnits) + extraMm);
    m_report.page = (m_widthMm >= Roll80WidthMm ? PageSetup::Roll80(m_lengthMm) : PageSetup::Roll58(m_lengthMm))
                        .margins(0, 0, 0, 0);
}

bool TRollTicket::PrintTicket(const QString& printerName, int copies) {
    // An empty name and "-1" both mean that no printer was chosen by name; the name is then passed
    // on empty and the check for a known printer is skipped.
    const bool byName = !printerName.isEmpty() && printerName != QLatin1String("-1");
    if (byName && !(PrinterKnown && PrinterKnown(printerName))) {
        ErrorBox(QStringLiteral("L'imprimante « %1 » est inconnue du système d'impression : "
                                "le ticket n'a pas été imprimé.")
                     .arg(printerName));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    report::SelectPrinter(printer, byName ? printerName : QString());
    const ReportPages pages = m_report.generate(); // the length is computed at its start
    // This must follow generate(), or the page would get the length of an earlier ticket or none
    // computed yet. ExactMatch keeps Qt from replacing the size with a standard one close to it.
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(m_widthMm, m_lengthMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    return PrintSink ? PrintSink(printer, byName ? printerName : QString(), pages, copies) : false;
}

QString PrintedInvoiceNumber(const QString& nofact, const QString& nofact1) {
    // An invoice written before the daily numbers were chosen has none: its
    // number is the one it was given.
    const QString daily = nofact1.trimmed();
    // With format 1, a daily number " 7 " prints as "7"; if it is blank, or under another format,
    // the trimmed NOFACT is printed.
    if (WC().DocNumberFormat == 1 && !daily.isEmpty()) return daily;
    return nofact.trimmed();
}

// The rows are replaced, not added to. The four pointers are optional, and a null one skips its
// value. A document without a header row gives zero amounts and an empty number.
void ReadTicketLines(qint64 idFact, VariantRows& rows, Money* toPay, QString* nofact, Money* stamp, Money* rounding) {
    fb::Connection& c = DM()->NARDEX;
    rows.rows.clear();
    // tax-inclusive prices: the line's net price with its VAT, to the cent (a
    // counter sale's lines hold them already), times the quantity
    const LinePrices prices = LinePricesOf(c, idFact);
    if (rounding) *rounding = TaxInclusiveRounding(QStringLiteral("FDET"), idFact, prices);
    // The left join keeps a line whose article is no longer in FART, so the printed lines still
    // add up.
    fb::Query q(c,
                QStringLiteral("SELECT A.NUM, A.ID_ART, A.QTE, A.P_UNIT, A.TVA, A.REMISE, B.DESIG FROM FDET A "
                               "LEFT JOIN FART B ON A.ID_ART = B.ID_ART WHERE A.ID_FACT = :ID_FACT AND A.CTL = '1' "
                               "ORDER BY A.NUM"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    for (q.Open(); !q.Eof(); q.Next()) {
        const Money qte = q.FieldByName(QStringLiteral("QTE")).AsDecimal();
        const Money pUnit = q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
        const Money remise = q.FieldByName(QStringLiteral("REMISE")).AsDecimal();
        const Money rate = q.FieldByName(QStringLiteral("TVA")).AsDecimal();
        const bool held = prices == LinePrices::TaxInclusive;
        // A quantity of 1 makes the line formula give the unit price after discount. The total
        // below is computed from the stored values, not from this printed price, so price times
        // quantity may differ from it by a rounding.
        const Money ttc =
            held ? SalesLineAmount(Money(1), pUnit, remise) : TaxInclusiveNetUnitPrice(pUnit, remise, rate);
        const qint64 idArt = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        const Money total = held ? SalesLineAmount(qte, pUnit, remise) : TaxInclusiveLineOf(qte, pUnit, remise, rate);
        QVariantMap r;
        r.insert(QStringLiteral("ID_ART"), idArt);
        r.insert(QStringLiteral("QTE"), QVariant::fromValue(qte));
        r.insert(QStringLiteral("P_UNIT"), QVariant::fromValue(ttc));
        r.insert(QStringLiteral("TOTAL"), QVariant::fromValue(total));
        r.insert(QStringLiteral("DESIG"), q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed());
        rows.rows.push_back(r);
    }
    if (toPay || nofact || stamp) {
        fb::Query h(c,
                    QStringLiteral("SELECT NOFACT, MTHT, MTTVA, MT_TH, MTTMB, MTREMISE FROM FENT WHERE ID_FACT = "
                                   ":ID_FACT"));
        h.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        h.Open();
        auto m = [&](const char* n) { return h.FieldByName(QString::fromLatin1(n)).AsDecimal(); };
        // The stamp is already part of this sum, so a caller that asks for both must not add it
        // again. For example, 1000 + 190 + 0 + 12 - 50 gives 1152, with 12 also returned as the
        // stamp. The test for an empty result comes first because the helper reads the current
        // row.
        if (toPay) *toPay = h.Eof() ? Money() : m("MTHT") + m("MTTVA") + m("MT_TH") + m("MTTMB") - m("MTREMISE");
        if (nofact) *nofact = h.Eof() ? QString() : h.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed();
        if (stamp) *stamp = h.Eof() ? Money() : m("MTTMB");
    }
}
