#pragma once
// Tables of the earlier edition written as Paradox files with pxlib, for the
// migration's tests.
#include <QDir>
#include <QVariantList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>
#include "platform/ParadoxTable.h"

namespace oldtables {

constexpr char A = 0x01, D = 0x02, N = 0x06, L = 0x09; // alpha, date, number, logical

struct Col {
    const char* name;
    char type;
    int length;
};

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
inline const std::vector<Col> kVcrCols = {{"CD_CLIENT", A, 6}, {"LIBELLE", A, 30}, {"ID", A, 7},
                                          {"VDATE", D, 4},     {"CHQ", L, 1},      {"MONTANT", N, 8}};
inline const std::vector<Col> kVfrCols = {{"CD_FOUR", A, 6}, {"LIBELLE", A, 30}, {"ID", A, 7},
                                          {"VDATE", D, 4},   {"MONTANT", N, 8},  {"VHOUR", A, 8}};
inline const std::vector<Col> kBalanceCols = {{"CODE", A, 6}, {"SOLDE", N, 8}};
// Packaging balances and notes.
inline const std::vector<Col> kSldEmbCols = {{"TYPE_TIERS", A, 1}, {"ID_TIERS", N, 8}, {"ID_EMB", N, 8}, {"QTE", N, 8}};
inline const std::vector<Col> kClEntCols = {{"NOFACT", A, 6}, {"DFACT", D, 4}, {"HFACT", A, 8}, {"CLIENT", A, 6}};
inline const std::vector<Col> kFrEntCols = {{"NOFACT", A, 6}, {"DFACT", D, 4}, {"HFACT", A, 8}, {"FOUR", A, 6}};
inline const std::vector<Col> kEmbDetCols = {{"NOFACT", A, 6}, {"CODE", A, 6}, {"QTER", N, 8}};

} // namespace oldtables
