/*
 * Checks the one-party and every-party payment lists against figures the database engine works out
 * from the same tables. A fixture gives the customer and supplier tables the same amounts and
 * dates, and most tests then run their steps once per side. The one-party window has its rows,
 * count and total as soon as Prepare returns. The every-party window has its rows at once but its
 * count and total only after background work, so tests wait before reading them. Answers to
 * message boxes and modal windows are queued before the command that opens them, since the command
 * runs to its end in one call.
 */
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include "ui/DateField.h"
#include <QLabel>
#include <QPushButton>
#include "FinanceTestUtil.h"
#include "core/MenuRegistry.h"
#include "documents/DocOpeners.h"
#include "finance/Register.h"
#include "finance/UListVCR.h"
#include "finance/UListVFR.h"
#include "finance/UListVRS_Glob.h"
#include "finance/UVCR.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "ui/ListTotal.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

using namespace fintest;

namespace {

// Changing an amount, date or party in SetUp shifts the literal totals, row counts and row ids
// written in the tests below, so they have to be worked out again together.
class PaymentLists : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        // Two customers and two suppliers, rows in and out of the period, rows
        // written by documents, a cheque.
        for (const PaymentSide* s : {&CustomerPayments(), &SupplierPayments()}) {
            const qint64 a = party(*s), b = s->customer ? 8 : 6;
            // Customer rows are numbered from 101 and supplier rows from 201, so tests reach a
            // given row on either side as base plus its rank, such as base + 3 for the row a
            // document wrote.
            const qint64 base = s->customer ? 100 : 200;
            // Over the whole year, party a has three rows: 100.25 - 40 + 1000 = 1060.25. The 7.50
            // of party b brings the every-party list to four rows and 1067.75. The 999 falls on
            // the last day of the year before, so a total that includes it shows the period's
            // lower bound is not applied.
            payment(*s, base + 1, a, day(1, 5), QStringLiteral("100.25"));
            payment(*s, base + 2, a, day(3, 9), QStringLiteral("-40"), QString(), 1);
            payment(*s, base + 3, a, day(6, 30), QStringLiteral("1000"), s->customer ? "F000001" : "H000001");
            payment(*s, base + 4, b, day(3, 10), QStringLiteral("7.5"));
            payment(*s, base + 5, a, QDate(year() - 1, 12, 31), QStringLiteral("999"));
        }
    }
    // Builds the window of the given side with its rows loaded. An id of -1 stands for no party;
    // the name label is still filled from the side's usual party in that case.
    std::unique_ptr<TPaymentList> list(const PaymentSide& s, qint64 id) {
        std::unique_ptr<TPaymentList> w;
        if (s.customer)
            w = std::make_unique<TfrmListVCR>();
        else
            w = std::make_unique<TfrmListVFR>();
        // The party has to be set before Prepare, which reads the rows for it; the tests look at
        // the rows and total as soon as this helper returns.
        w->IdParty = id;
        w->lNom->setText(partyName(s));
        w->Prepare();
        return w;
    }
    // Both sides share one window class here, so the side's code, set before Prepare, decides
    // which table is listed.
    std::unique_ptr<TfrmListVRS_Glob> global(const PaymentSide& s) {
        auto w = std::make_unique<TfrmListVRS_Glob>();
        w->Side = s.code;
        w->Prepare();
        // The count and total follow the rows, read in the background.
        WaitForBackgroundWork();
        return w;
    }
    // The engine's own figure of the rows the list shows.
    QString sqlTotal(const PaymentSide& s, const QDate& from, const QDate& to, qint64 id = -1) {
        return text(QStringLiteral("SELECT COUNT(*) || '|' || COALESCE(SUM(MONTANT), 0) FROM %1 WHERE %2 BETWEEN '%3' "
                                   "AND '%4'%5")
                        .arg(s.table, s.dateField, from.toString(Qt::ISODate), to.toString(Qt::ISODate),
                             id == -1 ? QString() : QStringLiteral(" AND %1=%2").arg(s.partyField).arg(id)));
    }
    // Has to write the same form as sqlTotal: count, bar, then the amount with two decimals and no
    // grouping of thousands.
    static QString figures(int count, Money total) {
        return QString::number(count) + QStringLiteral("|") + total.toString(2);
    }
    // Answers the message boxes during a test. An answer is pushed before the command that asks
    // the question, and texts() gives the messages since calls was last cleared, so tests clear it
    // just before the step they check.
    MsgBoxScript box;
};

