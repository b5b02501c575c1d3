// Text against its box on the page model: every registered layout printed with
// long values (names, designations, amounts), then the papers whose columns
// were too narrow or whose rules crossed their texts.
#include <gtest/gtest.h>
#include "CounterTestUtil.h"
#include "TextFit.h"
#include "printing/RptLayout.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"

namespace {

// Gives the test below a document with id 1 in each table family, so that a layout can be asked
// for number 1 without knowing which tables it reads.
class TextFit : public CounterDbTest {
protected:
    // One document of each table family, id 1, with long values: names and
    // designations of 40 characters and more, amounts in the millions.
    void addLongDocuments() {
        WorkingContext& wc = WC();
        wc.CompanyStatut = QStringLiteral("SOCIETE DE DISTRIBUTION ALIMENTAIRE DU CENTRE");
        wc.CompanyActivity = QStringLiteral("Commerce de gros de produits alimentaires");
        const QString desig = QStringLiteral("Huile de tournesol raffinee bouteille 5L");
        fb::Connection& c = conn();
        // Customer 500 and article 9001 are already in the test database, so their rows are
        // lengthened in place. The supplier and article 1 are inserted.
        sqltest::exec(c,
                      QStringLiteral("UPDATE FCL SET NOM = 'ETABLISSEMENTS COMMERCIAUX BENALI ET FRERES' "
                                     "WHERE ID_CLIENT = 500"));
        sqltest::exec(c,
                      QStringLiteral("UPDATE FART SET DESIG = 'Huile de tournesol raffinee bouteille 5L', "
                                     "CODE_B = '6130000000015', P_VENTE = 123456.78 WHERE ID_ART = 9001"));
        rows::Supplier(c, 600, QStringLiteral("ENTREPRISE NATIONALE DES CORPS GRAS SPA"));
        rows::Article(c, 1, desig, {{"CODE_B", "6130000000015"}, {"P_VENTE", "123456.78"}, {"TVA", "19"}});
        c.Commit();
        // The amounts are chosen for their width: 9876543.21 + 1876543.21 + 12345.67 gives
        // 11765432.09, eight digits before the decimals.
        InvoiceHeader h;
        h.mtht = "9876543.21";
        h.mttva = "1876543.21";
        h.mttmb = "12345.67";
        addInvoice(1, h,
                   {Art(9001, "1234.5", "98765.43", "19", "5", "Huile de tournesol raffinee bouteille 5L"),
                    Art(9010, "24", "50"), Art(9011, "6", "40")});
        // Each row pairs a header table with its line table and names the column and number of its
        // party: customers use 500, suppliers the 600 inserted above.
        struct Kind {
            const char *header, *detail, *party;
            qint64 id;
        } kinds[] = {{"FENT_L", "FDET_L", "ID_CLIENT", 500},         {"FENT_P", "FDET_P", "ID_CLIENT", 500},
                     {"FENT_C_CLT", "FDET_C_CLT", "ID_CLIENT", 500}, {"FENT_PC", "FDET_PC", "ID_CLIENT", 500},
                     {"FENT_H", "FDET_H", "ID_FOUR", 600},           {"FENT_C", "FDET_C", "ID_FOUR", 600},
                     {"FENT_DP", "FDET_DP", "ID_FOUR", 600}};
        // the amounts of the header, where its table has the column
        auto has = [&](const char* table, const char* column) {
            // Asks Firebird's own catalogue whether the table has the column. The families do not
            // share one set of columns, and an INSERT naming a missing one would fail.
            return sqltest::scalar(c,
                                   QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                                  "RDB$RELATION_NAME = '%1' AND RDB$FIELD_NAME = '%2'")
                                       .arg(QLatin1String(table), QLatin1String(column))) > 0;
        };
        for (const Kind& k : kinds) {
            rows::Values v;
            v.insert(QLatin1String(k.party), k.id);
            // The third letter picks the amount: "MTHT" has an H there and gets 9876543.21,
            // "MTTVA" has a T and gets 1876543.21.
            for (const char* col : {"MTHT", "MTTVA"})
                if (has(k.header, col)) v.insert(QLatin1String(col), col[2] == 'H' ? "9876543.21" : "1876543.21");
            rows::Header(c, QLatin1String(k.header), 1, QStringLiteral("00123"), QDate(2024, 3, 15), v);
            // the lines, with the columns their table has
            auto line = [&](int num, qint64 art, const char* qte, const char* price, const QString& text) {
                const rows::Values all = {{"ID_FACT", 1}, {"NUM", num},      {"ID_ART", art},
                                          {"QTE", qte},   {"P_UNIT", price}, {"TVA", "19"},
                                          {"CTL", "1"},   {"AVOIR", 1},      {"DESIG", text}};
                // This v holds the line's values and hides the header's v of the outer loop, so
                // header columns cannot slip into the line.
                rows::Values v;
                for (auto it = all.begin(); it != all.end(); ++it)
                    if (has(k.detail, it.key().toLatin1().constData())) v.insert(it.key(), it.value());
                rows::Insert(c, QLatin1String(k.detail), v);
            };
            line(1, 9001, "1234.5", "98765.43", desig);
            // The second line has an empty designation, so layouts also meet a line without a text
            // of its own.
            line(2, 9010, "24", "50", QString());
        }
    }
};

TEST_F(TextFit, EveryRegisteredLayoutKeepsItsTextsInTheirBoxes) {
    addLongDocuments();
    QStringList misfits, printed;
    // Goes through the registry and not a fixed list, so a newly registered layout is tried here
    // without a change to the test.
    for (const QString& name : RegisteredLayouts()) {
        auto l = CreateLayout(name);
        ASSERT_TRUE(l);
        l->Unattended = true;
        // Layouts name their document field differently. SetField returns false for a name it does
        // not take, and Id is then tried instead of IdFact.
        if (!l->SetField(QStringLiteral("IdFact"), QStringLiteral("1")))
            l->SetField(QStringLiteral("Id"), QStringLiteral("1"));
        try {
            if (!l->DocumentExists()) continue;
            const report::ReportPages pages = l->Pages();
            printed << name;
            // Misfits are collected with the layout's name and reported together at the end, so
            // one run shows them all.
            for (const QString& m : TextMisfits(pages)) misfits << name + QStringLiteral(" ") + m;
        } catch (const std::exception&) {
            continue; // a layout over another document family
        }
    }
    // A layout that has no document 1 or throws is skipped without a failure. This lower limit
    // keeps the test from passing when most layouts drop out that way, and the message lists the
    // ones that did print.
    EXPECT_GE(printed.size(), 20) << printed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
}

} // namespace
