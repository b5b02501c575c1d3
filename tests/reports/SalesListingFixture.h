/*
 * Fills a test database with a fixed set of invoices and gives tests the means to read a printed
 * listing back. SetUp goes through the base session, the formats and company context, the
 * customers and articles, and then the invoices, their lines and one payment, before it opens the
 * data module and registers the listings. The free functions search the finished pages by item
 * name, and sqlSum offers a second figure, computed by the database, to set against the printed
 * one.
 */
#pragma once
// A small dossier of sales invoices whose figures are worked out by hand, for
// the document listing and the stamp-duty statement.
//
//  id  number  date   due    customer  MP  sign   HT      TVA    discount stamp  oil   total
//  1   000001  05/03  15/03  10        0   1      1000    190     50      11.40   0    1151.40
//  2   000002  10/03  01/04  11        1   1      2500    475      0      25.00  30    3030.00
//  3   000003  20/03  31/03  999 (gone) 4  1       400     76     10       0      0     466.00
//  4   000004  25/03  25/03  10        0   -1     -200    -38      0      -2.38   0    -240.38
//  5   000005  02/04  28/02  11        2   1       100     19      0       0      0     119.00
//  6   000006  31/03  none   10        3   1        50      9.50   0       0.60   0      60.10
//
// Invoice 1 is paid (a payment row names it). Its lines: an article line, a
// sub-total line (CTL 2) and a second article line with a discount; invoice
// 2 has one article line.
#include <QDate>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "report/PageModel.h"
#include "reports/Register.h"
#include "support/ListingRun.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"

namespace saleslisting {

// Texts come page by page, so a name repeated on a later page follows those of the earlier ones. A
// name printed nowhere gives an empty list.
inline QStringList printed(const report::ReportPages& pages, const QString& name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(name)) l << i->text;
    return l;
}

// The marker "<absent>" keeps an item that was not printed apart from one printed with an empty
// text.
inline QString printedFirst(const report::ReportPages& pages, const QString& name) {
    const QStringList l = printed(pages, name);
    return l.isEmpty() ? QStringLiteral("<absent>") : l.first();
}

// The pointers lead into the pages passed in, so those pages must outlive the result; do not call
// this on a temporary.
inline std::vector<const report::Item*> itemsNamed(const report::ReportPages& pages, const QString& name) {
    std::vector<const report::Item*> v;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(name)) v.push_back(i);
    return v;
}

class SalesListingTest : public SessionFixture {
protected:
    // The base SetUp comes first because the rows below are written through the session's
    // connection.
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.CompanyAddress = QStringLiteral("12 RUE DES ORANGERS");
        wc.CompanyCity = QStringLiteral("BLIDA");
        wc.PrintIntegerQty = false;
        rows::Client(
            conn(), 10, QStringLiteral("ALPHA SARL"),
            {{QStringLiteral("ADR"), QStringLiteral("ALGER")}, {QStringLiteral("TEL"), QStringLiteral("021")}});
        rows::Client(conn(), 11, QStringLiteral("BETA EURL"), {{QStringLiteral("ADR"), QStringLiteral("ORAN")}});
        rows::Article(conn(), 1, QStringLiteral("VIS 6MM"));
        rows::Article(conn(), 2, QStringLiteral("CLOU"));
        // The header parts must add up to the payment below: 1000 + 190 - 50 + 11.40 = 1151.40.
        invoice(1, "000001", QDate(2024, 3, 5), QDate(2024, 3, 15), 10, 0, 1, "1000", "190", "50", "11.40", "0");
        invoice(2, "000002", QDate(2024, 3, 10), QDate(2024, 4, 1), 11, 1, 1, "2500", "475", "0", "25", "30");
        // No customer 999 is inserted, so a listing that joins invoices to customers can be
        // checked for keeping this row.
        invoice(3, "000003", QDate(2024, 3, 20), QDate(2024, 3, 31), 999, 4, 1, "400", "76", "10", "0", "0");
        // The amounts carry their minus sign already, beside the sign column of -1: -200 - 38 -
        // 2.38 = -240.38.
        invoice(4, "000004", QDate(2024, 3, 25), QDate(2024, 3, 25), 10, 0, -1, "-200", "-38", "0", "-2.38", "0");
        // The due date lies before the invoice date, and the invoice date itself falls in April,
        // outside the month of the others.
        invoice(5, "000005", QDate(2024, 4, 2), QDate(2024, 2, 28), 11, 2, 1, "100", "19", "0", "0", "0");
        invoice(6, "000006", QDate(2024, 3, 31), QDate(), 10, 3, 1, "50", "9.50", "0", "0.60", "0");
        // The two article lines give 10 x 80 = 800 and 4 x 50 = 200, the header's 1000 before the
        // line discount. The line between them has quantity 0 and article 0.
        line("FDET", 1, 1, 1, "10", "80", "0", "1");
        line("FDET", 1, 2, 0, "0", "1000", "0", "2");
        line("FDET", 1, 3, 2, "4", "50", "5", "1");
        line("FDET", 2, 1, 2, "2.5", "1000", "0", "1");
        // The link to invoice 1 is the text in ID, the letter F followed by the invoice number.
        rows::Insert(conn(), QStringLiteral("FVCR"),
                     {{QStringLiteral("ID_VCR"), 1},
                      {QStringLiteral("ID_CLIENT"), 10},
                      {QStringLiteral("DATE_VCR"), QDate(2024, 3, 16)},
                      {QStringLiteral("MONTANT"), QStringLiteral("1151.40")},
                      {QStringLiteral("ID"), QStringLiteral("F000001")}});
        openDataModule(true);
        RegisterReportsListings();
    }

    // Amounts are passed as text so that values such as 11.40 are not first rounded to binary
    // floating point.
    void invoice(int id, const char* no, const QDate& date, const QDate& due, int client, int mp, int avoir,
                 const char* ht, const char* tva, const char* rem, const char* tmb, const char* th) {
        // An invalid due date becomes an empty QVariant, which is how invoice 6 is given none.
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), date,
                     {{QStringLiteral("DATE_ECH"), due.isValid() ? QVariant(due) : QVariant()},
                      {QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("MP"), mp},
                      {QStringLiteral("AVOIR"), avoir},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTTVA"), QString::fromLatin1(tva)},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(rem)},
                      {QStringLiteral("MTTMB"), QString::fromLatin1(tmb)},
                      {QStringLiteral("MT_TH"), QString::fromLatin1(th)}});
    }

    void line(const char* table, int idFact, int num, int art, const char* qte, const char* pu, const char* remise,
              const char* ctl, const char* tva = "19") {
        rows::Line(conn(), QString::fromLatin1(table), idFact, num, art, QString::fromLatin1(qte),
                   QString::fromLatin1(pu),
                   {{QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                    {QStringLiteral("TVA"), QString::fromLatin1(tva)},
                    {QStringLiteral("CTL"), QString::fromLatin1(ctl)}});
    }

    // One amount summed by the database, printed as the listings print it.
    QString sqlSum(const QString& expr, const QString& from) {
        // SUM over no rows is NULL in SQL, hence the COALESCE to 0. Both arguments go into the
        // statement as they are, so `from` may carry a WHERE clause.
        fb::Query q(conn(), QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2").arg(expr, from));
        q.Open();
        return FormatCurrency(q.FieldByIndex(0).AsDecimal());
    }
};

} // namespace saleslisting