// Pointers, because C++ has no arrays of references.
const PaymentSide* const kListSides[] = {&CustomerPayments(), &SupplierPayments()};

// Compares what the window holds with the engine's sum, and also with literal texts, so that a
// mistake shared by the list and the query would still show.
TEST_F(PaymentLists, CountAndTotalMatchTheEngineOverThePeriod) {
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        auto one = list(*s, party(*s));
        EXPECT_EQ(figures(one->Count(), one->Total()), sqlTotal(*s, day(1, 1), day(12, 31), party(*s)));
        EXPECT_EQ(one->List->rowCount(), 3);
        EXPECT_EQ(one->lTotal->text(), QStringLiteral("Total : 1 060.25"));
        EXPECT_EQ(one->List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("3 Versements"));
        // Newest first.
        EXPECT_EQ(one->List->value(0, s->dateField).toDate(), day(6, 30));
        // A shorter period.
        one->edDateD->setDate(day(3, 1));
        // March keeps one row of this party, the -40 of the 9th. The 7.50 of the 10th is also in
        // March but belongs to the other party, so a second row here would mean the party
        // condition was lost.
        one->edDateF->setDate(day(3, 31));
        clickButton(one.get(), QStringLiteral("btnPost"));
        EXPECT_EQ(figures(one->Count(), one->Total()), sqlTotal(*s, day(3, 1), day(3, 31), party(*s)));
        EXPECT_EQ(one->List->rowCount(), 1);

        auto all = global(*s);
        EXPECT_EQ(figures(all->Count(), all->Total()), sqlTotal(*s, day(1, 1), day(12, 31)));
        EXPECT_EQ(
            all->windowTitle(),
            s->customer ? QStringLiteral("Versements des clients") : QStringLiteral("Versements aux fournisseurs"));
        // The three rows of party a and the one of party b; the row of the year before stays out.
        EXPECT_EQ(all->List->rowCount(), 4);
    }
}

// A financial credit note's row is listed as the note, under its own caption,
// and never counts as a payment received or made: 5 000.00 cashed and a note
// of 1 190.00 booked on credit total 5 000.00, not 6 190.00; a refunded note
// says so.
TEST_F(PaymentLists, ACreditNotesRowIsListedAsTheNoteAndLeftOutOfTheTotal) {
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        // The rows from SetUp go first, so that the three payments below are the only ones in the
        // lists and the expected labels and sums can be exact.
        exec(QStringLiteral("DELETE FROM ") + s->table);
        const QString notes = s->customer ? QStringLiteral("FENT_AF") : QStringLiteral("FENT_AF_FR");
        const QString prefix = s->customer ? QStringLiteral("AF") : QStringLiteral("AF_F");
        // Mode 2 "Terme", 1 "Chèque".
        for (const auto& [id, mp] : {std::pair{1, 2}, std::pair{2, 1}})
            rows::Header(conn(), notes, id, QStringLiteral("0000%1").arg(id), day(3, 1),
                         {{s->customer ? "ID_CLIENT" : "ID_FOUR", party(*s)}, {"MP", mp}, {"AVOIR", -1}});
        payment(*s, 1, party(*s), day(2, 1), QStringLiteral("5000"));
        // The reference is the prefix followed by the note's number, which ties the row to the
        // header inserted above: AF00001 for a customer, AF_F00001 for a supplier. Without a
        // matching header the row could not be checked as a note.
        payment(*s, 2, party(*s), day(3, 1), QStringLiteral("1190"), prefix + QStringLiteral("00001"));
        payment(*s, 3, party(*s), day(3, 2), QStringLiteral("30"), prefix + QStringLiteral("00002"), 1);
        // The same checks run on the one-party list, then on the every-party list; the w printed
        // with a failure tells which of the two it was.
        for (int w = 0; w < 2; ++w) {
            // The owners are declared outside the branches because grid and total point into the
            // window, which has to live until the last check of this pass.
            std::unique_ptr<TPaymentList> one;
            std::unique_ptr<TfrmListVRS_Glob> all;
            TListFrame* grid = nullptr;
            QLabel* total = nullptr;
            if (w == 0) {
                one = list(*s, party(*s));
                grid = one->List;
                total = one->lTotal;
            } else {
                all = global(*s);
                grid = all->List;
                total = all->lTotal;
            }
            ASSERT_EQ(grid->rowCount(), 3);
            QStringList labels;
            for (int r = 0; r < grid->rowCount(); ++r) labels << grid->value(r, QStringLiteral("LIBELLE")).toString();
            // Newest first: the refunded note of 2 March, the note on credit of 1 March, then the
            // plain payment of 1 February. Only the note with mode 1 carries the words about its
            // refund.
            EXPECT_EQ(labels,
                      QStringList({QStringLiteral("AVOIR FIN. N° 00002 remboursé par chèque"),
                                   QStringLiteral("AVOIR FIN. N° 00001"), QStringLiteral("VERS. ESPECE")}))
                << w;
            EXPECT_EQ(total->text(), QStringLiteral("Total : 5 000.00")) << w;
            // the amounts column adds up to it; the notes stand in their own
            Money amounts, notes;
            for (int r = 0; r < grid->rowCount(); ++r) {
                amounts += grid->value(r, QStringLiteral("MONTANT")).value<Money>();
                notes += grid->value(r, QStringLiteral("AVOIR")).value<Money>();
            }
            EXPECT_EQ(amounts, Money(5000)) << w;
            EXPECT_EQ(notes, Money(1220)) << w;
        }
    }
}

