/*
 * Extends the invoice fixture with the rows and print settings that counter documents need, and
 * adds small functions that build invoice lines and measure items on a printed page. SetUp runs
 * the base fixture first, then sets the working context, inserts the rows, corrects their ids and
 * commits. Tests then add documents, may move them in time with setMoment, and read positions from
 * the pages by item name.
 */
#pragma once
// A small counter dossier: a customer with an opening balance, packed articles
// with their crates, a driver; helpers to read texts of a page model.
#include <QString>
#include <vector>
#include "InvoiceTestUtil.h"
#include "PageReading.h"
#include "report/PageModel.h"

class CounterDbTest : public InvoiceDbTest {
protected:
    void SetUp() override {
        InvoiceDbTest::SetUp();
        WorkingContext& wc = WC();
        // The context is held by reference, so these assignments act on the settings that the code
        // under test reads, and the layout does not hang on whatever defaults they had.
        wc.SlipPaper = 0;
        wc.PrintSlipHeader = true;
        wc.PrintSlipNumber = true;
        wc.PrintLineNumbers = true;
        wc.PrintHorizLines = true;
        wc.PrintOldBalance = true;
        wc.PrintPhoneOnSlip = false;
        wc.QtyColumnPos = 1;
        wc.DocNumberFormat = 0;
        wc.SortSlipByLocation = false;
        wc.CompanyPhone = QStringLiteral("025 00 00 00");
        // Works on a customer row already there: an UPDATE that matches no row raises no error and
        // would leave the opening balance unset.
        exec("UPDATE FCL SET OLDSOLDE = 1000 WHERE ID_CLIENT = 500");
        exec("INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (1, 1, 'Casier 12 bouteilles')");
        exec("INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (2, 2, 'Caisse bois')");
        // 9010 and 9011 travel in crates of type 1, 9012 in wooden boxes
        exec("INSERT INTO FART (ID_ART, DESIG, COND, ID_EMBALLAGE, TVA) VALUES (9010, 'Limonade 1L', 12, 1, 19)");
        exec("INSERT INTO FART (ID_ART, DESIG, COND, ID_EMBALLAGE, TVA) VALUES (9011, 'Eau 1.5L', 6, 1, 9)");
        exec("INSERT INTO FART (ID_ART, DESIG, COND, ID_EMBALLAGE, TVA) VALUES (9012, 'Tomates', 0, 2, 0)");
        exec("INSERT INTO FCHAUF (ID_CHAUF, NOM) VALUES (3, 'BENALI Karim')");
        // the insert triggers number these rows: the fixture's ids are set afterwards
        exec("UPDATE FEMB SET ID_EMB = NO_ORD WHERE LIBELLE IN ('Casier 12 bouteilles', 'Caisse bois')");
        // Found by name, because the id given in the INSERT may have been replaced by the
        // trigger's.
        exec("UPDATE FCHAUF SET ID_CHAUF = 3 WHERE NOM = 'BENALI Karim'");
        conn().Commit();
    }
    // Hides the base method of the same name to accept plain literals, decoded as UTF-8.
    void exec(const char* sql) { SessionFixture::exec(QString::fromUtf8(sql)); }
    // Changes date and time of an existing document and commits at once, so that other
    // transactions can see the new moment.
    void setMoment(qint64 id, const QDate& d, const QTime& t) {
        fb::Query q(conn(), QStringLiteral("UPDATE FENT SET DFACT = :D, HFACT = :H WHERE ID_FACT = :ID"));
        q.ParamByName("D").AsDate(d);
        q.ParamByName("H").AsTime(t);
        q.ParamByName("ID").AsInteger(id);
        q.ExecSQL();
        conn().Commit();
    }
};

// Only the article and quantity are required. The line kind stays at the default of InvoiceLine,
// and quantities, prices and rates travel as text, so no binary fraction creeps in.
inline InvoiceLine Art(qint64 art, const char* qte, const char* pu = "100", const char* tva = "19",
                       const char* rem = "0", const char* desig = "") {
    InvoiceLine l;
    l.art = art;
    l.qte = QString::fromLatin1(qte);
    l.pu = QString::fromLatin1(pu);
    l.tva = QString::fromLatin1(tva);
    l.remise = QString::fromLatin1(rem);
    l.desig = QString::fromUtf8(desig);
    return l;
}

// Returns -1 when no item has the name, so a missing item fails a comparison of positions instead
// of dereferencing null.
inline double LeftOf(const report::Page& p, const char* name) {
    const report::Item* i = p.findNamed(QString::fromLatin1(name));
    return i ? i->rect.left() : -1;
}
inline double WidthOf(const report::Page& p, const char* name) {
    const report::Item* i = p.findNamed(QString::fromLatin1(name));
    return i ? i->rect.width() : -1;
}
