#pragma once
// The counter sale on a dossier copy: a cashier (the MANAGER session of the
// document harness), a few articles with barcodes and VAT rates, the window
// opened as the menu opens it, the tender as the cashier meets it, and the
// checks that lines, header, payment row, ticket and voucher agree to the cent.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "DocHarness.h"
#include "platform/Format.h"
#include "printing/RollTicket.h"
#include "printing/UPreview.h"
#include "sales/CounterSale.h"
#include "sales/UFact_V_Comptoir.h"
#include "sales/UReglement.h"
#include "ui/Modal.h"

namespace countertest {

using namespace docharness;

inline Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }
inline QString money(Money m) { return FormatCurrency(m).trimmed(); }

class CounterTest : public DocTest {
public:
    void SetUp() override {
        DocTest::SetUp();
        WorkingContext& wc = WC();
        wc.CompanyName = QStringLiteral("Dossier - 1");
        wc.DocNumberFormat = 0;
        wc.DocsByUser = false;
        wc.StampFormula.clear();
        wc.TicketType = 0;
        wc.SlipPaper = 0;
        wc.DefaultPrinterName.clear();
        wc.OptTarvo = false;
        wc.ProgramPassword.clear();
        exec(QStringLiteral("DELETE FROM FVCR"));
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT"));
        exec(QStringLiteral("DELETE FROM T_OTHER_PRICE"));
        exec(QStringLiteral("DELETE FROM FDEPOT"));
        // Label prices, to the nearest cent: 0.98 at 19 % is 1.17 (1.1662); 10.05 at
        // 7 % is 10.75 (10.7535); 2.50 at 0 %.
        addArticle(1, QStringLiteral("PILE AA"), 0.98, 0.5, 100,
                   {{QStringLiteral("CODE_B"), QStringLiteral("111")}, {QStringLiteral("TVA"), 19.0}});
        addArticle(2, QStringLiteral("CAHIER"), 10.05, 6, 100,
                   {{QStringLiteral("CODE_B"), QStringLiteral("222")},
                    {QStringLiteral("TVA"), 7.0},
                    {QStringLiteral("REF"), QStringLiteral("REF-CAH")}});
        addArticle(3, QStringLiteral("PAIN"), 2.5, 2, 100, {{QStringLiteral("CODE_B"), QStringLiteral("333")}});
    }
    void TearDown() override {
        if (w) {
            MsgBoxScript box({}, mrYes);
            w->CloseWindow();
        }
        w.reset();
        DocTest::TearDown();
    }