// The every-party list shows its rows first; its count and total follow from
// the background, at opening, after a new period (the newest one asked wins)
// and after a deletion.
TEST_F(PaymentLists, TheGlobalListsFiguresFollowTheirRows) {
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        const qint64 base = s->customer ? 100 : 200;
        // Built by hand instead of through global(), which waits for the background work and would
        // hide the state before the figures arrive.
        auto w = std::make_unique<TfrmListVRS_Glob>();
        w->Side = s->code;
        w->Prepare();
        QLabel* count = w->List->statusPanel(QStringLiteral("pnlCount"));
        // Joins the count panel and the total label, so one comparison covers both. While the
        // figures are pending the count is empty, which leaves the bar followed by the pending
        // text.
        const auto shown = [&] { return count->text() + QLatin1Char('|') + w->lTotal->text(); };
        EXPECT_EQ(w->List->rowCount(), 4);
        EXPECT_TRUE(w->FiguresPending());
        EXPECT_EQ(shown(), QLatin1Char('|') + TListTotal::PendingText());
        WaitForBackgroundWork();
        EXPECT_FALSE(w->FiguresPending());
        EXPECT_EQ(shown(), QStringLiteral("4 Versements|Total : 1 067.75"));
        EXPECT_EQ(figures(w->Count(), w->Total()), sqlTotal(*s, day(1, 1), day(12, 31)));
        // Two periods asked in a row: the figures are those of the second one.
        w->edDateD->setDate(day(1, 1));
        w->edDateF->setDate(day(1, 31));
        // January alone would give one row and 100.25. The second period is asked before any wait,
        // so the January answer may still be on its way; if it were kept, the check after the wait
        // would show it.
        clickButton(w.get(), QStringLiteral("btnPost"));
        w->edDateD->setDate(day(3, 1));
        w->edDateF->setDate(day(12, 31));
        clickButton(w.get(), QStringLiteral("btnPost"));
        // The rows already belong to the second period while the total is still pending: -40 +
        // 7.50 + 1000, which makes 967.50 once the background work is done.
        EXPECT_EQ(w->List->rowCount(), 3);
        EXPECT_EQ(w->lTotal->text(), TListTotal::PendingText());
        WaitForBackgroundWork();
        EXPECT_EQ(shown(), QStringLiteral("3 Versements|Total : 967.50"));
        EXPECT_EQ(figures(w->Count(), w->Total()), sqlTotal(*s, day(3, 1), day(12, 31)));
        // A payment entered by hand deleted from the list.
        w->List->refresh(QVariant(base + 4));
        box.push(mrYes);
        w->List->execute(w->mnDelete);
        ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3").arg(s->table, s->idField).arg(base + 4)),
                  0);
        EXPECT_EQ(w->List->rowCount(), 2);
        WaitForBackgroundWork();
        EXPECT_EQ(shown(), QStringLiteral("2 Versements|Total : 960.00"));
        EXPECT_EQ(figures(w->Count(), w->Total()), sqlTotal(*s, day(3, 1), day(12, 31)));
    }
}

