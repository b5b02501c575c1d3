/*
 * Builds Paradox tables on disk as fixtures for tests. Column layouts are declared once as
 * constants, and a shared writer pairs a layout with literal rows, fills a ParadoxTable and hands
 * it to WriteParadoxTable. One larger function uses both to lay down a consistent set of books
 * across two folders. Values are matched to columns by position alone, so changing a layout means
 * changing the rows written with it. The figures are linked between tables too: line totals, tax,
 * invoice headers and payments have to be changed together.
 */
#pragma once
// Tables of the earlier edition written as Paradox files with pxlib, for the
// migration's tests.
#include <QDate>
#include <QDir>
#include <QVariantList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>
#include "platform/ParadoxTable.h"

namespace oldtables {

// The lengths used with these below are constant except for alpha: a date takes 4, a number 8 and
// a logical 1, while an alpha column gives its own width in characters.
constexpr char A = 0x01, D = 0x02, N = 0x06, L = 0x09; // alpha, date, number, logical

// Keeps only a pointer to the name, so the name must outlive the layout; the string literals used
// here do.
struct Col {
    const char* name;
    char type;
    int length;
};

// Each row must give its values in the order of `cols`, one per column; nothing here compares the
// two. ASSERT_TRUE needs a function returning void, and on failure it leaves only this one: a
// caller such as writeShopYear goes on to its next table, with the test already marked as failed.
inline void writeTable(const QString& folder, const QString& file, const std::vector<Col>& cols,
                       std::initializer_list<QVariantList> rows) {
    ParadoxTable t;
    for (const Col& c : cols) t.fields.push_back({QString::fromLatin1(c.name), c.type, c.length});
    for (const QVariantList& r : rows) t.rows.push_back(r);
    QString error;
    ASSERT_TRUE(WriteParadoxTable(QDir(folder).filePath(file), t, &error)) << error.toStdString();
}

// The supplier table, with the suppliers' codes; the article table.
inline const std::vector<Col> kFourCols = {{"CODE", A, 6},    {"NOM_FR", A, 30}, {"CONTACT", A, 20}, {"ADR_FR", A, 30},
                                           {"VILLE", A, 20},  {"WIL_FR", A, 20}, {"TPH_FR", A, 15},  {"FAX_FR", A, 15},
                                           {"MFI_FR", A, 15}, {"NRC_FR", A, 15}};
inline const std::vector<Col> kFartCols = {
    {"CODE", A, 8}, {"DESIG", A, 40}, {"TVA", N, 8}, {"QT_ST", N, 8}, {"P_HA", N, 8}};

// Sales invoices and their lines.
inline const std::vector<Col> kFentCols = {{"NOFACT", A, 6}, {"DFACT", D, 4},    {"CLIENT", A, 6}, {"MP", A, 2},
                                           {"BNQ", A, 20},   {"CHQ", A, 20},     {"AVOIR", L, 1},  {"MTHT", N, 8},
                                           {"MTTVA", N, 8},  {"MTREMISE", N, 8}, {"MTTMB", N, 8}};
inline const std::vector<Col> kFdetCols = {{"NOFACT", A, 6}, {"NO", A, 3},     {"CODE", A, 8}, {"DESIG", A, 40},
                                           {"QTE", N, 8},    {"P_UNIT", N, 8}, {"TVA", N, 8}};
// Purchases and their lines.
inline const std::vector<Col> kHfactCols = {{"NOFACT", A, 6},    {"DFACT", D, 4}, {"FOUR", A, 6}, {"NOFACTFOUR", A, 10},
                                            {"DFACTFOUR", D, 4}, {"MP", A, 2},    {"BNQ", A, 20}, {"CHQ", A, 20},
                                            {"REMISE", N, 8},    {"AVOIR", L, 1}, {"MTHT", N, 8}, {"MTTVA", N, 8},
                                            {"MTREMISE", N, 8},  {"MTTMB", N, 8}};
inline const std::vector<Col> kHfdetCols = {{"NOFACT", A, 6}, {"CODE", A, 8}, {"QTE", N, 8},
                                            {"P_UNIT", N, 8}, {"TVA", N, 8},  {"CTL", A, 1}};
// Pro-formas and delivery notes, and their lines.
inline const std::vector<Col> kFentpCols = {{"NOFACT", A, 6}, {"DFACT", D, 4},    {"CLIENT", A, 6},
                                            {"MP", A, 2},     {"REMISE", N, 8},   {"MTHT", N, 8},
                                            {"MTTVA", N, 8},  {"MTREMISE", N, 8}, {"MTTMB", N, 8}};
inline const std::vector<Col> kFdetpCols = {{"NOFACT", A, 6}, {"NO", A, 3},     {"CODE", A, 8}, {"DESIG", A, 40},
                                            {"QTE", N, 8},    {"P_UNIT", N, 8}, {"TVA", N, 8},  {"CTL", A, 1}};
inline const std::vector<Col> kFentblCols = {{"NOFACT", A, 6}, {"DFACT", D, 4}, {"CLIENT", A, 6},
                                             {"MTHT", N, 8},   {"MTTVA", N, 8}, {"NB", A, 30}};
inline const std::vector<Col> kFdetblCols = {{"NOFACT", A, 6}, {"CODE", A, 8}, {"DESIG", A, 40}, {"QTE", N, 8},
                                             {"P_UNIT", N, 8}, {"TVA", N, 8},  {"CTL", A, 1}};
// Opening stock, payments and balances.
inline const std::vector<Col> kSiCols = {{"CODE", A, 8}, {"SI", N, 8}};
// CHQ is a logical here but a 20-character text in the invoice and purchase headers.
inline const std::vector<Col> kVcrCols = {{"CD_CLIENT", A, 6}, {"LIBELLE", A, 30}, {"ID", A, 7},
                                          {"VDATE", D, 4},     {"CHQ", L, 1},      {"MONTANT", N, 8}};
inline const std::vector<Col> kVfrCols = {{"CD_FOUR", A, 6}, {"LIBELLE", A, 30}, {"ID", A, 7},
                                          {"VDATE", D, 4},   {"MONTANT", N, 8},  {"VHOUR", A, 8}};
// Serves both customers' balances (SC.DB) and suppliers' (SF.DB).
inline const std::vector<Col> kBalanceCols = {{"CODE", A, 6}, {"SOLDE", N, 8}};
// Packaging balances and notes.
inline const std::vector<Col> kSldEmbCols = {{"TYPE_TIERS", A, 1}, {"ID_TIERS", N, 8}, {"ID_EMB", N, 8}, {"QTE", N, 8}};
inline const std::vector<Col> kClEntCols = {{"NOFACT", A, 6}, {"DFACT", D, 4}, {"HFACT", A, 8}, {"CLIENT", A, 6}};
inline const std::vector<Col> kFrEntCols = {{"NOFACT", A, 6}, {"DFACT", D, 4}, {"HFACT", A, 8}, {"FOUR", A, 6}};
inline const std::vector<Col> kEmbDetCols = {{"NOFACT", A, 6}, {"CODE", A, 6}, {"QTER", N, 8}};

// A small shop's year of the earlier edition: three customers (codes 1, 2 and
// 5), two suppliers (2 and 3), two articles, invoices with a deleted number
// (00003) and a credit note refunded in cash (00005), purchases (ALPHA's paid
// in cash, BETA's on credit with 300 paid on account), opening stock,
// balances and packaging (CAFE DU PORT holds 30, BETA is owed 5). The
// dossier's tables go into `dossier`, the year's into `yearFolder`; with
// `withQuotes`, a pro-forma and a delivery note too (their tables are
// written empty otherwise).
inline void writeShopYear(const QString& dossier, const QString& yearFolder, int year, bool withQuotes) {
    const auto day = [year](int m, int d) { return QDate(year, m, d); };
    writeTable(dossier, "FCL.DB", {{"CODE", A, 6}, {"NOM", A, 40}},
               {{"1", "ALI"}, {"2", "BOUZID"}, {"5", "CAFE DU PORT"}});
    // Values follow kFourCols, so ALGER, the sixth, lands in WIL_FR and VILLE stays empty.
    writeTable(dossier, "FOUR.DB", kFourCols,
               {{"2", "ALPHA", "", "", "", "ALGER", "", "", "", ""}, {"3", "BETA", "", "", "", "", "", "", "", ""}});
    writeTable(dossier, "FF.DB", {{"CODE", A, 6}}, {{"2"}, {"3"}});
    writeTable(dossier, "FART.DB", kFartCols,
               {{"301", "SAVON", 19.0, 270.0, 8.0}, {"302", "LESSIVE", 9.0, 90.0, 20.0}});
    const QString& y = yearFolder;
    // Headers agree with their lines in FDET.DB: 00002 has 10 x 50 = 500 before tax, and 9% of
    // that is 45. The credit note 00005 keeps positive amounts, and only its AVOIR flag, true,
    // sets it apart.
    writeTable(y, "FENT.DB", kFentCols,
               {{"00001", day(1, 10), "1", "0", "", "", false, 200.0, 38.0, 0.0, 0.0},
                {"00002", day(1, 11), "2", "2", "", "", false, 500.0, 45.0, 0.0, 0.0},
                {"00004", day(1, 12), "5", "2", "", "", false, 500.0, 95.0, 0.0, 0.0},
                {"00005", day(1, 13), "1", "0", "", "", true, 100.0, 19.0, 0.0, 0.0}});
    writeTable(y, "FDET.DB", kFdetCols,
               {{"00001", "1", "301", "SAVON", 2.0, 100.0, 19.0},
                {"00002", "1", "302", "LESSIVE", 10.0, 50.0, 9.0},
                {"00004", "1", "301", "SAVON", 5.0, 100.0, 19.0},
                {"00005", "1", "301", "SAVON", 1.0, 100.0, 19.0}});
    // ID is "F" plus the invoice number. The 238 settles 00001 in full (200 + 38), the 200 covers
    // part of the 545 due on 00002, and the refund of 00005 is negative, -(100 + 19). The last row
    // has an empty ID, so it is tied to no invoice.
    writeTable(y, "VCR.DB", kVcrCols,
               {{"1", "Pmt Fact.", "F00001", day(1, 10), false, 238.0},
                {"2", "Vers. Espèces", "F00002", day(1, 11), false, 200.0},
                {"5", "Vers. Espèces", "F00004", day(1, 12), false, 500.0},
                {"1", "Remboursement", "F00005", day(1, 13), false, -119.0},
                {"5", "Versement", "", day(1, 20), false, 100.0}});
    // Customer 2 has no row, though invoice 00002 leaves 545 - 200 = 345 unpaid.
    writeTable(y, "SC.DB", kBalanceCols, {{"1", 150.0}, {"5", 690.0}});
    // Purchase 7 is 100 x 8 = 800 plus 19%, 152; purchase 9 is 50 x 20 = 1000 plus 9%, 90. Numbers
    // are unpadded here, unlike the sales invoices.
    writeTable(y, "HFACT.DB", kHfactCols,
               {{"7", day(1, 5), "2", "A-7", day(1, 5), "0", "", "", 0.0, false, 800.0, 152.0, 0.0, 0.0},
                {"9", day(1, 6), "3", "B-9", day(1, 6), "2", "", "", 0.0, false, 1000.0, 90.0, 0.0, 0.0}});
    writeTable(y, "HFDETAIL.DB", kHfdetCols, {{"7", "301", 100.0, 8.0, 19.0, "1"}, {"9", "302", 50.0, 20.0, 9.0, "1"}});
    // ID is "H" plus the purchase number padded to four digits, so "H0007" refers to NOFACT "7".
    // The 952 is the whole of 800 + 152; the 300 is part of 1090.
    writeTable(y, "VFR.DB", kVfrCols,
               {{"2", "Pmt Achat", "H0007", day(1, 5), 952.0, "10:00:00"},
                {"3", "Vers. Espèces", "H0009", day(1, 6), 300.0, "10:00:00"}});
    writeTable(y, "SF.DB", kBalanceCols, {{"2", 1000.0}, {"3", 3760.0}});
    if (withQuotes) {
        writeTable(y, "FENTP.DB", kFentpCols, {{"3", day(1, 14), "2", "2", 0.0, 100.0, 19.0, 0.0, 0.0}});
        writeTable(y, "FDETP.DB", kFdetpCols, {{"3", "1", "301", "SAVON", 1.0, 100.0, 19.0, ""}});
        // The tax follows the rate on the note's own line, 19, not the 9 held for article 302 in
        // FART.DB: 3 x 20 = 60, and 19% of it is 11.4.
        writeTable(y, "FENTBL.DB", kFentblCols, {{"15", day(1, 15), "5", 60.0, 11.4, "Livré au dépôt"}});
        writeTable(y, "FDETBL.DB", kFdetblCols, {{"15", "302", "LESSIVE", 3.0, 20.0, 19.0, "1"}});
    } else {
        // An empty row list still passes the columns to the writer, so these tables have their
        // structure but no records.
        writeTable(y, "FENTP.DB", kFentpCols, {});
        writeTable(y, "FDETP.DB", kFdetpCols, {});
        writeTable(y, "FENTBL.DB", kFentblCols, {});
        writeTable(y, "FDETBL.DB", kFdetblCols, {});
    }
    writeTable(y, "SI.DB", kSiCols, {{"301", 137.0}, {"302", 44.0}});
    // The sign tells the direction: 30 held by customer 5, -5 owed to supplier 3. These balances
    // are given outright and are not the sums of the notes below, which move 6 and 10.
    writeTable(y, "SLD_EMB.DB", kSldEmbCols, {{"C", 5.0, 1.0, 30.0}, {"F", 3.0, 1.0, -5.0}});
    writeTable(y, "CL_ENT.DB", kClEntCols, {{"1", day(1, 12), "09:30:00", "5"}});
    writeTable(y, "CL_DET.DB", kEmbDetCols, {{"1", "1", 6.0}});
    writeTable(y, "FR_ENT.DB", kFrEntCols, {{"8", day(1, 6), "", "3"}});
    writeTable(y, "FR_DET.DB", kEmbDetCols, {{"8", "1", 10.0}});
}

} // namespace oldtables