    TfrmFact_V_Comptoir* open(qint64 id = -1) {
        w = std::make_unique<TfrmFact_V_Comptoir>();
        w->IdFact = id;
        w->show();
        return w.get();
    }
    // Types the code into the barcode field and presses Enter, as the scanner does.
    void scan(const QString& code) {
        w->edCode_B->setFocus();
        w->edCode_B->setText(code);
        QTest::keyClick(w->edCode_B, Qt::Key_Return);
    }
    void keypad(Qt::Key key) { QTest::keyClick(w->edCode_B, key, Qt::KeypadModifier); }
    void bracket(int id, int art, double qmin, double qmax, double price) {
        insert(QStringLiteral("T_OTHER_PRICE"),
               {{QStringLiteral("ID_PRICE"), id},
                {QStringLiteral("ID_ART"), art},
                {QStringLiteral("QTE_MIN"), qmin},
                {QStringLiteral("QTE_MAX"), qmax},
                {QStringLiteral("PRIX"), price}});
    }
    // Writes on the test's attachment as another workstation writes a sale's
    // lines: its header row taken in the same transaction, as the line writer
    // takes it.
    void asAnotherWorkstation(const std::function<void()>& write) {
        fb::Query lock(conn(), QStringLiteral("SELECT ID_FACT FROM FENT WHERE ID_FACT = :ID WITH LOCK"));
        lock.ParamByName(QStringLiteral("ID")).AsInteger(w->IdFact);
        lock.Open();
        lock.Close();
        write();
    }
    QStringList lines() {
        return rows(
            QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT FROM FDET WHERE ID_FACT=%1 ORDER BY NUM").arg(w->IdFact));
    }
    // What the customer pays for the lines at their label prices.
    Money linesAmount() {
        conn().Commit();
        fb::Query q(conn(), QStringLiteral("SELECT QTE, P_UNIT, REMISE FROM FDET WHERE ID_FACT=:ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(w->IdFact);
        Money sum;
        for (q.Open(); !q.Eof(); q.Next()) {
            const Money p = q.FieldByIndex(1).AsDecimal();
            const Money r = q.FieldByIndex(2).AsDecimal();
            const Money n = r.isZero() ? p : TruncDecimals(2, p * (Money(1) - r / Money(100)));
            sum += TruncDecimals(2, q.FieldByIndex(0).AsDecimal() * n);
        }
        q.Close();
        conn().Commit();
        return sum;
    }
    Money headerToPay() {
        return amount(
            QStringLiteral("SELECT MTHT + MTTVA + MT_TH + MTTMB - MTREMISE FROM FENT WHERE ID_FACT=%1").arg(w->IdFact));
    }
    qint64 paymentRows() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID='F' || (SELECT TRIM(NOFACT) FROM FENT "
                                     "WHERE ID_FACT=%1)")
                          .arg(w->IdFact));
    }
    Money paymentAmount() {
        return amount(QStringLiteral("SELECT MONTANT FROM FVCR WHERE ID='F' || (SELECT TRIM(NOFACT) FROM FENT "
                                     "WHERE ID_FACT=%1)")
                          .arg(w->IdFact));
    }
    // The page model of the next preview the action opens.
    report::ReportPages previewOf(const std::function<void()>& action) {
        report::ReportPages pages;
        ModalScript modal({[&](QDialog* d) {
            if (auto* p = qobject_cast<TfrmPreview*>(d)) {
                p->Generate();
                pages = p->Pages();
            }
            return int(QDialog::Rejected);
        }});
        action();
        return pages;
    }
    static QString textOf(const report::ReportPages& pages, const char* name) {
        for (const auto& page : pages.pages)
            for (const auto* item : page.allNamed(QLatin1String(name))) return item->text;
        return QStringLiteral("<none>");
    }
    static Money sumOf(const report::ReportPages& pages, const char* name) {
        Money s;
        for (const auto& page : pages.pages)
            for (const auto* item : page.allNamed(QLatin1String(name))) s += Money::fromString(item->text);
        return s;
    }

    // Pays the shown sale at the tender (F10): `handed` typed as the cash
    // handed over, the ticket printed and previewed (its page model kept in
    // `lastTicket`). Leaves the dialog when it refuses the amount (what it
    // told goes to the caller's message script). True when the ticket printed.
    bool payAtTender(const QString& handed) {
        bool printed = false;
        lastTicket = report::ReportPages();
        ModalScript modal({[&](QDialog* d) {
                               auto* t = qobject_cast<TfrmReglement*>(d);
                               if (!t) return int(QDialog::Rejected);
                               t->ClosePauseMs = 1;
                               t->show();
                               t->edMtEspece->setText(handed);
                               t->btnPrintClick();
                               printed = t->Printed();
                               if (!printed) return int(QDialog::Rejected); // Esc after the refusal
                               EXPECT_TRUE(QTest::qWaitFor([t] { return !t->isVisible(); }, 5000));
                               return t->result();
                           },
                           [&](QDialog* d) {
                               if (auto* p = qobject_cast<TfrmPreview*>(d)) {
                                   p->Generate();
                                   lastTicket = p->Pages();
                               }
                               return int(QDialog::Rejected);
                           }});
        QTest::keyClick(w->edCode_B, Qt::Key_F10);
        return printed;
    }
    report::ReportPages lastTicket;

    // Lines, header, payment row, the total shown, the 80 mm ticket and the A4
    // voucher all come to what the lines cost at their label prices (plus the
    // stamp duty).
    void expectAgreement(Money expected) {
        SCOPED_TRACE(expected.toString().toStdString());
        const Money stamp = amount(QStringLiteral("SELECT MTTMB FROM FENT WHERE ID_FACT=%1").arg(w->IdFact));
        EXPECT_EQ(linesAmount() + stamp, expected);
        EXPECT_EQ(headerToPay(), expected);
        EXPECT_EQ(w->AmountToPay, expected);
        EXPECT_EQ(w->lTot->text(), money(expected));
        // The till has the sale once it is paid, and what it had before
        // while it is not.
        if (w->Paid && !expected.isZero())
            EXPECT_EQ(paymentAmount(), expected);
        else if (w->PaidAmount.isZero())
            EXPECT_EQ(paymentRows(), 0);
        else
            EXPECT_EQ(paymentAmount(), w->PaidAmount);
        const report::ReportPages ticket = previewOf([this] { w->PrintTicket(false); });
        EXPECT_EQ(textOf(ticket, "vAPayer"), money(expected));
        EXPECT_EQ(sumOf(ticket, "dbTotal"), linesAmount());
        const report::ReportPages voucher = previewOf([this] { w->PrintVoucher(true); });
        EXPECT_EQ(textOf(voucher, "vNet"), money(expected));
        EXPECT_EQ(sumOf(voucher, "dbTotal"), linesAmount());
    }

    std::unique_ptr<TfrmFact_V_Comptoir> w;
};

} // namespace countertest