// A payment added through the window the list opens counts at once, in the
// one-party list and in the list of every party.
TEST_F(PaymentLists, APaymentAddedFromTheListCountsAtOnce) {
    // Makes the step that plays the user in the payment window: new record, date, amount, save.
    // The date of 2 April lies inside the period the lists open with, so the new row has to appear
    // in them.
    auto addPayment = [this](const char* amount) {
        return [this, amount](QDialog* d) {
            auto* w = qobject_cast<TPaymentWindow*>(d);
            // EXPECT and a plain return, because the ASSERT macros return nothing and so cannot be
            // used in a function that returns a value.
            EXPECT_TRUE(w);
            if (!w) return int(QDialog::Rejected);
            RunAction([&] { w->Record->newRecord(); });
            typeInto(w, QStringLiteral("edDate"), FormatDate(day(4, 2)));
            typeInto(w, QStringLiteral("edMontant"), QString::fromLatin1(amount));
            EXPECT_TRUE(w->Record->save()) << box.texts().join(QLatin1Char('|')).toStdString();
            // The window closes as rejected although the payment was saved, so the list has to
            // pick up the new row whatever result the window gives.
            return int(QDialog::Rejected);
        };
    };
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        auto one = list(*s, party(*s));
        ASSERT_EQ(one->lTotal->text(), QStringLiteral("Total : 1 060.25"));
        {
            // The script lives in its own block, so it is gone before the next one for the
            // every-party list is made.
            ModalScript modal({addPayment("200")});
            one->List->execute(one->mnModif);
            // Stops the test if no window was opened; the totals below would then fail for a
            // reason that has nothing to do with them.
            ASSERT_EQ(modal.shown.size(), 1);
        }
        EXPECT_EQ(one->List->rowCount(), 4);
        EXPECT_EQ(one->lTotal->text(), QStringLiteral("Total : 1 260.25"));
        EXPECT_EQ(one->List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("4 Versements"));
        EXPECT_EQ(figures(one->Count(), one->Total()), sqlTotal(*s, day(1, 1), day(12, 31), party(*s)));

        auto all = global(*s);
        all->List->refresh();
        {
            ModalScript modal({addPayment("40")});
            all->List->execute(all->mnModif);
            ASSERT_EQ(modal.shown.size(), 1);
        }
        WaitForBackgroundWork();
        EXPECT_EQ(all->List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("6 Versements"));
        EXPECT_EQ(figures(all->Count(), all->Total()), sqlTotal(*s, day(1, 1), day(12, 31)));
        // The 200 added through the one-party list is in the same table, so this list starts at
        // 1267.75 with five rows, and the 40 makes it 1307.75 with six.
        EXPECT_EQ(all->lTotal->text(), QStringLiteral("Total : 1 307.75"));
    }
}

TEST_F(PaymentLists, OpenedWithoutAPartyTheListIsEmptyAndItsPartyCommandsAreOff) {
    // The tables do hold customer payments at this point, so no rows means that -1 matches no
    // party, not that there was nothing to list.
    auto w = list(CustomerPayments(), -1);
    EXPECT_EQ(w->List->rowCount(), 0);
    EXPECT_EQ(w->Count(), 0);
    for (QAction* a : {w->mnModif, w->mnSolde, w->mnCA, w->mnPrintList, w->mnSituation})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(w->btnPrint->isEnabled());
    // With a party, its commands and its statement are offered.
    auto chosen = list(CustomerPayments(), 7);
    EXPECT_TRUE(chosen->mnModif->isEnabled());
    EXPECT_TRUE(chosen->mnSolde->isEnabled());
    EXPECT_TRUE(chosen->mnSituation->isEnabled());
}

// The every-party list shows its labels whole at the window's own size (a
// cheque's label with its bank and number is the longest a shop writes).
TEST_F(PaymentLists, TheGlobalListShowsItsLabelsWhole) {
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        // The long label is written before the window is built, so the list reads it with its
        // first rows. Only row base + 4 gets it; the others keep shorter labels.
        exec(QStringLiteral("UPDATE %1 SET LIBELLE = 'Chq BANQUE EXTERIEURE ALGERIE N° 0012345' WHERE %2 = %3")
                 .arg(s->table, s->idField)
                 .arg(s->customer ? 104 : 204));
        auto w = global(*s);
        // The window is shown and its events processed before measuring, because the column widths
        // depend on a layout that is only done once it is visible.
        w->show();
        QApplication::processEvents();
        TListFrame* list = w->List;
        const int col = list->model()->fieldIndex(QStringLiteral("LIBELLE"));
        ASSERT_GE(col, 0);
        const QFontMetrics fm(list->grid()->font());
        int widest = 0;
        for (int r = 0; r < list->rowCount(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(list->model()->index(r, col).data().toString()));
        // Compares the column with the bare width of the widest text in the grid's own font,
        // without any cell margin, so this is the least width that can pass.
        EXPECT_GE(list->grid()->columnWidth(col), widest) << "window " << w->width();
        w->hide();
    }
}

TEST_F(PaymentLists, TheGlobalListSortsOnItsOwnColumnsOnly) {
    auto w = global(CustomerPayments());
    // Reads the top row's amount, enough to tell the direction: -40 is the smallest of the year
    // and 1000 the largest.
    const auto first = [&] { return w->List->value(0, QStringLiteral("MONTANT")).value<Money>(); };
    EXPECT_TRUE(w->List->sortBy(QStringLiteral("MONTANT")));
    EXPECT_EQ(first(), Money::fromString(QStringLiteral("-40")));
    EXPECT_TRUE(w->List->sortBy(QStringLiteral("MONTANT")));
    EXPECT_EQ(first(), Money::fromString(QStringLiteral("1000")));
    // Another column sorts ascending at its first click.
    EXPECT_TRUE(w->List->sortBy(QStringLiteral("NOM")));
    EXPECT_EQ(w->List->value(0, QStringLiteral("NOM")).toString().trimmed(), QStringLiteral("ALPHA"));
    // A field that is not a column of this list is refused, and so is any text that is not a plain
    // column name, since a sort name ends up in the ORDER BY of a query. The count of five
    // includes the row of the year before, so the whole table is still there.
    EXPECT_FALSE(w->List->sortBy(QStringLiteral("USERID")));
    EXPECT_FALSE(w->List->sortBy(QStringLiteral("DATE_VCR; DELETE FROM FVCR")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FVCR")), 5);
    // The figures stay those of the period.
    EXPECT_EQ(figures(w->Count(), w->Total()), sqlTotal(CustomerPayments(), day(1, 1), day(12, 31)));
}

// Sorted on the amount, up then down, a period of the every-party list shows
// its rows by amount, equal amounts by number, whatever the order they were
// written in, each with its party's name (none for a party that is gone): the
// rows, names and order of the payments joined to their parties and sorted by
// the engine without any index.
TEST_F(PaymentLists, TheGlobalListSortedOnTheAmountKeepsItsRowsAndTheirOrder) {
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        const qint64 base = s->customer ? 100 : 200;
        // Ids are inserted out of order and several amounts are equal, so that neither insertion
        // order nor date order gives the expected result by chance. Row base + 8 is dated
        // September and stays outside the period; row base + 10 has a party id, 999, that has no
        // record.
        payment(*s, base + 9, party(*s), day(4, 2), QStringLiteral("7.5"));
        payment(*s, base + 6, party(*s), day(5, 20), QStringLiteral("7.5"));
        payment(*s, base + 8, party(*s), day(9, 1), QStringLiteral("7.5"));
        payment(*s, base + 7, party(*s), day(4, 1), QStringLiteral("1000"));
        payment(*s, base + 10, 999, day(4, 3), QStringLiteral("7.5"));
        auto w = global(*s);
        w->edDateD->setDate(day(3, 1));
        w->edDateF->setDate(day(6, 30));
        w->RunList();
        // Writes the rows in the order shown as id|amount|name, separated by spaces, the same text
        // the query below builds.
        const auto shown = [&] {
            QStringList rows;
            for (int r = 0; r < w->List->rowCount(); ++r)
                rows << w->List->value(r, s->idField).toString() + QLatin1Char('|') +
                        w->List->value(r, QStringLiteral("MONTANT")).value<Money>().toString(2) + QLatin1Char('|') +
                        w->List->value(r, QStringLiteral("NOM")).toString().trimmed();
            return rows.join(QLatin1Char(' '));
        };
        // Adding 0 turns a column into an expression that a plain index on it cannot serve, so the
        // engine has to sort the rows itself. The id stays ascending in both directions: for
        // customers, descending gives 103, 107, then 104, 106, 109, 110, then 102. The LEFT JOIN
        // with COALESCE keeps a payment whose party is gone, with an empty name.
        const auto engine = [&](const char* direction) {
            return sqltest::column(conn(),
                                   QStringLiteral("SELECT A.%1 || '|' || CAST(A.MONTANT AS NUMERIC(15,2)) || '|' "
                                                  "|| COALESCE(TRIM(B.NOM), '') FROM %2 A LEFT JOIN %7 B ON B.%8 + 0 "
                                                  "= A.%8 WHERE A.%3 + 0 BETWEEN '%4' AND '%5' ORDER BY A.MONTANT "
                                                  "+ 0 %6, A.%1 + 0")
                                       .arg(s->idField, s->table, s->dateField, day(3, 1).toString(Qt::ISODate),
                                            day(6, 30).toString(Qt::ISODate), QLatin1String(direction), s->partyTable,
                                            s->partyField))
                .join(QLatin1Char(' '));
        };
        ASSERT_TRUE(w->List->sortBy(QStringLiteral("MONTANT")));
        EXPECT_EQ(shown(), engine("ASC"));
        // Four of the five rows added here fall in the period, with the three from SetUp dated
        // March to June.
        EXPECT_EQ(w->List->rowCount(), 7);
        EXPECT_TRUE(shown().contains(QStringLiteral("%1|1000.00|%2").arg(base + 7).arg(partyName(*s))));
        // The space after the bar is the one between rows, so this finds the row only when its
        // name is empty.
        EXPECT_TRUE(shown().contains(QStringLiteral("%1|7.50| ").arg(base + 10)));
        ASSERT_TRUE(w->List->sortBy(QStringLiteral("MONTANT")));
        EXPECT_EQ(shown(), engine("DESC"));
    }
}

TEST_F(PaymentLists, DeleteRefusalsInEveryList) {
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        const qint64 base = s->customer ? 100 : 200;
        auto one = list(*s, party(*s));
        auto all = global(*s);
        // A row a document wrote: the customer lists point to the invoice, the
        // supplier lists say it short, the global list as its side's own list.
        one->List->refresh(QVariant(base + 3));
        all->List->refresh(QVariant(base + 3));
        // No answer is queued for these two deletions: a row written by a document is refused with
        // a message and no question, so one text per list is expected.
        box.calls.clear();
        one->List->execute(one->mnDelete);
        all->List->execute(all->mnDelete);
        const QString generated = s->customer
            ? QStringLiteral(
                  "Ce versement est généré automatiquement ! \r\rSuppression impossible.\rSi vous voulez le "
                  "supprimer, changer le mode de paiement à Terme de la facture qui l'a généré et enregistrer.")
            : QStringLiteral("Ce versement est généré automatiquement ! \rSuppression impossible.");
        EXPECT_EQ(box.texts(), (QStringList{generated, generated}));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3").arg(s->table, s->idField).arg(base + 3)),
                  1);
        // A payment entered by hand goes after the question; the figures follow.
        one->List->refresh(QVariant(base + 2));
        box.calls.clear();
        box.push(mrYes);
        one->List->execute(one->mnDelete);
        EXPECT_EQ(box.texts(), QStringList{kConfirmDelete});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3").arg(s->table, s->idField).arg(base + 2)),
                  0);
        // The one-party list starts with three rows, and only the hand-entered cheque of -40 goes;
        // the refused row base + 3 still counts.
        EXPECT_EQ(one->Count(), 2);
    }
}

TEST_F(PaymentLists, WithoutTheRightToChangeSavedPaymentsNoListDeletes) {
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        denyOldRight(*s);
        const qint64 id = (s->customer ? 100 : 200) + 1;
        auto one = list(*s, party(*s));
        auto all = global(*s);
        one->List->refresh(QVariant(id));
        all->List->refresh(QVariant(id));
        box.calls.clear();
        // A Yes is ready for each list, so if the question were asked it would be accepted and the
        // row would go, and the count below would show it. The expected texts hold only the two
        // refusals.
        box.push(mrYes);
        box.push(mrYes);
        one->List->execute(one->mnDelete);
        all->List->execute(all->mnDelete);
        EXPECT_EQ(box.texts(), (QStringList{s->listRightDelete, s->listRightDelete}));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3").arg(s->table, s->idField).arg(id)), 1);
        // Without the write right the command is off and refused.
        denyWrite(s->globalListRight);
        // A new window is opened after the write right is taken away. Its button is off, and
        // triggering the command anyway has to give the refusal message as well.
        auto denied = global(*s);
        EXPECT_FALSE(denied->List->button(denied->mnDelete)->isEnabled());
        box.calls.clear();
        denied->List->trigger(denied->mnDelete);
        EXPECT_EQ(box.texts(), QStringList{kDenied});
    }
    // The loop compares the messages with the side's own field, which would pass with any wording;
    // these two lines fix the wording itself.
    EXPECT_EQ(CustomerPayments().listRightDelete, QStringLiteral("Le Versement ne peut pas être supprimé !"));
    EXPECT_EQ(SupplierPayments().listRightDelete, kRightRefusesDelete);
}

TEST_F(PaymentLists, BalanceAndTurnoverMessagesGiveTheFiguresOfTheBalanceFunctions) {
    const QDate today = QDate::currentDate();
    for (const PaymentSide* s : kListSides) {
        SCOPED_TRACE(s->table.toStdString());
        // A payment of today just before midnight counts.
        payment(*s, s->customer ? 150 : 250, party(*s), today, QStringLiteral("12.34"), QString(), 0,
                QTime(23, 59, 58));
        const PartySide side = s->customer ? PartySide::Customer : PartySide::Supplier;
        const Money balance = PartyBalanceAt(conn(), side, party(*s), today, QTime(), year());
        const Money turnover = PartyTurnoverTo(conn(), side, party(*s), today);
        auto w = list(*s, party(*s));
        const QString head = QStringLiteral(", au ") + FormatDate(today) + QStringLiteral(", est de : \r");
        EXPECT_EQ(w->BalanceMessage(),
                  QStringLiteral("Le solde de M. ") + partyName(*s) + head + FormatCurrency(balance));
        EXPECT_EQ(w->TurnoverMessage(),
                  QStringLiteral("Le Chiffre d'affaire de M. ") + partyName(*s) + head + FormatCurrency(turnover));
        // Without documents the balance is minus every payment up to today.
        const Money paid = Money::fromString(text(QStringLiteral("SELECT SUM(MONTANT) FROM %1 WHERE %2=%3 AND %4<='%5'")
                                                      .arg(s->table, s->partyField)
                                                      .arg(party(*s))
                                                      .arg(s->dateField, today.toString(Qt::ISODate))));
        EXPECT_EQ(balance, Money() - paid);
    }
}

TEST_F(PaymentLists, TheSubsystemRegistersItsMenuItemsAndOpeners) {
    // Has to run first: the handlers looked up below are the ones it registers.
    RegisterFinanceMenu();
    for (const char* item : {"mnListVCR", "mnListVFR", "mnListVRS_Glob_C", "mnListVRS_Glob_F"})
        EXPECT_TRUE(RegisteredMenuHandler(QLatin1String(item))) << item;
    EXPECT_TRUE(HasDocOpener(QStringLiteral("FVCR")));
    EXPECT_TRUE(HasPartyOpener(QStringLiteral("FVFR")));
    // A payment opened by its id shows in its party's window.
    ModalScript modal;
    qint64 shownParty = 0, shownId = 0;
    QString shownName;
    // The values are copied out while the window exists and compared after the call, when it may
    // be gone. Prepare is called here before reading them, so that the window has loaded the
    // payment it was opened on.
    modal.push([&](QDialog* d) {
        auto* w = qobject_cast<TPaymentWindow*>(d);
        if (!w) return int(QDialog::Rejected);
        w->Prepare();
        shownParty = w->IdParty;
        shownId = w->IdPayment;
        shownName = w->lNom->text();
        return int(QDialog::Rejected);
    });
    // Only the payment's id is given. Row 204 is the supplier row base + 4, so the window has to
    // find party 6 and its name from the payment itself.
    EXPECT_TRUE(OpenDocumentOf(QStringLiteral("FVFR"), nullptr, 204));
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmVFR")});
    EXPECT_EQ(shownParty, 6);
    EXPECT_EQ(shownId, 204);
    EXPECT_EQ(shownName, QStringLiteral("DELTA"));
    // An id that no payment has makes the opener return false.
    EXPECT_FALSE(OpenDocumentOf(QStringLiteral("FVCR"), nullptr, 77777));
}

} // namespace
